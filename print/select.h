// Printing as the menu offers it: the form from the designer's form list, all invoices or a
// range of invoice numbers, and the output (the screen, a printer, a text file or a PDF file),
// chosen in dialogs; the run shows its progress on the status line.
#pragma once
#include "print/job.h"

namespace orv::print {

// The dialogs and the run, until Esc at the form list; req carries the print date.
int SELECTPRINT(PrintRequest req);

}  // namespace orv::print
