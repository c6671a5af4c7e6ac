/*
 * Turns the stored tables of one window group into numbered fields, formulas and combined fields,
 * then reads their values from the records a Context brings. build() must run first: it lists the
 * fields, then resolves combined parts and formula operands to field numbers through find().
 * Numbers count from 1 and 0 means none. text() and lines() reach other fields through partText()
 * and textAt(), and number() calls itself for formula operands. Evaluation changes nothing in the
 * group, so one built group serves record after record.
 */
#include "print/group.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "base/bytes.h"
#include "base/number_mask.h"
#include "base/pad.h"
#include "forms/combined.h"
#include "forms/formula_def.h"

namespace orv::print {
namespace {

// Combined fields may hold horizontal combined fields; deeper than this is a loop.
constexpr int kMaxDepth = 8;

std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 9), v);
  return buf;
}

// A formula's fault as the printer's problem list words it.
std::string faultText(const FormulaFault& f) {
  const std::string at = " at position " + std::to_string(f.at);
  switch (f.kind) {
    case FormulaFault::Empty:
      return "the formula is empty";
    case FormulaFault::OperandMissing:
      return "operand missing" + at;
    case FormulaFault::CloseMissing:
      return "\")\" missing" + at;
    case FormulaFault::BracketMissing:
      return "\"]\" missing" + at;
    case FormulaFault::UnknownField:
      return "[" + f.text + "] is not a field of the form" + at;
    case FormulaFault::NumberExpected:
      return "number expected" + at;
    case FormulaFault::Unexpected:
    case FormulaFault::None:
      break;
  }
  return "unexpected \"" + f.text + "\"" + at;
}

bool numericType(int type, int size) {
  return type == 1 || ((type == 8 || type == 9) && (size == 4 || size == 8));
}

}  // namespace

void Group::build(const StoredPage& page, const FieldList& list, int g, const std::string& where,
                  std::vector<std::string>& problems) {
  fields_.clear();
  for (const FieldEntry& entry : list) {
    const FieldDesc d = parseDesc(entry.desc);
    Field f;
    f.name = rtrim(entry.name);
    f.kind = d.kind;
    f.file = d.file;
    f.type = d.type;
    f.offset = d.offset;
    f.size = d.size;
    f.decimals = d.decimals;
    // A '~' in the name makes a dictionary field numeric whatever its type. With type 0 it still
    // prints its bytes as stored, while number() parses them.
    f.numeric =
        f.kind == 'F' ||
        (f.kind == 'X' && (numericType(f.type, f.size) || f.name.find('~') != std::string::npos));
    fields_.push_back(f);
  }
  combined_.assign(kMaxCombined, {});
  for (int k = 1; k <= kMaxCombined; ++k) {
    const std::string name = rtrim(page.combined(g, k));
    if (name.empty()) continue;
    for (Field& f : fields_)
      if (f.kind == 'C' && f.name == name && f.combined == 0) f.combined = k;
    const std::string& def = page.combined(g + 2, k);
    Combined& cf = combined_[static_cast<size_t>(k - 1)];
    cf.vertical = cfOrientation(def) == kVertical;
    for (const std::string& rec : cfParts(def)) {
      if (rec.size() < kPartHead) continue;
      const CfPart part = parsePart(rec);
      Part p;
      // partText() subtracts 1 from start and casts both values to size_t, where a negative one
      // would become huge.
      p.start = std::max(1, part.start);
      p.length = std::max(0, part.printLen);
      p.cut = part.cut == kCutYes;
      const std::string& src = part.source;
      if (src.size() >= 2 && src.front() == '\'' && src.back() == '\'') {
        p.text = src.substr(1, src.size() - 2);
      } else {
        p.field = find(src);
        if (p.field == 0)
          problems.push_back(where + "combined field " + name + " takes " + rtrim(src) +
                             ", which the form no longer has");
        p.format = rtrim(part.format);
      }
      cf.parts.push_back(p);
    }
  }
  formulas_.clear();
  formulas_.resize(kMaxFormula);
  Arr1<std::string, kMaxFormula> names;
  for (int k = 1; k <= kMaxFormula; ++k) {
    names[k] = rtrim(page.formulas(g, k));
    if (names[k].empty()) continue;
    for (Field& f : fields_)
      if (f.kind == 'F' && f.name == names[k] && f.formula == 0) f.formula = k;
    FormulaFault fault;
    // find() turns each name into a field number here, so fields_ must be complete by now and keep
    // its order afterwards.
    formulas_[static_cast<size_t>(k - 1)] = Formula::compile(
        FORMREAD(page.formulas(g + 2, k)).expression,
        [this](std::string_view name) { return find(name); }, fault);
    if (fault.kind != FormulaFault::None)
      problems.push_back(where + "formula " + names[k] + ": " + faultText(fault));
  }
  // A formula that reaches itself through its references can never be evaluated.
  for (int k = 1; k <= kMaxFormula; ++k) {
    if (names[k].empty()) continue;
    // Fresh for each k, since only a path back to k itself counts. With 1 using 2, 2 using 3 and 3
    // using 2, the walk from 1 meets 2 again and answers false, while the walks from 2 and from 3
    // return to their start and are reported.
    std::vector<int> state(kMaxFormula + 1, 0);  // 1 on the path, 2 done
    std::function<bool(int)> loops = [&](int f) {
      if (state[static_cast<size_t>(f)] == 1) return f == k;
      if (state[static_cast<size_t>(f)] == 2) return false;
      state[static_cast<size_t>(f)] = 1;
      for (int r : formulas_[static_cast<size_t>(f - 1)].references())
        if (const Field& ref = field(r); ref.kind == 'F' && ref.formula > 0 && loops(ref.formula))
          return true;
      state[static_cast<size_t>(f)] = 2;
      return false;
    };
    if (loops(k)) problems.push_back(where + "formula " + names[k] + " refers to itself");
  }
}

