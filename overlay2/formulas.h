// Formulas, dialog "Enter Formula": a new field name, an output format and an expression over
// the group's numeric fields, saved as a field entry of the group like any data field. The
// expression is kept as typed; the program that prints forms evaluates it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "editor-shared/state_block.h"
#include "forms/formula_def.h"

namespace orv {

// Entry numbers of the numeric fields of group g, in table order.
std::vector<int> NUMLIST(const VxState& S, int g);
// Why name cannot be a new field name of group g ("" when it can): empty, or the name of an
// entry of the group's field table (compared without trailing blanks, case counts).
std::string NAMECHECK(const VxState& S, int g, std::string_view name);

// Stores formula k of group g (0: a new one, appended) with its field entry; returns its
// number. The entry of an old formula is the last one of its name; one is appended when the
// table has lost it. The caller has checked the limits.
int FORMSAVE(VxState& S, int g, int k, std::string_view name, std::string_view format,
             std::string_view expression);

// The dialog over the formulas of group CURGRP.
void FORMDLG(VxState& S);

}  // namespace orv
