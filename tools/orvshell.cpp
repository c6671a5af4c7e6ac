// The module shell: runs the command the posting program left in STATMSG(0) ("RPSHOW " + the
// report's path) by starting the viewer with that one path as its argument, never through a
// command interpreter; without a command it returns to the menu.
#include <cstdio>
#include <string>

#include "posting/postblock.h"
#include "runtime/progstart.h"
#include "runtime/system.h"

int main() {
  using namespace orv;
  RTINIT();
  auto image = inheritedBlock("MATXFER");
  std::optional<PostBlock> blk;
  if (image) blk = deserialisePostBlock(*image);
  std::string block = image.value_or("");
  std::string why;
  // Only the viewer is run; the path is one argument whatever it holds.
  if (blk && blk->STATMSG[0].starts_with("RPSHOW ") && blk->STATMSG[0].size() > 7)
    why = STARTPROG(blk->STATMSG[0], block);
  why = STARTPROG("MENU", block) + (why.empty() ? "" : " (" + why + ")");
  RTDONE();
  fprintf(stderr, "orvshell: %s\n", why.c_str());
  return 1;
}
