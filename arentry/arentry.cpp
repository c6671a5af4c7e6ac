// arentry: invoices entered on the screen with every amount computed, posted issues of a job
// billed, and invoices imported from two CSV files through the same checks and computation.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <optional>

#include "arentry/invoice_screen.h"
#include "base/bytes.h"
#include "invoice/billing.h"
#include "invoice/invoice_import.h"
#include "invoice/invoice_records.h"
#include "records/import.h"
#include "runtime/install.h"
#include "runtime/progmain.h"

using namespace orv;

// Does one of three things, chosen by the command line: --import or --bill, which each return an
// exit status from inside the try block, or, with neither, the screens at the end.
int main(int argc, char** argv) {
  Program prog("arentry",
               "Invoices: entered on the screen with every amount computed, posted issues of a "
               "job billed, or imported from CSV through the same checks.",
               Program::tool);
  CLI::App& app = prog.cli();
  std::vector<std::string> importFiles;
  // expected(2) has the parser ask for two names, so whenever importFiles is not empty both
  // indexes used below, 0 and 1, exist.
  app.add_option("--import", importFiles,
                 "HEADERS.csv LINES.csv: invoice headers (ARJCHDR field names) and their lines "
                 "(ARJCLIN), as recutil dump --csv writes them; computed fields are ignored, "
                 "every row checked, all or none")
      ->expected(2);
  std::string billJob;
  float taxRate = 0;
  auto* bill = app.add_option("--bill", billJob,
                              "JOB: a new invoice to the job's customer billing every posted issue "
                              "of the job that no invoice bills yet, at the items' list prices");
  // The rate is a fraction: 0.07 passes the range check, while 7 typed for 7% is refused at
  // parsing, as is a rate given without --bill.
  app.add_option("--tax-rate", taxRate, "with --bill: the invoice's tax rate, 0.07 for 7%")
      ->needs(bill)
      ->check(CLI::Range(0.0, 1.0));
  app.footer("Exit status: 0 done, 1 a row refused (nothing imported) or a failure, 2 wrong "
             "command line.");
  if (std::optional<int> st = prog.parse(argc, argv)) return *st;
  // Whatever install, the import or the billing throws ends here as one message and the failure
  // status, so no exception leaves main from these steps.
  try {
    install();
    if (!importFiles.empty()) {
      std::ifstream h(importFiles[0], std::ios::binary), l(importFiles[1], std::ios::binary);
      if (!h) throw RecError("cannot read " + importFiles[0]);
      if (!l) throw RecError("cannot read " + importFiles[1]);
      Checker checker = Checker::ofThisInstallation();
      return tellImport(inv::importInvoices(checker, importFiles[0], h, importFiles[1], l),
                        "invoices");
    }
    if (!billJob.empty()) {
      inv::Invoice invoice;
      // The result is the reason for refusing the job; an empty string means that invoice has been
      // set up.
      if (std::string why = inv::newJobInvoice(billJob, taxRate, invoice); !why.empty()) {
        complain(why);
        return kExitFailure;
      }
      const std::vector<inv::PostedIssue> issues = inv::unbilledIssues(billJob);
      if (issues.empty()) {
        complain("job " + billJob + " has no posted issues that are not billed");
        return kExitFailure;
      }
      inv::Defaults defaults;
      // The issues must be billed into the invoice before store, which returns the field and the
      // reason when it refuses.
      inv::billIssues(invoice, issues, defaults);
      inv::InvoiceFiles files;
      if (auto refused = files.store(invoice)) {
        complain(refused->field + ": " + refused->what);
        return kExitFailure;
      }
      std::cerr << "arentry: invoice " << rtrim(getText(invoice.header, inv::kHdrNumber))
                << " bills " << issues.size() << " issues of job " << billJob << '\n';
      return kExitOk;
    }
  } catch (const std::exception& e) {
    complain(e.what());
    return kExitFailure;
  }
  // Outside the try block because INVOICEENTRY catches what its screens throw and shows it there.
  return INVOICEENTRY();
}
