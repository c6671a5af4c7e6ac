// arentry: invoices entered on the screen with every amount computed, posted issues of a job
// billed, and invoices imported from two CSV files through the same checks and computation.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <optional>

#include "invoice/invoice_import.h"
#include "runtime/install.h"
#include "runtime/progmain.h"

using namespace orv;

int main(int argc, char** argv) {
  Program prog("arentry",
               "Invoices: entered on the screen with every amount computed, posted issues of a "
               "job billed, or imported from CSV through the same checks.",
               Program::tool);
  CLI::App& app = prog.cli();
  std::vector<std::string> importFiles;
  app.add_option("--import", importFiles,
                 "HEADERS.csv LINES.csv: invoice headers (ARJCHDR field names) and their lines "
                 "(ARJCLIN), as recutil dump --csv writes them; computed fields are ignored, "
                 "every row checked, all or none")
      ->expected(2);
  app.footer("Exit status: 0 done, 1 a row refused (nothing imported) or a failure, 2 wrong "
             "command line.");
  if (std::optional<int> st = prog.parse(argc, argv)) return *st;
  try {
    install();
    if (!importFiles.empty()) {
      std::ifstream h(importFiles[0], std::ios::binary), l(importFiles[1], std::ios::binary);
      if (!h) throw RecError("cannot read " + importFiles[0]);
      if (!l) throw RecError("cannot read " + importFiles[1]);
      Checker checker = Checker::ofThisInstallation();
      ImportReport r = inv::importInvoices(checker, importFiles[0], h, importFiles[1], l);
      for (const std::string& w : r.warnings) std::cerr << w << '\n';
      for (const std::string& x : r.refused) std::cerr << x << '\n';
      if (!r.refused.empty()) {
        std::cerr << "arentry: nothing imported\n";
        return kExitFailure;
      }
      std::cerr << "arentry: " << r.inserted << " invoices imported\n";
      return kExitOk;
    }
  } catch (const std::exception& e) {
    complain(e.what());
    return kExitFailure;
  }
  complain("the invoice screens are not built yet");
  return kExitFailure;
}
