/*
 * Runs VXOVL1 as a program of its own and returns its result.
 */
#include "overlay1/vxovl1.h"
#include "runtime/progmain.h"

int main(int argc, char** argv) {
  orv::Program prog(
      "vxovl1", "Overlay of the form designer (colours and combined fields); started by vxedit.");
  return prog.run(argc, argv, orv::VXOVL1);
}
