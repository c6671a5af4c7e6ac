// vxprint: invoices printed through a stored form, to a text file, a PDF file, a printer of the
// installation (with its printer codes) or the screen. Without an output on the command line it
// asks for the form, the invoices and the output, as the menu's "Print invoices" does.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "print/output.h"
#include "print/select.h"
#include "runtime/display.h"
#include "runtime/install.h"
#include "runtime/progmain.h"
#include "runtime/progstart.h"
#include "runtime/system.h"
#include "screen/message_box.h"
#include "screen/topic_help.h"

using namespace orv;
using namespace orv::print;

namespace {

// A message of the message window on one line.
std::string oneLine(std::string_view message) {
  std::string out;
  for (char c : message) {
    if (c == '~') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string today() {
  std::time_t t = std::time(nullptr);
  char buf[8];
  std::strftime(buf, sizeof buf, "%m%d%y", std::localtime(&t));
  return buf;
}

bool validDate(const std::string& d) {
  if (d.size() != 6 || d.find_first_not_of("0123456789") != std::string::npos) return false;
  const int m = std::stoi(d.substr(0, 2)), day = std::stoi(d.substr(2, 2));
  return m >= 1 && m <= 12 && day >= 1 && day <= 31;
}

// The preview for a waiting caller: its screen taken over, every problem in one message window.
int previewOnScreen(const PrintRequest& req, const Output& out) {
  RTINIT();
  registerProgramHelp();
  std::string problems;
  const bool ok = printRun(req, out, [&](std::string_view m) { problems += std::string(m) + "~"; });
  if (!problems.empty()) ERRMSG(problems);
  RTDONE();
  return ok ? kExitOk : kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  Program prog("vxprint",
               "Invoices printed through a stored form to a text file, a PDF file, a printer or "
               "the screen; without an output it asks for the form, the invoices and the output.",
               Program::tool);
  CLI::App& app = prog.cli();
  PrintRequest req;
  Output out;
  auto* outputs = app.add_option_group("output", "where the invoices go");
  outputs->add_option("--text", out.textFile, "a text file");
  outputs->add_option("--pdf", out.pdfFile, "a PDF file");
  outputs->add_option("--pdf-dir", out.pdfDir,
                      "one PDF file an invoice in this directory, named NUMBER-CUSTOMER.pdf");
  outputs->add_option("--printer", out.printer, "the printer of that id in UTPRNTR");
  CLI::Option* preview =
      outputs->add_flag("--preview", out.preview, "the screen, through the report viewer");
  outputs->require_option(0, 1);
  CLI::Option* form =
      app.add_option("--form", req.form, "the form, by the name the designer lists it with");
  app.add_option("--form-file", req.formFile,
                 "with --preview: the form of this form image file, as the designer hands over "
                 "the form it edits, saved or not")
      ->excludes(form)
      ->needs(preview);
  app.add_option("--from", req.from, "the first invoice number");
  app.add_option("--to", req.to, "the last invoice number");
  app.add_option("--date", req.date, "the print date, MMDDYY (default: today)");
  app.add_flag("--unprinted", req.unprinted,
               "only the invoices not yet printed (none in the print history)");
  app.add_flag("--as-stored", req.asStored,
               "print invoices whose stored totals disagree with their lines as they are stored "
               "(without it they are refused)");
  app.add_flag("--force", out.force, "--pdf-dir replaces the files of the invoices' names");
  return prog.run(argc, argv, [&] {
    if (req.date.empty()) req.date = today();
    if (!validDate(req.date)) {
      return usageError("--date must be MMDDYY, for example 120624");
    }
    const bool chosen = !out.textFile.empty() || !out.pdfFile.empty() || !out.pdfDir.empty() ||
                        out.printer != 0 || out.preview;
    if (!chosen) return SELECTPRINT(req);
    if (req.form.empty() && req.formFile.empty()) {
      return usageError("--form is required with an output");
    }
    // Started by the designer, which waits: what goes wrong is said in a message window on the
    // screen it handed over, not on standard error under it.
    if (out.preview && hasWaitingCaller()) return previewOnScreen(req, out);
    install();
    // Without a screen the record layers' messages go to standard error.
    setMessageSink([](std::string_view m) { complain(oneLine(m)); });
    // A progress line while printing, for a person watching a terminal.
    Progress progress;
    if (::isatty(STDERR_FILENO))
      progress = [](const std::string& invoice, int done, int total) {
        std::cerr << '\r' << programName() << ": invoice " << invoice << " (" << done + 1 << " of "
                  << total << ")  " << (done + 1 == total ? "\n" : "") << std::flush;
      };
    const bool ok = printRun(
        req, out, [](std::string_view m) { complain(m); }, progress);
    // The viewer hands the terminal back to its caller: give it back to the shell in turn.
    if (out.preview) {
      display().flush(screen());
      shutdownDisplay();
    }
    return ok ? kExitOk : kExitFailure;
  });
}
