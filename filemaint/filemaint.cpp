// filemaint: the record files a user keeps by hand (customers, jobs, items, item locations,
// cost codes, terms, salespeople, job-key levels, invoice printers), kept on the screen from the
// data dictionary, or imported from CSV through the checks of every write.
#include <CLI/CLI.hpp>
#include <fstream>
#include <optional>

#include "filemaint/file_menu.h"
#include "filemaint/kept_files.h"
#include "records/import.h"
#include "runtime/install.h"
#include "runtime/progmain.h"

using namespace orv;

int main(int argc, char** argv) {
  Program prog("filemaint",
               "File maintenance: customers, jobs, items, item locations, cost codes, terms, "
               "salespeople, job-key levels and invoice printers on the screen, or a CSV import "
               "through the same checks.",
               Program::tool);
  CLI::App& app = prog.cli();
  std::string importFile, file;
  auto* imp = app.add_option("--import", importFile,
                             "CSV with a header row of the file's field names, as recutil dump "
                             "--csv writes it: every row checked, all or none");
  app.add_option("--file", file,
                 "with --import: the file (ARCUST, JCJOB, IVITEM, IVLOC, JCCOST, ARTERMS, ARSLSP, "
                 "JCONE, UTPRNTR)")
      ->needs(imp);
  imp->needs(app.get_option("--file"));
  // Room for "--import TEXT Needs: --file" and a gap before its description.
  app.get_formatter()->column_width(32);
  app.footer("Exit status: 0 done, 1 a row refused (nothing imported) or a failure, 2 wrong "
             "command line.");
  return prog.run(argc, argv, [&] {
    if (importFile.empty()) return FILEMAINT();
    const KeptFile* kept = keptFile(file);
    if (!kept) {
      return usageError("--file " + file +
                        ": file maintenance keeps ARCUST, JCJOB, IVITEM, IVLOC, JCCOST, "
                        "ARTERMS, ARSLSP, JCONE and UTPRNTR");
    }
    install();
    std::ifstream in(importFile, std::ios::binary);
    if (!in) {
      complain("cannot read " + importFile);
      return kExitFailure;
    }
    Checker checker = Checker::ofThisInstallation();
    return tellImport(
        importRows(checker, std::string(kept->file), importFile, in, {}, terminalProgress()),
        "records");
  });
}
