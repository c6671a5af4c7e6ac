// The module shell: runs the command the posting program left in STATMSG(0) ("RPSHOW " + the
// report's path) by starting the viewer with that one path as its argument, never through a
// command interpreter; without a command it returns to the menu.
#include <string>

#include "postdata/postblock.h"
#include "runtime/progmain.h"
#include "runtime/progstart.h"
#include "runtime/system.h"
#include "screen/message_box.h"

namespace orv {
namespace {

int shell() {
  RTINIT();
  auto image = inheritedBlock("MATXFER");
  std::optional<PostBlock> blk;
  if (image) blk = deserialisePostBlock(*image);
  std::string block = image.value_or("");
  // Only the viewer is run; the path is one argument whatever it holds.
  if (blk && blk->STATMSG[0].starts_with("RPSHOW ") && blk->STATMSG[0].size() > 7)
    ERRMSG(STARTPROG(blk->STATMSG[0], block) + "~");
  return startNext("MENU", block);
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  return orv::runProgram(argc, argv, "orvshell",
                         "The module shell: shows the report the posting left with rpshow, then "
                         "starts the menu again; started by matxfer.",
                         orv::shell);
}
