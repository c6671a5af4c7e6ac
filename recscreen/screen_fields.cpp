/*
 * Builds the list of fields a record screen shows, with their labels, number masks and plural
 * record names. screenFields asks the dictionary first and turns to the layout when that yields
 * nothing. It then joins the result to the layout by offset, since the layout's name is what ties
 * a field to the checker's references. Both ways end in the same ScreenField, so a caller need not
 * know which one supplied it.
 */
#include "recscreen/screen_fields.h"

#include <algorithm>
#include <cstring>

#include "base/bytes.h"
#include "base/text.h"
#include "editor-shared/dictionary.h"

namespace orv {
namespace {

std::string labelOf(std::string_view layoutName) {
  std::string s = upper(layoutName);
  std::replace(s.begin(), s.end(), '_', ' ');
  return s;
}

ScreenField::Kind kindOf(const LayoutField& f) {
  if (f.type == "float32" || f.type == "float64") return ScreenField::Kind::Real;
  if (f.type == "int16" || f.type == "int32" || f.type == "uint8") return ScreenField::Kind::Integer;
  return ScreenField::Kind::Text;
}

// The dictionary's fields of file, by offset; empty when FILE.DDF does not name it.
std::vector<ScreenField> dictionaryFields(std::string_view file) {
  std::vector<ScreenField> out;
  RecordFile files("FILE.DDF"), fields("FIELD.DDF");
  if (files.status() != Status::Ok || fields.status() != Status::Ok) return out;
  std::string key, rec;
  // Stays -1 when no entry matches; the loop reads on after a match, so the last one counts.
  int id = -1;
  for (Status st = files.read(Op::GetFirst, 0, key, rec); st == Status::Ok;
       st = files.read(Op::GetNext, 0, key, rec))
    if (upper(rtrim(getText(rec, kDdfFileLocation))) == upper(file)) id = getI16(rec, kDdfFileId);
  if (id < 0) return out;
  // Path 1 is entered at the first field with this file id, and the loop ends at the first record
  // with another id.
  key = mki(id);
  for (Status st = fields.read(Op::GetEqual, 1, key, rec); st == Status::Ok && getI16(rec, kDdfFieldFile) == id;
       st = fields.read(Op::GetNext, 1, key, rec)) {
    ScreenField f;
    f.label = rtrim(getText(rec, kDdfFieldName));
    f.offset = getI16(rec, kDdfFieldOffset), f.size = getI16(rec, kDdfFieldSize);
    const int type = static_cast<unsigned char>(rec[kDdfFieldType]);
    f.kind = type == 1 ? ScreenField::Kind::Integer
                       : type == 9 || type == 8 ? ScreenField::Kind::Real : ScreenField::Kind::Text;
    f.decimals = static_cast<unsigned char>(rec[29]);
    out.push_back(f);
  }
  std::sort(out.begin(), out.end(),
            [](const ScreenField& a, const ScreenField& b) { return a.offset < b.offset; });
  return out;
}

}  // namespace

std::string recordsName(const Checker& checker, std::string_view file) {
  const Layout* l = checker.layout(file);
  if (!l || l->record.empty()) return std::string(file);
  std::string r = l->record;
  if (r.ends_with("person")) return r.substr(0, r.size() - 6) + "people";
  // A y after a consonant becomes ies, category giving categories, while day gives days. The size
  // check keeps r[size - 2] inside the string.
  if (r.ends_with("y") && r.size() > 1 && !std::strchr("aeiou", r[r.size() - 2]))
    return r.substr(0, r.size() - 1) + "ies";
  return r + "s";
}

std::vector<ScreenField> screenFields(Checker& checker, std::string_view file) {
  const Layout* layout = checker.layout(file);
  std::vector<ScreenField> out = dictionaryFields(file);
  if (out.empty() && layout)
    for (const LayoutField& lf : layout->fields) {
      ScreenField f;
      f.label = labelOf(lf.name), f.offset = lf.offset, f.size = lf.size, f.kind = kindOf(lf);
      f.decimals = f.kind == ScreenField::Kind::Real ? 2 : 0;
      out.push_back(f);
    }
  for (ScreenField& f : out) {
    if (!layout) break;
    // A field with no layout field at its offset keeps an empty name and so gets no reference
    // below.
    if (const LayoutField* lf = fieldAt(*layout, f.offset)) f.name = lf->name;
    for (const Reference& r : checker.rules().references)
      if (r.file == file && !f.name.empty() && r.fields.back() == f.name) {
        // This points at the checker's own entry, so the fields can be used only while those
        // references stay in place. When several references end in this field, the last one wins.
        f.ref = &r;
        f.refRecords = recordsName(checker, r.target);
      }
  }
  return out;
}

// The digits come from kind and size, and the mask grows from the right with a comma between
// groups of three: a 2-byte integer without decimals gets -##,### and an 8-byte real with two
// decimals gets -###,###,###.##.
std::string maskOf(const ScreenField& f) {
  const int digits = f.kind == ScreenField::Kind::Integer ? (f.size >= 4 ? 9 : 5)
                                                            : (f.size >= 8 ? 9 : 6);
  std::string ints;
  for (int i = 0; i < digits; ++i) {
    if (i && i % 3 == 0) ints.insert(ints.begin(), ',');
    ints.insert(ints.begin(), '#');
  }
  std::string m = "-" + ints;
  if (f.decimals > 0) m += "." + std::string(static_cast<size_t>(f.decimals), '#');
  return m;
}

int fieldIndex(const std::vector<ScreenField>& fields, std::string_view name) {
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace orv
