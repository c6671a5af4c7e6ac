/*
 * Hands the overlay's name, description and entry function to the common program runner.
 */
#include "overlay2/vxovl2.h"
#include "runtime/progmain.h"

int main(int argc, char** argv) {
  return orv::runProgram(
      argc, argv, "vxovl2",
      "Overlay of the form designer (page lines, formulas and joined files); started by vxedit.",
      orv::VXOVL2);
}
