/*
 * Takes the user from the list of reports through the selection box and the choice of output to a
 * finished run, then back to the list. The report is opened while its box is still up, so a
 * selection that its files refuse can be corrected there, before an output is chosen. The run then
 * writes through a page sink into the chosen channel, which is closed before the result is shown.
 * The context lives through all the runs, while the selections and the report object are made new
 * for each one.
 */
#include "reports/report_menu.h"

#include <span>
#include <vector>

#include "base/bytes.h"
#include "base/pad.h"
#include "base/text.h"
#include "entry/entry_field.h"
#include "output/output_select.h"
#include "runtime/display.h"
#include "runtime/keyboard.h"
#include "runtime/progstart.h"
#include "runtime/screen.h"
#include "runtime/stdscreen.h"
#include "runtime/system.h"
#include "screen/dialog_box.h"
#include "screen/message_box.h"
#include "screen/picklist.h"
#include "screen/prompt_lines.h"
#include "screen/topic_help.h"

namespace orv {
namespace {

constexpr const char* kTitle = "REPORTS";

// The fields of the selection box, those the report uses.
struct Box {
  Field field;
  const char* label;
  int length;
  // A pointer to member, so that what is typed goes straight into the Selection that the report is
  // opened with.
  std::string Selection::*value;
};
constexpr SelectionNames kLabels{"Date from", "Date to", "Job from", "Job to", "Cost type"};

std::vector<Box> boxFields(const ReportInfo& info) {
  // The order here is the order on the screen and of the cursor. The detail line has no Box: it
  // comes after these, at index fields.size().
  std::vector<Box> f;
  if (info.uses & kDates) {
    f.push_back({Field::DateFrom, kLabels.dateFrom, 6, &Selection::dateFrom});
    f.push_back({Field::DateTo, kLabels.dateTo, 6, &Selection::dateTo});
  }
  if (info.uses & kJobs) {
    f.push_back({Field::JobFrom, kLabels.jobFrom, 11, &Selection::jobFrom});
    f.push_back({Field::JobTo, kLabels.jobTo, 11, &Selection::jobTo});
  }
  if (info.uses & kCostType)
    f.push_back({Field::CostType, kLabels.costType, 1, &Selection::costType});
  return f;
}

constexpr int kBoxRow = 8, kBoxCol = 20, kLabelCol = 23, kValueCol = 46;

void drawBox(const ReportInfo& info, const std::vector<Box>& fields, const Selection& sel) {
  // With two dates and the detail line this is 3: the fields stand on rows 10 and 11 and the
  // detail line on row 12, the same rows askSelection works out from its cursor.
  const int lines = static_cast<int>(fields.size()) + ((info.uses & kDetail) ? 1 : 0);
  COLORS(0, 7);
  DRAWWIN(kBoxRow, kBoxCol, lines + 2, 42, std::string(info.menu));
  int row = kBoxRow + 2;
  for (const Box& b : fields) {
    PRINTAT(row, kLabelCol, std::string(b.label) + ":");
    PRINTAT(row++, kValueCol, PADR(sel.*b.value, b.length));
  }
  if (info.uses & kDetail) {
    PRINTAT(row, kLabelCol, "Detail lines (Y/N):");
    PRINTAT(row, kValueCol, sel.detail ? "Y" : "N");
  }
  PROMPT(kBoxRow, kBoxCol, "Enter=Next|~U~D=Move|Esc=Back up");
  PROMPT(25, 1, "Blank for all|Enter on the last line=Run|F1=Help|Esc=Back up");
}

// The selections typed in the box; false for Esc. A refused selection is said and the cursor
// goes back to it, keeping what was typed.
bool askSelection(ReportContext& ctx, const ReportInfo& info, Report& report, Selection& sel,
                  Refusal& opened) {
  const std::vector<Box> fields = boxFields(info);
  const int count = static_cast<int>(fields.size()) + ((info.uses & kDetail) ? 1 : 0);
  std::string detail = sel.detail ? "Y" : "N";
  int at = 0;
  const HelpTopic help(topic::ReportSelection);
  for (;;) {
    drawBox(info, fields, sel);
    // A report without selections has nothing to ask, so the box is drawn and the report opened at
    // once.
    if (count == 0) {
      opened = report.open(ctx, sel);
      return true;
    }
    const int row = kBoxRow + 2 + at;
    std::string mode = "!";
    COLORS(0, 7);
    const bool isDetail = at == static_cast<int>(fields.size());
    std::string& value = isDetail ? detail : sel.*fields[static_cast<size_t>(at)].value;
    const int length = isDetail ? 1 : fields[static_cast<size_t>(at)].length;
    EntryResult r =
        ENTRY(row, kValueCol, length, length, 0, value, topic::ReportSelection, mode, "");
    // Esc leaves before the typed text is stored.
    if (r.exitCode == FieldExit::Escaped) return false;
    value = rtrim(r.text);
    // This check comes before the move up, so a wrong letter cannot be left behind with either
    // key: it is put back to the last good answer and the cursor stays. A small "y" is taken as
    // "Y".
    if (isDetail) {
      value = upper(value);
      if (value != "Y" && value != "N") {
        BEEP();
        value = sel.detail ? "Y" : "N";
        continue;
      }
      sel.detail = value == "Y";
    }
    if (r.exitCode == FieldExit::Previous) {
      at = at > 0 ? at - 1 : 0;
      continue;
    }
    // Only Enter on the last line goes on to the checks. With five lines, at 3 moves to 4, and at
    // 4 falls through.
    if (at + 1 < count) {
      ++at;
      continue;
    }
    // What can be judged from the typed text alone comes first; the files are opened only when
    // that passes. The names are set before open, which may need them for its refusal. After such
    // a refusal open is called again on the same report, so every report must bear being opened
    // more than once.
    Refusal refused = refuseSelection(sel, kLabels);
    if (refused.message.empty()) {
      ctx.names = kLabels;
      refused = report.open(ctx, sel);
    }
    // True means only that the box is done. A refusal that belongs to no field, such as a file
    // that cannot be read, goes back in opened for the caller to show.
    if (refused.message.empty() || refused.field == Field::None) {
      opened = refused;
      return true;
    }
    ERRMSG(refused.message + "~");
    // A refusal of a field that is not in this box leaves the cursor on the last line.
    for (size_t i = 0; i < fields.size(); ++i)
      if (fields[i].field == refused.field) at = static_cast<int>(i);
  }
}

// Writes what the channel did not take again after the failure display's Enter; false for Esc.
bool writeAll(ReportChannel& ch, std::string_view b) {
  size_t done = 0;
  while (done < b.size()) {
    // The channel may take only a part: if it takes 60 of 100 bytes, the next write starts at byte
    // 60, so nothing is sent twice.
    done += ch.write(b.substr(done));
    if (done == b.size()) break;
    if (ERRSHOW(ch.errorNumber(), 3, kTitle, ch.error()).bytes() != "\r") return false;
    ch.retry();
  }
  return true;
}

void runOne(ReportContext& ctx, const ReportInfo& info) {
  std::unique_ptr<Report> report = makeReport(info.kind);
  Selection sel;
  Refusal opened;
  if (!askSelection(ctx, info, *report, sel, opened)) return;
  if (!opened.message.empty()) {
    ERRMSG(opened.message + "~");
    return;
  }
  PostBlock& blk = ctx.blk;
  std::string pitch = "W", saved;
  OptionArray opts;
  PinitResult out = PINIT(blk, kTitle, pitch, saved, opts);
  if (out.selection == 0) return;
  // The sink's callback holds this bare pointer. The channel stays owned by out, which is declared
  // before the sink and so outlives it.
  ReportChannel* ch = out.channel.get();
  std::unique_ptr<ReportSink> sink =
      pageSink(blk, {out.DEVICE, out.LPP, out.PGLEN, reportTime()},
               [ch](std::string_view b) { return writeAll(*ch, b); });
  const bool disagrees = writeReport(*report, *sink, [&](size_t done, size_t total) {
    PSTATLN(" " + std::string(info.menu) + ": record " + std::to_string(done) + " of " +
            std::to_string(total));
    display().flush(screen());
  });
  // finish hands over the last lines still held in the sink, so it must come before the close. The
  // channel is closed even when finish failed, and a failed close also counts as a report not
  // written whole.
  bool ok = sink->finish();
  if (ch->close() != 0) {
    ERRSHOW(ch->errorNumber(), 3, kTitle, ch->error());
    ok = false;
  }
  if (!ok) {
    // A failure of the output was shown as it happened; one of the report's own is said here.
    const std::string why = sink->error();
    ERRMSG("The report could not be written whole.~" + (why.empty() ? "" : why + "~"));
    return;
  }
  // Entry 0 of STATMSG is what RUNPROG is given to start, not the text of a status; cannotRead
  // looks up entries from 1 only.
  if (out.DEVICE >= 2)
    if (std::string why = RUNPROG(blk.STATMSG[0]); !why.empty()) ERRMSG(why + "~");
  if (disagrees) ERRMSG("Some posting runs do not agree:~the report names them.~");
}

}  // namespace

int REPORTMENU(ReportContext& ctx) {
  RTINIT();
  registerProgramHelp();
  std::vector<std::string> names;
  for (const ReportInfo& r : reportList()) names.push_back(r.menu);
  std::string state;
  for (;;) {
    SCREENMSG(kTitle, "");
    PROMPTLN(3, "<\x18> <\x19>=Move,   <Enter>=Select,   <F1>=Help,   <Esc>=Return to Menu");
    const int k = BOUNCE(0, 0, 4, kMenuStyle, "SELECT REPORT",
                         Items(std::span<const std::string>(names)), topic::Reports, state, "");
    if (k == 0) break;
    // BOUNCE counts the items from 1 and the names were filled in the order of reportList, so
    // choice 1 is entry 0.
    runOne(ctx, reportList()[static_cast<size_t>(k - 1)]);
  }
  RTDONE();
  return 0;
}

}  // namespace orv
