/*
 * Hands runProgram the arguments, the program's name and description, and VXOVL3.
 */
#include "overlay3/vxovl3.h"
#include "runtime/progmain.h"

int main(int argc, char** argv) {
  return orv::runProgram(
      argc, argv, "vxovl3",
      "Overlay of the form designer (print attributes and printer codes); started by vxedit.",
      orv::VXOVL3);
}
