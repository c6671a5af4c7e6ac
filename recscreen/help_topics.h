// Help topics of the entry and maintenance screens in the program help file.
#pragma once
#include "runtime/help.h"

namespace orv::rectopic {

constexpr Topic Files{50}, Records{51}, Record{52}, CompanyLines{53}, ImportForm{54}, Issues{55},
    Issue{56}, ProofOutput{57};

}  // namespace orv::rectopic
