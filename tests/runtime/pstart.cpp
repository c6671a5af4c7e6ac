// Test program: sets up a distinctive run-time state, then starts the program named by its
// first argument with the block given as its second argument.
#include <cstdio>

#include "runtime/progstart.h"
#include "runtime/system.h"
#include "tests/runtime/progstate.h"

int main(int argc, char** argv) {
  if (argc < 3) return 64;
  orv::RTINIT();
  orv::makeState();
  std::string why = orv::STARTPROG(argv[1], argv[2], "TEST");
  std::fprintf(stderr, "%s\n", why.c_str());
  // The start failed: the state must be as it was.
  std::FILE* f = std::fopen(std::getenv("ORV_REPORT"), "w");
  if (!f) return 65;
  std::fputs(orv::describeState(std::string(argv[2])).c_str(), f);
  std::fclose(f);
  return 1;
}
