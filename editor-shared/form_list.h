// The form list: the titles of the form title file, as the designer offers them for Load,
// Delete and Copy and the printer for printing.
#pragma once
#include <string>
#include <string_view>

#include "editor-shared/state_block.h"
#include "forms/storage.h"
#include "runtime/help.h"

namespace orv {

struct FormChoice {
  int number = 0;  // 0: nothing chosen or created
  std::string name;
};
// Lists the names of the first 50 titles and returns the form chosen.
FormChoice PICKFORM(VxState& S, std::string_view title, std::string_view prompt, Topic helpTopic);

}  // namespace orv
