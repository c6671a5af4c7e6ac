// The menu program: starts the form designer or the posting, and is started again when they
// end. For the posting it fills the posting block from the installation file and names the
// files it leaves open in slots 2, 3, 4, 5 and 10.
#include <string>

#include "base/pad.h"
#include "postdata/postblock.h"
#include "postdata/postinst.h"
#include "posting/postscreen.h"
#include "posting/reprint.h"
#include "records/checker.h"
#include "tools/first_company.h"
#include "tools/main_menu.h"
#include "runtime/array1.h"
#include "runtime/display.h"
#include "runtime/install.h"
#include "runtime/progmain.h"
#include "runtime/progstart.h"
#include "runtime/screen.h"
#include "runtime/system.h"
#include "screen/message_box.h"
#include "screen/picklist.h"
#include "screen/shortlist.h"
#include "screen/status_line.h"
#include "screen/topic_help.h"

namespace orv {
namespace {

void paint() {
  paintMainScreen("ORVANE ACCOUNTING");
  COLORS(0, 7);
  std::string help = " <" + std::string(1, '\x18') + "> <" + std::string(1, '\x19') +
                     ">=Move,   <Enter>=Select,   <F1>=Help,   <Esc>=Exit ";
  PRINTAT(25, 1, CENTER(help, kCols));
  CUROFF();
}

// A past posting's recap again, from the journal, through the posting's output selection.
void reprint() {
  PostBlock blk;
  try {
    blk = postBlockFromInstall();
  } catch (const InstallError& e) {
    ERRMSG(optionErrorText(e));
    return;
  }
  CfgLocation cfg = CFGAREA();
  blk.DRVOFS = static_cast<float>(cfg.offset), blk.CFGSEG = static_cast<float>(cfg.segment);
  PostScreen ui(blk);
  REPRINT(blk, ui, [seg = cfg.segment](long off) { return cfgPeek(seg, static_cast<int>(off)); });
}

// Before the posting: when pending transactions fail a check, says how many and offers the
// proof list first. True when the posting is to start.
bool readyToPost() {
  size_t failing = 0;
  try {
    Checker checker = Checker::ofThisInstallation();
    failing = checker.failing("IVJC");
  } catch (const RecError& e) {
    ERRMSG(std::string("The pending transactions cannot be checked:~") + e.what() + "~");
    return false;
  }
  if (failing == 0) return true;
  const std::string title = std::to_string(failing) +
                            (failing == 1 ? " pending transaction fails" : " pending transactions fail") +
                            " a check";
  const int a = BOUNCEL(0, 0, kMessageStyle, title, "See the proof list first,Post them as they are",
                        topic::Menu, "");
  if (a == 1) {
    if (std::string why = RUNPROG("MATENTRY --proof"); !why.empty()) ERRMSG(why + "~");
  }
  return a == 2;
}

int menu() {
  RTINIT();
  registerProgramHelp();
  constexpr int kItems = static_cast<int>(kMainItems.size());
  Arr1<std::string, kItems> items;
  for (int i = 1; i <= kItems; ++i) items[i] = kMainItems[static_cast<size_t>(i - 1)];
  std::string state;
  for (;;) {
    paint();
    MainItem choice = MainItem::Exit;
    try {
      choice = static_cast<MainItem>(
          BOUNCE(0, 0, kItems, kMenuStyle, "MAIN MENU", Items(items), topic::Menu, state, ""));
    } catch (const LeaveRequested&) {  // Esc at the notice of a too small terminal
      break;
    }
    std::string why;
    if (choice == MainItem::Designer) {
      why = RUNPROG("VXEDIT.EXE");
    } else if (choice == MainItem::Files) {
      why = RUNPROG("FILEMAINT");
    } else if (choice == MainItem::Issues) {
      why = RUNPROG("MATENTRY");
    } else if (choice == MainItem::Proof) {
      why = RUNPROG("MATENTRY --proof");
    } else if (choice == MainItem::Posting) {
      if (!readyToPost()) continue;
      try {
        why = STARTPROG("MATXFER", serialise(postBlockFromInstall()), "MATXFER");
      } catch (const InstallError& e) {
        ERRMSG(optionErrorText(e));  // the posting does not start on options it cannot use
      }
    } else if (choice == MainItem::Reprint) {
      try {
        reprint();
      } catch (const LeaveRequested&) {  // Esc at the notice: the menu ends as its own Esc would
        break;
      }
    } else if (choice == MainItem::Print) {
      why = RUNPROG("VXPRINT");
    } else if (choice == MainItem::Company) {
      COMPANYLINES();
    } else if (choice == MainItem::ImportForm) {
      IMPORTFORM();
    } else if (choice == MainItem::Reports) {
      why = RUNPROG("ORVREPORT");
    } else if (choice == MainItem::Invoices) {
      why = RUNPROG("ARENTRY");
    } else {
      break;
    }
    if (!why.empty()) ERRMSG(why + "~");
  }
  COLORS(7, 0);
  for (int r = 1; r <= kRows; ++r) PRINTAT(r, 1, std::string(kCols, ' '));
  RTDONE();
  return 0;
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  return orv::runProgram(
      argc, argv, "orvmenu",
      "The menu program: starts the form designer (vxedit), file maintenance "
      "(filemaint), the entry of inventory issues and their proof list (matentry), "
      "the entry of invoices (arentry) "
      "or the posting (matxfer) of the installation named by ORV_CONFIG, and "
      "reprints a past posting's recap from the posting journal.",
      orv::menu);
}
