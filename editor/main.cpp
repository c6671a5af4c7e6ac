/*
 * Hands VXEDIT to the program runner and returns its result.
 */
#include "editor/vxedit.h"
#include "runtime/progmain.h"

int main(int argc, char** argv) {
  orv::Program prog("vxedit", "The form designer: lays out the printed job-cost invoice.");
  return prog.run(argc, argv, orv::VXEDIT);
}
