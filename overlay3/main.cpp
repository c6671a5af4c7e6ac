/*
 * Starts VXOVL3 through a Program object, whose result becomes the exit code.
 */
#include "overlay3/vxovl3.h"
#include "runtime/progmain.h"

int main(int argc, char** argv) {
  orv::Program prog(
      "vxovl3",
      "Overlay of the form designer (print attributes and printer codes); started by vxedit.");
  return prog.run(argc, argv, orv::VXOVL3);
}
