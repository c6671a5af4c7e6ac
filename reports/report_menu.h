// The reports as the menu offers them: a pick list of the reports, a small box of the selections
// the report takes, the output selection of the recap (printer, screen, disk file), then the run
// with a progress line; screen and disk files are shown afterwards.
#pragma once
#include "reports/report.h"

namespace orv {

// The dialogs and the runs until Esc at the list of reports; the status for the program's end.
int REPORTMENU(ReportContext& ctx);

}  // namespace orv
