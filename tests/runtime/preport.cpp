// Test program: takes over what the starting program handed over and writes it, in the words
// of describeState, to the file named by ORV_REPORT; then reads ORV_READKEYS keys.
#include <cstdlib>

#include "runtime/progstart.h"
#include "runtime/system.h"
#include "tests/runtime/progstate.h"

int main() {
  orv::RTINIT();
  std::string text = orv::describeState(orv::inheritedBlock("TEST"));
  const char* n = std::getenv("ORV_READKEYS");
  text += "keys:";
  for (int i = n ? std::atoi(n) : 0; i > 0; --i) text += orv::describeKey(orv::GETKEY()) + " ";
  text += "\n";
  return orv::writeReport(text);
}
