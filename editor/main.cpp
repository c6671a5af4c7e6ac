/*
 * Hands the command line and the VXEDIT entry function to runProgram.
 */
#include "editor/vxedit.h"
#include "runtime/progmain.h"

int main(int argc, char** argv) {
  return orv::runProgram(argc, argv, "vxedit",
                         "The form designer: lays out the printed job-cost invoice.", orv::VXEDIT);
}
