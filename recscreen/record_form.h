// A record on the screen, field by field: the fields of the dictionary or the layout in a framed
// box, each entered with the field editor (numbers through their masks, right-aligned), F2 the
// pick list of the file a field refers to, and on saving the checks of every write, the first
// problem said in a message window with the cursor put back on its field.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "recscreen/screen_fields.h"
#include "runtime/help.h"

namespace orv {

struct RecordScreen {
  std::string title;  // the program's title, rows 1-3
  std::string file;
  std::string boxTitle;
  std::vector<ScreenField> fields;
  std::vector<bool> editable;  // by field; all when empty
  Topic help{};
};

// The characters of the information line under the fields; more are cut.
constexpr size_t kInfoWidth = 74;

struct FormHooks {
  // Checks of the program's own, after those of every write.
  std::function<void(const std::string& rec, std::vector<Problem>& problems)> check;
  // After a field is left: fills defaults (a description from the item).
  std::function<void(int field, std::string& rec)> left;
  // F2 on a field: true when it changed rec; unset, a field with a reference offers the
  // records of the file it refers to.
  std::function<bool(int field, std::string& rec)> pick;
  // A line of information under the fields (a cost, a quantity on hand), of at most
  // kInfoWidth characters.
  std::function<std::string(const std::string& rec)> info;
  // Writes rec: a problem keeps the record on the screen with the cursor on its field;
  // "" as the field leaves the field where it is.
  std::function<std::optional<Problem>(std::string& rec)> save;
};

enum class FormEnd { Saved, Left };

// Edits rec on screen until it is saved or the user leaves (Esc, asking first when something
// was changed). rec holds what was last on the screen either way.
FormEnd editRecord(Checker& checker, const RecordScreen& s, std::string& rec, const FormHooks& hooks,
                   int startField = 0);

// The value of field f of rec as text (numbers as their masks show them) and back.
std::string fieldValue(const ScreenField& f, const std::string& rec);
void putFieldText(const ScreenField& f, std::string& rec, const std::string& text);

// The record screen's frame and its fields as they stand, without waiting.
void drawRecord(const RecordScreen& s, const std::string& rec, const std::string& info);

}  // namespace orv
