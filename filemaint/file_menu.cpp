/*
 * Runs two nested lists: the files kept by hand and, for the one picked, its records. FILEMAINT
 * owns the outer loop and the Checker, which it lends to keepFile; keepFile owns the open file and
 * the RecordActions that does the writing. Leaving the record list comes back to the file list,
 * and leaving that blanks the screen and ends.
 */
#include "filemaint/file_menu.h"

#include <span>
#include <string>
#include <vector>

#include "filemaint/kept_files.h"
#include "filemaint/record_actions.h"
#include "recscreen/help_topics.h"
#include "recscreen/record_picker.h"
#include "recscreen/scheme_colors.h"
#include "runtime/screen.h"
#include "runtime/stdscreen.h"
#include "runtime/system.h"
#include "screen/message_box.h"
#include "screen/picklist.h"
#include "screen/shortlist.h"
#include "screen/topic_help.h"

namespace orv {
namespace {

constexpr std::string_view kTitle = "FILE MAINTENANCE";

// A file that cannot be opened or has no field description gets a message and a return to the file
// list, so the other files stay within reach.
void keepFile(Checker& checker, const KeptFile& kept) {
  RecordFile file{std::string(kept.file)};
  if (file.status() != Status::Ok) {
    popupMessage(std::string(kept.file) + " cannot be opened (status " +
                 std::to_string(statusNumber(file.status())) + ").~");
    return;
  }
  RecordScreen s{std::string(kTitle), std::string(kept.file),
                 std::string(kept.title) + " (" + std::string(kept.file) + ")",
                 screenFields(checker, kept.file), {}, rectopic::Record};
  if (s.fields.empty()) {
    popupMessage("Neither the dictionary nor layouts/ describe " + std::string(kept.file) + ".~");
    return;
  }
  // actions refers to checker and file, which must outlive it, but keeps its own copy of s.
  RecordActions actions(checker, file, s);
  for (;;) {
    schemeTitleScreen(kTitle);
    schemeKeyLine(kListKeys);
    const PickedRecord p = pickRecord(checker, file, 0, "", s.boxTitle, rectopic::Records,
                                      "<Add a record>");
    if (!p.chosen) return;
    if (p.first) {
      actions.add("");
      continue;
    }
    const int what = popupChoice(0, 0, kMessageStyle, pickLine(checker, kept.file, p.record),
                                 "Change,Copy,Delete", rectopic::Records, "");
    // An answer outside 1 to 3 matches none of these, and the record list comes up again.
    if (what == 1) actions.change(p.record);
    if (what == 2) actions.add(p.record);
    if (what == 3) actions.remove(p.record);
  }
}

}  // namespace

int FILEMAINT() {
  RTINIT();
  registerProgramHelp();
  Checker checker = Checker::ofThisInstallation();
  std::vector<std::string> items;
  for (const KeptFile& k : keptFiles()) items.emplace_back(k.title);
  std::string state;
  for (;;) {
    schemeTitleScreen(kTitle);
    schemeKeyLine(kListKeys);
    const int n = BOUNCE(0, 0, 12, kMenuStyle, "FILES", Items(std::span<const std::string>(items)),
                         rectopic::Files, state, "");
    if (n == 0) break;
    // Rows count from 1 in the order of keptFiles(): answer 3 opens entry 2, Items.
    keepFile(checker, keptFiles()[static_cast<size_t>(n - 1)]);
  }
  COLORS(7, 0);
  for (int r = 1; r <= kRows; ++r) PRINTAT(r, 1, std::string(kCols, ' '));
  RTDONE();
  return 0;
}

}  // namespace orv
