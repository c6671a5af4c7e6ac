// The output of a print run as the user chose it (a text file, a PDF file, a printer of the
// installation or the screen) and the run itself: the form and its files opened, the
// invoices printed with a progress line, and every problem reported before anything prints.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "print/job.h"

namespace orv::print {

struct Output {
  std::string textFile, pdfFile;
  std::string pdfDir;  // one PDF a invoice in this directory
  bool force = false;  // the PDFs of pdfDir replace files of their names
  int printer = 0;  // id of a printer of "UTPRNTR"
  bool preview = false;
};

// Reports one line of a problem or of the run's end.
using Report = std::function<void(std::string_view)>;
// Tells the progress: the invoice number, how many came before it and how many there are.
using Progress = std::function<void(const std::string& invoice, int done, int total)>;

// Prints the request to the output; false when it could not (report has said why).
bool printRun(const PrintRequest& req, const Output& out, const Report& report,
              const Progress& progress = {});

}  // namespace orv::print
