// The print history of invoices ("ARPRHIST"): a record each time an output (a printer, a PDF or
// a text file) took an invoice, with the date and time, the station, the output and the form.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "records/record_file.h"

namespace orv::inv {

struct Printing {
  std::string date, time;  // YYYYMMDD, HHMMSS
  std::string station, output, form;
};

// Every invoice printed, with its last printing; throws RecError when the history cannot be
// opened.
std::map<std::string, Printing> lastPrintings();

// Records that the output took each of the invoices now, in one transaction; the record
// manager's status when it failed (nothing recorded then).
Status recordPrintings(const std::vector<std::string>& invoices, const std::string& output,
                       const std::string& form);

// "MM/DD/YY HH:MM" of a printing.
std::string printedText(const Printing& p);

}  // namespace orv::inv
