/*
 * Hands VXOVL1 to runProgram, whose result becomes the process's exit status.
 */
#include "overlay1/vxovl1.h"
#include "runtime/progmain.h"

int main(int argc, char** argv) {
  return orv::runProgram(
      argc, argv, "vxovl1",
      "Overlay of the form designer (colours and combined fields); started by vxedit.",
      orv::VXOVL1);
}
