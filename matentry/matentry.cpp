// matentry: inventory issues to jobs, the pending transactions of the posting: entered on the
// screen, imported from CSV through the same checks, and listed on a proof list before posting.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "matentry/issue_import.h"
#include "matentry/issue_screen.h"
#include "matentry/proof_output.h"
#include "records/import.h"
#include "runtime/install.h"
#include "runtime/progmain.h"

using namespace orv;

// The command line settles the way through: import and proof return from inside the try, and what
// falls past it goes to the entry screen. The handler turns exceptions from install(), the import
// and the proof into a message and the failure status.
int main(int argc, char** argv) {
  Program prog("matentry",
               "Inventory issues to jobs: the pending transactions of the posting (IVJC) on the "
               "screen, a CSV import through the same checks, the proof list before posting.",
               Program::tool);
  CLI::App& app = prog.cli();
  std::string importFile, textFile;
  int printer = 0;
  bool returns = false, proof = false, preview = false;
  auto* imp = app.add_option("--import", importFile,
                             "CSV with a header row of IVJC field names, as recutil dump --csv "
                             "writes it: every row checked, all or none");
  // CLI11 refuses this flag during the parse unless --import is given too, so nothing below has to
  // test for the pair.
  app.add_flag("--returns", returns, "with --import: rows with units below zero are returns")
      ->needs(imp);
  // Since --import is excluded here, at most one of the two branches below can apply and their
  // order does not matter.
  auto* pr = app.add_flag("--proof", proof,
                          "the proof list of the pending transactions; without an output "
                          "option, the output selection on the screen")
                 ->excludes(imp);
  auto* text = app.add_option("--text", textFile, "with --proof: to this text file")->needs(pr);
  auto* prn = app.add_option("--printer", printer, "with --proof: to the printer of this id in UTPRNTR")
                  ->needs(pr)
                  ->excludes(text);
  app.add_flag("--preview", preview, "with --proof: on the screen through the report viewer")
      ->needs(pr)
      ->excludes(text)
      ->excludes(prn);
  app.footer("Exit status: 0 done, 1 a row refused (nothing imported) or a failure, 2 wrong "
             "command line. With --proof the status is 0 also when transactions fail a check.");
  // A status from the parse ends the run before install() is called.
  if (std::optional<int> st = prog.parse(argc, argv)) return *st;
  try {
    install();
    if (!importFile.empty()) {
      // Opened before the checker is built, so a path that cannot be read is reported first, by
      // name.
      std::ifstream in(importFile, std::ios::binary);
      if (!in) throw RecError("cannot read " + importFile);
      Checker checker =
          Checker::ofThisInstallation();
      return tellImport(importIssues(checker, importFile, in, returns, terminalProgress()),
                        "transactions");
    }
    if (proof) {
      int failing = 0;
      // --text, --printer and --preview exclude one another, so this chain only finds the one
      // given. With none of them proofSelected() shows its own failures and its result is the exit
      // status.
      if (!textFile.empty())
        failing = proofToText(textFile);
      else if (printer)
        failing = proofToPrinter(printer);
      else if (preview)
        failing = proofToScreen();
      else
        return proofSelected();
      // Transactions that fail a check do not make the run fail: with 3 of them the count goes to
      // stderr and the status is still kExitOk.
      if (failing) std::cerr << "matentry: " << failing << " transactions fail a check\n";
      return kExitOk;
    }
  } catch (const std::exception& e) {
    complain(e.what());
    return kExitFailure;
  }
  return ISSUEENTRY();
}
