/*
 * Starts overlay program 2: hands the command line and VXOVL2 to Program.
 */
#include "overlay2/vxovl2.h"
#include "runtime/progmain.h"

int main(int argc, char** argv) {
  orv::Program prog(
      "vxovl2",
      "Overlay of the form designer (page lines, formulas and joined files); started by vxedit.");
  return prog.run(argc, argv, orv::VXOVL2);
}
