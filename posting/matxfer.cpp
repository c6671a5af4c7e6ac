// MATXFER: posts the pending inventory-to-job-cost transactions. Started by the menu program
// with the posting block; starts the menu again, or the module shell to show a report file.

#include "postdata/postinst.h"
#include "posting/postrun.h"
#include "posting/postscreen.h"
#include "runtime/install.h"
#include "runtime/progmain.h"
#include "runtime/progstart.h"
#include "runtime/screen.h"
#include "runtime/system.h"
#include "screen/message_box.h"
#include "screen/topic_help.h"

namespace orv {
namespace {

int post() {
  RTINIT();
  // A hangup or SIGTERM ends the run between two transactions, with the recap up to date.
  deferStopSignals();
  registerProgramHelp();
  auto image = inheritedBlock("MATXFER");
  std::optional<PostBlock> given = image ? deserialisePostBlock(*image) : std::nullopt;
  // Started on its own, it takes the installation's values as the menu would.
  PostBlock blk;
  try {
    blk = given ? *given : postBlockFromInstall();
  } catch (const InstallError& e) {
    ERRMSG(optionErrorText(e));
    RTDONE();
    return 1;
  }
  CfgLocation cfg = CFGAREA();
  blk.DRVOFS = static_cast<float>(cfg.offset), blk.CFGSEG = static_cast<float>(cfg.segment);
  PostScreen ui(blk);
  std::string next = MATXFER(
      blk, ui, [seg = cfg.segment](long off) { return cfgPeek(seg, static_cast<int>(off)); });
  CURSOR(23, 1);
  CUROFF();
  if (next.empty()) {
    RTDONE();
    return 0;
  }
  return startNext(next, serialise(blk), "MATXFER");
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  return orv::runProgram(
      argc, argv, "matxfer",
      "Posts the pending inventory-to-job-cost transactions and prints a session "
      "recap; started by orvmenu.",
      orv::post);
}
