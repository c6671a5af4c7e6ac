/*
 * Runs the form picker in one pass: open the title file, collect the names, let the user choose,
 * read the chosen title again by key and close the slot. A form number of 0 tells the caller that
 * nothing was chosen, whatever the cause.
 */
#include "editor-shared/form_list.h"

#include "base/bytes.h"
#include "editor-shared/file_slots.h"
#include "editor-shared/page_stream.h"
#include "runtime/array1.h"
#include "runtime/screen.h"
#include "screen/message_box.h"
#include "screen/picklist.h"
#include "screen/prompt_lines.h"

namespace orv {
namespace {

constexpr int kMaxForms = 50;

}  // namespace

FormChoice PICKFORM(VxState& S, std::string_view title, std::string_view prompt, Topic helpTopic) {
  // BTOPEN has already shown the reason for a failure.
  if (BTOPEN(S.BT, kTitleSlot, 0, S.TITLFILE, "") != Status::Ok) return {};
  Arr1<std::string, kMaxForms> names;
  int n = 0;
  for (Status st = BTGETFIRST(S.BT, kTitleSlot, Lock::None); st == Status::Ok && n < kMaxForms;
       st = BTGETNEXT(S.BT, kTitleSlot, Lock::None))
    names[++n] = rtrim(getText(S.BT.BTDATA[kTitleSlot], kTitleName));
  FormChoice chosen;
  if (n == 0) {
    ERRMSG("No Forms are defined.~");
  } else {
    PROMPT(25, 1, std::string(prompt) + "|Esc=Cancel");
    std::string state = "!";
    const int k = BOUNCE(4, 10, 14, kMessageStyle, title, Items(names), helpTopic, state, "");
    if (k != 0) {
      if (BTGETEQ(S.BT, kTitleSlot, titleKey(S, names[k]), Lock::None) != Status::Ok) {
        ERRMSG("Can not load Form ... probably already in use.~");
      } else {
        // rec refers to the slot's buffer, so number and name are taken out before the slot is
        // closed.
        const std::string& rec = S.BT.BTDATA[kTitleSlot];
        chosen = {getI16(rec, kTitleForm), rtrim(getText(rec, kTitleName))};
      }
    }
  }
  (void)BTCLOSE(S.BT, kTitleSlot);
  return chosen;
}

}  // namespace orv
