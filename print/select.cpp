/*
 * Runs the invoice printing dialogs in a loop: form, range, destination, then the run itself. Each
 * helper returns an empty or zero result when the user backs out, and SELECTPRINT then starts
 * again at the form list; no form chosen there ends the loop. The answers are gathered in req and
 * in a new Output for each pass, which printRun receives together with callbacks for problems and
 * progress.
 */
#include "print/select.h"

#include <filesystem>
#include <span>
#include <vector>

#include "base/bytes.h"
#include "base/pad.h"
#include "editor-shared/printer_codes.h"
#include "entry/entry_field.h"
#include "forms/storage.h"
#include "print/output.h"
#include "runtime/display.h"
#include "runtime/screen.h"
#include "runtime/system.h"
#include "screen/dialog_box.h"
#include "screen/message_box.h"
#include "screen/picklist.h"
#include "screen/prompt_lines.h"
#include "screen/shortlist.h"
#include "screen/status_line.h"
#include "screen/topic_help.h"

namespace orv::print {
namespace {

void paint() {
  paintMainScreen("PRINT INVOICES");
  CUROFF();
}

// A text typed in a small box; empty when the user backs out with Esc.
std::string ask(std::string_view title, std::string_view label, int length, Topic topic,
                bool& esc) {
  COLORS(0, 7);
  DRAWWIN(10, 12, 3, 58, title);
  PRINTAT(12, 15, label);
  PROMPT(10, 12, "Enter=Done|Esc=Back up");
  std::string mode = "!";
  COLORS(0, 7);
  // The field gets what the label leaves of 50 columns: 40 for "File name:" with length 60, but
  // the full 8 for an invoice number.
  EntryResult r =
      ENTRY(12, 15 + static_cast<int>(label.size()) + 1,
            std::min(length, 50 - static_cast<int>(label.size())), length, 0, "", topic, mode, "");
  // Esc and an empty entry both return an empty text; esc tells them apart.
  esc = r.exitCode == FieldExit::Escaped;
  return esc ? std::string() : rtrim(r.text);
}

// The full path of an output file typed in a box; an existing file only when the user says
// to replace it. Empty when the user backs out.
std::string askFile(std::string_view title) {
  for (;;) {
    bool esc = false;
    const std::string typed = ask(title, "File name:", 60, topic::PrintFile, esc);
    if (esc || typed.empty()) return "";
    std::error_code ec;
    const std::string full = std::filesystem::absolute(typed, ec).lexically_normal().string();
    // A path that cannot be made absolute is asked for again.
    if (ec) continue;
    if (!std::filesystem::exists(full, ec)) return full;
    PROMPT(25, 1, "The file exists|Esc=Back up");
    const int c = BOUNCEL(10, 12, kMessageStyle, "Replace " + full.substr(0, 50) + "?",
                          "Replace the file,Choose another name", topic::PrintFile, "");
    // Any answer but the first leads back to typing a name.
    if (c == 1) return full;
  }
}

// The designer's forms by name; the one chosen, number 0 for none.
std::pair<int, std::string> pickForm() {
  BtSlotTable bt;
  const Titles titles = FORMTITLES(bt, designerForms());
  // An unreadable list, an empty list and Esc all give number 0, which ends SELECTPRINT.
  if (titles.status != Status::Ok) return {};
  std::vector<std::string> names;
  for (const auto& [number, name] : titles.forms) names.push_back(name);
  if (names.empty()) {
    ERRMSG("No Forms are defined.~");
    return {};
  }
  std::string state = "!";
  PROMPT(25, 1, "Please select a Form to print|Esc=Cancel");
  const int k = BOUNCE(4, 10, 14, kMessageStyle, "Print Invoices",
                       Items(std::span<const std::string>(names)), topic::PrintForm, state, "");
  // k counts from 1, with 0 for no choice; names has the order of titles.forms, so k - 1 finds the
  // form.
  return k == 0 ? std::pair<int, std::string>{} : titles.forms[static_cast<size_t>(k - 1)];
}

// The printers of "UTPRNTR"; the id of the one chosen, 0 for none.
int pickPrinter() {
  BtSlotTable bt;
  const PrnList list = PRNLIST(bt);
  std::vector<std::string> names;
  // The list starts at 1 and is taken up to the first empty name, so k indexes list.id without a
  // shift.
  for (int i = 1; i <= kMaxPrinters && !list.name[i].empty(); ++i) names.push_back(list.name[i]);
  if (names.empty()) {
    ERRMSG("No Orvane printers are defined.~Please set up a printer using the System Manager.~");
    return 0;
  }
  std::string state;
  PROMPT(25, 1, "Please select printer|Esc=Cancel");
  const int k = BOUNCE(6, 20, 14, kMessageStyle, "Printers",
                       Items(std::span<const std::string>(names)), topic::PrintPrinter, state, "");
  return k == 0 ? 0 : cvi(list.id[k]);
}

}  // namespace

int SELECTPRINT(PrintRequest req) {
  RTINIT();
  registerProgramHelp();
  for (;;) {
    paint();
    const auto [number, name] = pickForm();
    if (number == 0) break;
    req.form = name;
    PROMPT(25, 1, "Please select the invoices to print|Esc=Back up");
    const int range = BOUNCEL(8, 20, kMessageStyle, "Invoices of " + name,
                              "Invoices not yet printed,All invoices,A range of invoice numbers",
                              topic::PrintRange, "");
    if (range == 0) continue;
    // req lives through all passes, so a range typed for an earlier run must not limit this one.
    req.from.clear(), req.to.clear();
    req.unprinted = range == 1;
    bool esc = false;
    if (range == 3) {
      req.from = ask("Invoices from", "First invoice number:", 8, topic::PrintNumber, esc);
      // Enter on an empty field is not Esc: it hands on an empty bound.
      if (esc) continue;
      req.to = ask("Invoices to", "Last invoice number:", 8, topic::PrintNumber, esc);
      if (esc) continue;
    }
    PROMPT(25, 1, "Please select where the invoices go|Esc=Back up");
    const int where = BOUNCEL(8, 20, kMessageStyle, "Print to",
                              "Screen (preview),Printer,Text file,PDF file", topic::PrintWhere, "");
    if (where == 0) continue;
    Output out;
    if (where == 1) {
      out.preview = true;
    } else if (where == 2) {
      out.printer = pickPrinter();
      if (out.printer == 0) continue;
    } else {
      // where is 3 or 4 here; the reference fills just the matching member and the other stays
      // empty.
      std::string& file = where == 3 ? out.textFile : out.pdfFile;
      file = askFile(where == 3 ? "Text file" : "PDF file");
      if (file.empty()) continue;
    }
    std::string problems;
    int printed = 0;
    // The callbacks hold references to locals of this pass, so they are valid only while printRun
    // runs.
    const bool ok = printRun(
        req, out, [&](std::string_view m) { problems += std::string(m) + "~"; },
        [&](const std::string& invoice, int done, int total) {
          COLORS(0, 7);
          // Padding to the full row wipes what a longer earlier line left. done counts the
          // invoices before this one, hence the + 1.
          PRINTAT(25, 1,
                  PADR(" Printing invoice " + invoice + " (" + std::to_string(done + 1) + " of " +
                           std::to_string(total) + ")",
                       kCols));
          display().flush(screen());
          printed = done + 1;
        });
    // At most one file name is set, so joining both gives that one: "3 invoices printed to" and
    // then the path. Problems reported by a successful run to a file or printer follow the count.
    if (!ok)
      ERRMSG(problems.empty() ? std::string("The invoices could not be printed.~") : problems);
    else if (!out.preview)
      ERRMSG(std::to_string(printed) + (printed == 1 ? " invoice" : " invoices") + " printed" +
             (out.textFile.empty() && out.pdfFile.empty()
                  ? std::string(".~")
                  : " to~" + out.textFile + out.pdfFile + "~") +
             (problems.empty() ? "" : "~" + problems));
  }
  // The screen is blanked while the runtime is still up; RTDONE comes last.
  COLORS(7, 0);
  for (int r = 1; r <= kRows; ++r) PRINTAT(r, 1, std::string(kCols, ' '));
  RTDONE();
  return 0;
}

}  // namespace orv::print
