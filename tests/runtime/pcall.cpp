// Test program: calls itself with RUNPROG and waits. The called copy ("-callee") changes a
// setting and the screen and reads one key; the caller then reports what came back and reads
// one more key.
#include <string>

#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/progstart.h"
#include "runtime/screen.h"
#include "runtime/settings.h"
#include "runtime/system.h"
#include "tests/runtime/progstate.h"

int main(int argc, char** argv) {
  using namespace orv;
  RTINIT();
  if (argc > 1 && std::string(argv[1]) == "-callee") {
    inheritedBlock("TEST");
    std::string seen = std::to_string(SYSGET(13));
    SYSPUT(13, 77);
    PRINTAT(1, 1, "callee saw " + seen);
    GETKEY();
    return 0;
  }
  SYSPUT(13, 5);
  PRINTAT(1, 1, "caller");
  std::string why = RUNPROG(argc > 1 ? argv[1] : "PCALL -callee");
  std::string text = "why:" + why + "\ns13:" + std::to_string(SYSGET(13)) + "\nrow1:" +
                     rowText(1).substr(0, 16) + "\n";
  text += "key:" + describeKey(GETKEY()) + "\n";
  return writeReport(text);
}
