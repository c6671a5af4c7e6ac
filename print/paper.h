// The paper of the PDF output as the installation's [print] table sets it: the sheet (letter or
// a4) and the top, left and bottom margins in inches, 0.25 each by default (what an office
// laser can print), so that the lines of a form are not clipped at the sheet's edges.
#pragma once
#include "output/writer.h"

namespace orv::print {

// The paper of [print]; an unknown key, or a value of the wrong kind or out of range, throws
// InstallError naming it, its value and what it may be.
Paper paperFromInstall();

}  // namespace orv::print
