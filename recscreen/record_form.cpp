/*
 * Shows a record as a form of labelled fields and edits it in place. editRecord loops: it redraws
 * the form from rec, edits field i, stores the entry back into rec, and lets the exit key decide
 * whether to move, pick, save or leave. The record image is the only store of the values, and a
 * copy taken at the start serves to detect and undo changes. A save must pass the checker and the
 * caller's hooks, and a problem moves the cursor to the field it names, if the form has it.
 */
#include "recscreen/record_form.h"

#include <algorithm>
#include <cstdlib>

#include "base/bytes.h"
#include "base/number_mask.h"
#include "base/text.h"
#include "editor-shared/editor_colors.h"
#include "entry/entry_field.h"
#include "recscreen/record_picker.h"
#include "recscreen/scheme_colors.h"
#include "runtime/keyboard.h"
#include "runtime/screen.h"
#include "runtime/stdscreen.h"
#include "screen/dialog_box.h"
#include "screen/message_box.h"
#include "screen/prompt_lines.h"
#include "screen/shortlist.h"
#include "screen/topic_help.h"

namespace orv {
namespace {

// Sixteen fields fill rows 5 to 20, with the info line on row 21; drawRecord leaves out fields
// past the sixteenth.
constexpr int kTop = 4, kCol = 2, kWidth = 78, kLabelCol = 4, kValueCol = 30, kMostFields = 16;
constexpr std::string_view kKeys =
    "<Enter>=Next  <" "\x18" ">=Previous  <F2>=List  <F10>=Save  <F1>=Help  <Esc>=Back";

int valueWidth(const ScreenField& f) {
  if (f.kind == ScreenField::Kind::Real) return static_cast<int>(maskOf(f).size());
  if (f.kind == ScreenField::Kind::Integer) return 6;
  // Text shows in at most 78 - 30 - 1 = 47 columns; a longer field is cut on display, while ENTRY
  // is still given its full size.
  return std::min(f.size, kWidth - kValueCol - 1);
}

// Size 4 is read as a 32-bit float and any other size as a 64-bit one; the writing code makes the
// same test, and the two must agree.
double realOf(const ScreenField& f, const std::string& rec) {
  return f.size == 4 ? getF32(rec, static_cast<size_t>(f.offset)) : getF64(rec, static_cast<size_t>(f.offset));
}

int integerOf(const ScreenField& f, const std::string& rec) {
  const auto off = static_cast<size_t>(f.offset);
  if (f.size == 1) return off < rec.size() ? static_cast<unsigned char>(rec[off]) : 0;
  return f.size == 4 ? getI32(rec, off) : getI16(rec, off);
}

// One- and two-byte values are clamped and do not wrap: 300 in one byte becomes 255, and 40000 in
// two bytes becomes 32767.
void putInteger(const ScreenField& f, std::string& rec, long v) {
  const auto off = static_cast<size_t>(f.offset);
  if (f.size == 1) {
    if (off < rec.size()) rec[off] = static_cast<char>(std::clamp<long>(v, 0, 255));
  } else if (f.size == 4) {
    putI32(rec, off, static_cast<int32_t>(v));
  } else {
    putI16(rec, off, static_cast<int>(std::clamp<long>(v, -32768, 32767)));
  }
}

// What a field takes, for the prompt section while it is edited.
std::string describe(const ScreenField& f) {
  std::string d = f.label + ": ";
  if (f.kind == ScreenField::Kind::Text)
    d += "text of " + std::to_string(f.size) + (f.size == 1 ? " character" : " characters");
  else if (f.kind == ScreenField::Kind::Integer)
    d += "a whole number";
  else
    d += "a number with " + std::to_string(f.decimals) + (f.decimals == 1 ? " decimal" : " decimals");
  if (f.ref) d += "; F2 lists the " + f.refRecords;
  return d;
}

int rowOf(int i) {
  return kTop + 1 + i;
}

// The reference pick list: the records of the file referred to whose key begins with the
// fields before this one; the record chosen fills every field of the reference.
bool pickReference(Checker& checker, const RecordScreen& s, int i, std::string& rec, Topic help) {
  const Reference* ref = s.fields[static_cast<size_t>(i)].ref;
  const Layout* source = checker.layout(s.file);
  if (!ref || !source) return false;
  std::vector<const LayoutField*> fs;
  for (const std::string& n : ref->fields) fs.push_back(fieldNamed(*source, n));
  std::string prefix;
  // All fields of the reference but the last make up the prefix, whichever of them field i is; a
  // reference with one field has an empty prefix.
  for (size_t k = 0; k + 1 < fs.size(); ++k)
    prefix += getText(rec, static_cast<size_t>(fs[k]->offset), static_cast<size_t>(fs[k]->size));
  RecordFile target(ref->target);
  if (target.status() != Status::Ok) return false;
  PickedRecord p = pickRecord(checker, target, ref->key, prefix,
                              upper(s.fields[static_cast<size_t>(i)].refRecords), help);
  if (!p.chosen) return false;
  std::string key = target.keyOf(p.record, ref->key);
  // The key of the chosen record is cut up by field sizes: with fields of 3 and 6 bytes, bytes 0
  // to 2 go to the first and 3 to 8 to the second. Fields beyond the end of the key get an empty
  // text.
  size_t at = 0;
  for (const LayoutField* f : fs) {
    const std::string part = at < key.size() ? key.substr(at, static_cast<size_t>(f->size)) : "";
    putText(rec, static_cast<size_t>(f->offset), static_cast<size_t>(f->size), part);
    at += static_cast<size_t>(f->size);
  }
  return true;
}

}  // namespace

std::string fieldValue(const ScreenField& f, const std::string& rec) {
  switch (f.kind) {
    case ScreenField::Kind::Real:
      return FMTNUM(realOf(f, rec), maskOf(f));
    case ScreenField::Kind::Integer: {
      // Integers are right-aligned in six columns, so 42 gets four blanks before it; a longer
      // number is returned whole.
      std::string n = std::to_string(integerOf(f, rec));
      return std::string(static_cast<size_t>(std::max(0, 6 - static_cast<int>(n.size()))), ' ') + n;
    }
    case ScreenField::Kind::Text:
      break;
  }
  return getText(rec, static_cast<size_t>(f.offset), static_cast<size_t>(f.size));
}

void putFieldText(const ScreenField& f, std::string& rec, const std::string& text) {
  if (f.kind == ScreenField::Kind::Text) {
    putText(rec, static_cast<size_t>(f.offset), static_cast<size_t>(f.size), text);
  } else if (f.kind == ScreenField::Kind::Integer) {
    // Text that does not start with a number, an empty one included, is stored as 0.
    putInteger(f, rec, std::strtol(text.c_str(), nullptr, 10));
  } else if (f.size == 4) {
    putF32(rec, static_cast<size_t>(f.offset), static_cast<float>(NUMPARSE(text)));
  } else {
    putF64(rec, static_cast<size_t>(f.offset), NUMPARSE(text));
  }
}

void drawRecord(const RecordScreen& s, const std::string& rec, const std::string& info) {
  schemeTitleScreen(s.title);
  const int n = std::min<int>(kMostFields, static_cast<int>(s.fields.size()));
  useScheme(clr::ActiveText);
  DRAWWIN(kTop, kCol, n + 1, kWidth, s.boxTitle);
  for (int i = 0; i < n; ++i) {
    const ScreenField& f = s.fields[static_cast<size_t>(i)];
    useScheme(clr::ActiveText);
    // Labels are cut to 30 - 4 - 1 = 25 characters, which keeps a column free before the value.
    PRINTAT(rowOf(i), kLabelCol, f.label.substr(0, kValueCol - kLabelCol - 1));
    useScheme(clr::ActiveData);
    std::string v = fieldValue(f, rec).substr(0, static_cast<size_t>(valueWidth(f)));
    PRINTAT(rowOf(i), kValueCol, v);
  }
  useScheme(clr::ActiveText);
  PRINTAT(rowOf(n), kLabelCol, std::string(kInfoWidth, ' '));
  PRINTAT(rowOf(n), kLabelCol, info.substr(0, kInfoWidth));
  PROMPT(kTop, kCol, "Fill in the fields; F2 lists the records a field may name");
  schemeKeyLine(kKeys);
  CUROFF();
}

FormEnd editRecord(Checker& checker, const RecordScreen& s, std::string& rec, const FormHooks& hooks,
                   int startField) {
  const std::string original = rec;
  const int n = std::min<int>(kMostFields, static_cast<int>(s.fields.size()));
  auto editable = [&](int i) {
    return s.editable.empty() || s.editable[static_cast<size_t>(i)];
  };
  auto info = [&] { return hooks.info ? hooks.info(rec) : std::string(); };
  // The form needs at least one field, or the clamp's upper bound would lie below its lower one. A
  // start on a protected field moves to the next editable one, going no further than the last
  // field.
  int i = std::clamp(startField, 0, n - 1);
  while (i < n - 1 && !editable(i)) ++i;
  // The first problem of rec, said, and the field it names; -1 when there is none.
  auto refused = [&]() -> int {
    std::vector<Problem> ps = checker.check(s.file, rec);
    if (hooks.check) hooks.check(rec, ps);
    if (ps.empty()) return -1;
    const int at = fieldIndex(s.fields, ps[0].field);
    const std::string label = at >= 0 ? s.fields[static_cast<size_t>(at)].label : ps[0].field;
    // A record named that is not on file: where to find or make one.
    const auto& refs = checker.rules().references;
    const auto names = [&](const Reference& r) {
      return r.file == s.file &&
             std::find(r.fields.begin(), r.fields.end(), ps[0].field) != r.fields.end();
    };
    const bool missing =
        ps[0].what.starts_with("no ") && std::any_of(refs.begin(), refs.end(), names);
    popupMessage(label + " " + ps[0].what + "~" +
                 (missing ? "F2 lists those on file; a new one is added in \"Maintain files\".~"
                          : ""));
    // A problem with a field that is not on the form keeps the cursor where it is; the result is
    // still not -1, so the save is stopped.
    return at >= 0 ? at : i;
  };
  // Saves if it can: true when saved; otherwise i is the field to mend.
  auto trySave = [&]() -> bool {
    if (int at = refused(); at >= 0) {
      i = at;
      return false;
    }
    // Without a save hook a record that passed the checks counts as saved, and writing rec is left
    // to the caller.
    std::optional<Problem> p = hooks.save ? hooks.save(rec) : std::nullopt;
    if (!p) return true;
    if (!p->what.empty()) popupMessage(p->what + "~");
    if (int at = fieldIndex(s.fields, p->field); at >= 0) i = at;
    return false;
  };
  for (;;) {
    drawRecord(s, rec, info());
    const ScreenField& f = s.fields[static_cast<size_t>(i)];
    PROMPT(kTop, kCol, describe(f));
    FieldExit exit = FieldExit::Accepted;
    const HelpTopic help(s.help);
    if (!editable(i)) {
      exit = FieldExit::Next;
    } else if (f.kind == ScreenField::Kind::Real) {
      double out = realOf(f, rec);
      exit = NUMENTRY(rowOf(i), kValueCol, maskOf(f), out, out, s.help, true);
      if (f.size == 4)
        putF32(rec, static_cast<size_t>(f.offset), static_cast<float>(out));
      else
        putF64(rec, static_cast<size_t>(f.offset), out);
    } else {
      std::string mode = "@";
      const bool number = f.kind == ScreenField::Kind::Integer;
      // An integer is offered for editing without the blanks that fieldValue puts before it for
      // display.
      const std::string initial = number ? std::to_string(integerOf(f, rec))
                                         : fieldValue(f, rec);
      EntryResult r = ENTRY(rowOf(i), kValueCol, valueWidth(f), number ? 6 : f.size,
                            0, initial, s.help, mode, "");
      exit = r.exitCode;
      // Esc drops only the text typed in this field; what earlier fields stored is still in rec,
      // and the comparison with original finds it.
      if (exit != FieldExit::Escaped) putFieldText(f, rec, r.text);
    }
    if (exit == FieldExit::Escaped) {
      if (rec == original) return FormEnd::Left;
      const int a =
          popupChoice(18, 30, kMessageStyle, "", "Save changes,Cancel changes", s.help, "");
      if (a == 2) {
        rec = original;
        return FormEnd::Left;
      }
      if (a == 1 && trySave()) return FormEnd::Saved;
      continue;
    }
    if (hooks.left) hooks.left(i, rec);
    if (exit == functionKeyExit(60)) {  // F2
      // A pick hook takes the place of the built-in list for every field. The beep is for a field
      // that has neither a hook nor a reference, so a list left without a choice stays silent.
      const bool picked = hooks.pick ? hooks.pick(i, rec) : pickReference(checker, s, i, rec, s.help);
      if (!picked && !(hooks.pick || f.ref)) BEEP();
      // The pick changed rec after the field was left, so the left hook runs again to see the new
      // values.
      if (picked && hooks.left) hooks.left(i, rec);
      continue;
    }
    if (exit == functionKeyExit(68)) {  // F10
      if (trySave()) return FormEnd::Saved;
      continue;
    }
    if (isFunctionKeyExit(exit)) {
      BEEP();
      continue;
    }
    if (exit == FieldExit::Previous) {
      // Protected fields are skipped on the way back; when no editable field comes before this
      // one, the cursor stays.
      int k = i - 1;
      while (k >= 0 && !editable(k)) --k;
      if (k >= 0) i = k;
      else BEEP();
      continue;
    }
    int k = i + 1;
    while (k < n && !editable(k)) ++k;
    if (k < n) {
      i = k;
      continue;
    }
    if (exit == FieldExit::Next) continue;  // Down on the last field stays there
    // Reached when the last editable field is accepted. Any answer but 1 and 2 returns to the same
    // field with the edits kept.
    const int a = popupChoice(18, 30, kMessageStyle, "", "Save changes,Cancel changes", s.help, "");
    if (a == 2) {
      rec = original;
      return FormEnd::Left;
    }
    if (a == 1 && trySave()) return FormEnd::Saved;
  }
}

}  // namespace orv
