// The form list: the titles of the form title file, as the designer offers them for Load,
// Delete and Copy and the printer for printing.
#pragma once
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "editor-shared/state_block.h"
#include "runtime/help.h"

namespace orv {

constexpr int kTitleSlot = 16;
// The title record of a form: module, program and name make key 0, the form number key 1.
constexpr RecField kTitleModule{0, 2}, kTitleProgram{2, 8}, kTitleName{10, 40};
constexpr size_t kTitleForm = 50, kTitleLen = 52;

struct FormChoice {
  int number = 0;  // 0: nothing chosen or created
  std::string name;
};
// Lists the names of the first 50 titles and returns the form chosen.
FormChoice PICKFORM(VxState& S, std::string_view title, std::string_view prompt, Topic helpTopic);

}  // namespace orv
