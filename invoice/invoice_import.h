// Invoices entered in a batch: a CSV of headers and a CSV of lines (header rows of the layouts'
// field names, as recutil dump --csv writes them), through the checks of every write and the
// computation of the screen, all or nothing. The CSV's invoice numbers tie lines to headers;
// computed fields given in the CSV are ignored, with a warning where they differ.
#pragma once
#include <istream>
#include <string>

#include "records/import.h"

namespace orv::inv {

// Imports in one transaction; refusals and warnings as "NAME:LINE: field: what". Throws
// RecError (nothing changed) when a file cannot be opened, a header row is wrong, or the
// record manager fails.
ImportReport importInvoices(Checker& checker, const std::string& headerName, std::istream& headers,
                            const std::string& lineName, std::istream& lines);

}  // namespace orv::inv