int Group::find(std::string_view name) const {
  const std::string want = rtrim(name);
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name == want) return static_cast<int>(i + 1);
  return 0;
}

int Group::findMain(std::string_view name) const {
  const std::string want = rtrim(name);
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].kind == 'X' && fields_[i].file == 1 && fields_[i].name == want)
      return static_cast<int>(i + 1);
  return 0;
}

// The view points into the record, so it lasts only while that string is left unchanged. A field
// of 10 bytes at offset 60 of a 64-byte record yields 4 bytes; one that starts at or past the end
// yields none.
std::string_view Group::stored(const Field& f, const Context& c) {
  if (f.file < 1 || f.file > kMaxFiles || f.offset < 0) return {};
  const std::string_view rec = c.rec[f.file];
  const size_t at = static_cast<size_t>(f.offset);
  if (at >= rec.size()) return {};
  return rec.substr(at, std::min(static_cast<size_t>(std::max(f.size, 0)), rec.size() - at));
}

std::string Group::bytes(int n, const Context& c) const {
  const Field& f = field(n);
  if (f.kind != 'X') return PADR(text(n, c, f.size), f.size);
  std::string out(stored(f, c));
  // A record that is not there, or ends early, reads as blanks.
  out.resize(static_cast<size_t>(std::max(f.size, 0)), ' ');
  return out;
}

std::optional<std::string_view> Group::textInPlace(int n, const Context& c) const {
  const Field& f = field(n);
  // This is the test by which textAt() falls through to the stored bytes, so the two must change
  // together.
  if (f.kind != 'X' || (f.numeric && f.type != 0)) return std::nullopt;
  return stored(f, c);
}

// Operands are fetched by calling number() again, so the recursion ends only when no formula
// reaches itself, which build() checks and reports.
std::optional<double> Group::number(int n, const Context& c) const {
  const Field& f = field(n);
  if (f.kind == 'F') {
    if (f.formula == 0) return std::nullopt;
    return formulas_[static_cast<size_t>(f.formula - 1)].evaluate(
        [&](int r) { return number(r, c); });
  }
  // System and combined fields are read back from their text. strtod gives 0 where no number
  // leads, so blank text counts as 0, not as no value.
  if (f.kind != 'X') return std::strtod(rtrim(text(n, c, f.size)).c_str(), nullptr);
  // A joined record that was not found has no values.
  if (f.file < 1 || f.file > kMaxFiles || c.rec[f.file].empty()) return std::nullopt;
  const std::string& rec = c.rec[f.file];
  const size_t at = static_cast<size_t>(f.offset);
  if (f.type == 1) return getI16(rec, at);
  if (numericType(f.type, f.size)) {
    const double v = f.size == 4 ? getF32(rec, at) : getF64(rec, at);
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
  }
  return std::strtod(bytes(n, c).c_str(), nullptr);
}

std::string Group::text(int n, const Context& c, int width) const {
  return textAt(n, c, width, 0);
}

// depth counts the nesting of horizontal combined fields: horizontal() gets depth + 1 and hands it
// back through partText(). A horizontal field that contains itself is laid out at depths 0 to 8
// and adds nothing at 9, which ends the recursion.
std::string Group::textAt(int n, const Context& c, int width, int depth) const {
  const Field& f = field(n);
  switch (f.kind) {
    case 'S':
      return c.sys(f.name, width);
    case 'C':
      if (f.combined == 0 || depth > kMaxDepth) return {};
      if (combined_[static_cast<size_t>(f.combined - 1)].vertical) {
        auto l = lines(n, c);
        return l.empty() ? std::string() : l.front();
      }
      return horizontal(combined_[static_cast<size_t>(f.combined - 1)], c, depth + 1);
    default:
      break;
  }
  if (f.numeric && (f.kind == 'F' || f.type != 0)) {
    auto v = number(n, c);
    return v ? fixed(*v, f.decimals) : std::string();
  }
  return bytes(n, c);
}

std::string Group::partText(const Part& p, const Context& c, int depth) const {
  if (p.field == 0) return p.text;
  const Field& f = field(p.field);
  std::string s;
  // A format sets the width by itself, so start and length are not applied. Without a value the
  // part is as many blanks as the format is long.
  if (!p.format.empty() && f.numeric) {
    auto v = number(p.field, c);
    return v ? FMTNUM(*v, p.format) : std::string(p.format.size(), ' ');
  }
  s = textAt(p.field, c, f.size, depth);
  // With start 3 and length 4, "ABCDE" gives "CDE ": cut from index 2, then padded. A start past
  // the end gives blanks alone.
  const size_t from = static_cast<size_t>(p.start - 1);
  s = from < s.size() ? s.substr(from, static_cast<size_t>(p.length)) : std::string();
  s.resize(static_cast<size_t>(p.length), ' ');
  return s;
}

std::string Group::horizontal(const Combined& cf, const Context& c, int depth) const {
  std::string out;
  bool lastBlank = false;  // the last field part was blank
  for (const Part& p : cf.parts) {
    if (p.field == 0) {
      // A cut text goes when the field part before it was blank, so a separator vanishes with its
      // value: a cut city, a cut ", " and a state give "Leeds, UK", but only "UK" when the city is
      // blank. Texts leave lastBlank as it is.
      if (!(p.cut && lastBlank)) out += p.text;
      continue;
    }
    std::string s = partText(p, c, depth);
    lastBlank = rtrim(s).empty();
    out += p.cut ? rtrim(s) : s;
  }
  return out;
}

std::vector<std::string> Group::lines(int n, const Context& c) const {
  const Field& f = field(n);
  std::vector<std::string> out;
  if (f.kind != 'C' || f.combined == 0) return out;
  bool lastBlank = false;
  for (const Part& p : combined_[static_cast<size_t>(f.combined - 1)].parts) {
    if (p.field == 0) {
      if (!(p.cut && lastBlank)) out.push_back(PADR(p.text, p.length));
      continue;
    }
    std::string s = partText(p, c, 1);
    lastBlank = rtrim(s).empty();
    // A blank field with cut set gives no line, so those below move up; without cut it stays as a
    // blank line.
    if (!(p.cut && lastBlank)) out.push_back(s);
  }
  return out;
}

}  // namespace orv::print
