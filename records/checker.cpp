/*
 * Checks records against layouts and rules: fields by themselves, and references by building the
 * target's key from the record's fields and looking it up. The constructor resolves file and field
 * names to pointers once and throws RecError where a rule does not fit the layouts. A single
 * record is checked with lookups in the target files, a whole installation against key sets held
 * in memory; both start from checkFields and build keys with refKey. The opposite question, which
 * records point at a given one, is answered by scanning the referring files. Record files are
 * opened on first use and shared by these methods.
 */
#include "records/checker.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "base/bytes.h"
#include "runtime/install.h"

namespace orv {
namespace {

// The view is given its length because the set contains a NUL, at which a plain literal would end.
// An empty string counts as blank.
bool allBlank(std::string_view s) {
  return s.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos;
}

// Gives exactly f.size bytes even when the record ends early: for offset 10 and size 6, a 12-byte
// record gives its last 2 bytes and 4 blanks. Keys built from these pieces therefore keep their
// positions.
std::string bytesOf(const LayoutField& f, std::string_view rec) {
  const auto off = static_cast<size_t>(f.offset), size = static_cast<size_t>(f.size);
  std::string b = off < rec.size() ? std::string(rec.substr(off, size)) : std::string();
  b.resize(size, ' ');
  return b;
}

// A type that is neither text nor bytes is taken as a number, and numberOf reads one it does not
// name as a float64.
bool numeric(const LayoutField& f) {
  return f.type != "text" && f.type != "bytes";
}

double numberOf(const LayoutField& f, std::string_view rec) {
  const auto off = static_cast<size_t>(f.offset);
  if (f.type == "int16") return getI16(rec, off);
  if (f.type == "int32") return getI32(rec, off);
  if (f.type == "uint8") return off < rec.size() ? static_cast<unsigned char>(rec[off]) : 0;
  if (f.type == "float32") return getF32(rec, off);
  return getF64(rec, off);
}

// A decimal number written as text: blanks around, a sign, digits with at most one point.
std::optional<double> textNumber(std::string_view t) {
  const size_t b = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
  if (b == std::string_view::npos) return std::nullopt;
  std::string_view s = t.substr(b, e - b + 1);
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0, digits = 0, points = 0;
  for (size_t k = i; k < s.size(); ++k) {
    if (s[k] == '.')
      ++points;
    else if (s[k] >= '0' && s[k] <= '9')
      ++digits;
    else
      return std::nullopt;
  }
  // The characters are checked first because strtod alone would also take exponents, hexadecimal
  // and "inf". " -12.50 " has 4 digits and one point and gives -12.5; "1e5" and "+." give nothing.
  if (digits == 0 || points > 1) return std::nullopt;
  return std::strtod(std::string(s).c_str(), nullptr);
}

// The stream's default format drops trailing zeros and keeps six significant digits, so 2.50 is
// shown as 2.5.
std::string numberText(double v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

// Meant for a rule with at least one bound: min 1 and max 99 give " (1 to 99)".
std::string rangeText(const FieldRule& r) {
  if (r.min && r.max) return " (" + numberText(*r.min) + " to " + numberText(*r.max) + ")";
  if (r.min) return " (at least " + numberText(*r.min) + ")";
  return " (at most " + numberText(r.max.value_or(0)) + ")";
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
  return s;
}

}  // namespace

// Matches only a field that starts at offset; a key segment starting inside a field gets nullptr,
// which callers must allow for.
const LayoutField* fieldAt(const Layout& layout, int offset) {
  for (const LayoutField& f : layout.fields)
    if (f.offset == offset) return &f;
  return nullptr;
}

const LayoutField* fieldNamed(const Layout& layout, std::string_view name) {
  for (const LayoutField& f : layout.fields)
    if (f.name == name) return &f;
  return nullptr;
}

std::string fieldText(const LayoutField& f, std::string_view rec) {
  if (!numeric(f)) return rtrim(bytesOf(f, rec));
  return numberText(numberOf(f, rec));
}

bool isDate(std::string_view t, bool ymd) {
  if (t.size() != 6 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  auto two = [&](size_t at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); };
  // The order is YYMMDD with ymd set, else MMDDYY: "240229" and "022924" are the same day.
  const int yy = ymd ? two(0) : two(4), mm = ymd ? two(2) : two(0), dd = ymd ? two(4) : two(2);
  if (mm < 1 || mm > 12 || dd < 1) return false;
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Only the two-digit year is known, so year 00 counts as a leap year. "022924" passes as 24 % 4
  // is 0, while "022923" does not. February's 29 in the table is never decisive for day 29, which
  // is settled here.
  if (mm == 2 && dd == 29) return yy % 4 == 0;
  return dd <= kDays[mm - 1];
}

Checker::Checker(std::vector<Layout> layouts, Rules rules)
    : layouts_(std::move(layouts)), rules_(std::move(rules)) {
  // The references and rules resolved below keep pointers into layouts_ and rules_, so neither may
  // change after construction.
  auto need = [this](const std::string& file, const std::string& what) -> const Layout& {
    const Layout* l = layout(file);
    if (!l) throw RecError(what + ": no layout for the file " + file);
    return *l;
  };
  for (const Reference& r : rules_.references) {
    const std::string what = "reference of " + r.file + " to " + r.target;
    Ref ref{&r, &need(r.file, what), &need(r.target, what), {}, 0};
    for (const std::string& name : r.fields) {
      const LayoutField* f = fieldNamed(*ref.source, name);
      if (!f) throw RecError(what + ": " + r.file + " has no field " + name);
      ref.fields.push_back(f);
    }
    if (r.key >= static_cast<int>(ref.target->keys.size()))
      throw RecError(what + ": " + r.target + " has no key " + std::to_string(r.key));
    // The length of the whole target key, to which refKey brings the joined fields.
    ref.keyLength = keyLength(parseKeyDef(ref.target->keys[static_cast<size_t>(r.key)]));
    refs_.push_back(std::move(ref));
  }
  for (const FieldRule& r : rules_.fields) {
    const std::string what = "rule of " + r.file + " " + r.field;
    const LayoutField* f = fieldNamed(need(r.file, what), r.field);
    if (!f) throw RecError(what + ": " + r.file + " has no field " + r.field);
    fieldRules_.push_back({&r, f});
  }
  // Gathers by file what checkFields tests without a declared rule: the string fields that start a
  // segment of key 0 must not be blank, and float fields must be finite.
  for (const Layout& l : layouts_) {
    FileChecks& fc = checks_[l.file];
    if (!l.keys.empty())
      for (const RecSeg& seg : parseKeyDef(l.keys[0]).segs)
        if (const LayoutField* f = fieldAt(l, seg.offset); f && seg.type == SegType::String)
          fc.keyFields.push_back(f);
    for (const LayoutField& f : l.fields)
      if (f.type == "float32" || f.type == "float64") fc.floats.push_back(&f);
  }
  // Every file named here already has a layout, as need has thrown otherwise.
  for (const Rule& r : fieldRules_) checks_[r.decl->file].rules.push_back(r);
}

Checker Checker::ofInstallation(const std::string& dir) {
  std::vector<std::filesystem::path> paths;
  std::error_code ec;
  // With ec given, a directory that cannot be opened yields an empty loop instead of an exception,
  // so the error is tested after it.
  for (const auto& e : std::filesystem::directory_iterator(dir + "/layouts", ec))
    if (e.path().extension() == ".json") paths.push_back(e.path());
  if (ec) throw RecError("cannot read " + dir + "/layouts: " + ec.message());
  // Directory order is unspecified; sorting fixes the order of the layouts, and with it the order
  // of checkAll's report.
  std::sort(paths.begin(), paths.end());
  std::vector<Layout> layouts;
  for (const auto& p : paths) layouts.push_back(readLayout(p.string()));
  return Checker(std::move(layouts), readRules(dir));
}

Checker Checker::ofThisInstallation() {
  return ofInstallation(install().dir);
}

const Layout* Checker::layout(std::string_view file) const {
  for (const Layout& l : layouts_)
    if (l.file == file) return &l;
  return nullptr;
}

// Gives nullptr for a file without a layout, for which checkFields then reports nothing.
const Checker::FileChecks* Checker::checksOf(std::string_view file) const {
  auto it = checks_.find(file);
  return it == checks_.end() ? nullptr : &it->second;
}

std::vector<Problem> Checker::checkFields(std::string_view file, std::string_view rec) const {
  std::vector<Problem> out;
  const FileChecks* fc = checksOf(file);
  if (!fc) return out;
  for (const LayoutField* f : fc->keyFields)
    if (allBlank(bytesOf(*f, rec))) out.push_back({f->name, "is empty"});
  for (const LayoutField* f : fc->floats)
    if (!std::isfinite(numberOf(*f, rec))) out.push_back({f->name, "is not a number"});
  for (const Rule& r : fc->rules) {
    const FieldRule& d = *r.decl;
    const LayoutField& f = *r.field;
    const std::string text = bytesOf(f, rec);
    // A blank text field is settled here for every kind but OneOf, so that it is not also reported
    // as a bad date or number. OneOf goes on to its list, which may itself admit a blank.
    if (!numeric(f) && allBlank(text)) {
      if (!d.blank && d.kind != FieldRule::Kind::OneOf) out.push_back({f.name, "is empty"});
      if (d.kind != FieldRule::Kind::OneOf) continue;
    }
    using K = FieldRule::Kind;
    std::optional<double> value;
    switch (d.kind) {
      case K::Date:
      case K::Ymd:
        if (!isDate(text, d.kind == K::Ymd))
          out.push_back({f.name, std::string("is not a date (") +
                                     (d.kind == K::Ymd ? "YYMMDD" : "MMDDYY") + ")"});
        break;
      case K::OneOf:
        // The padding is trimmed before the comparison, and a field trimmed to nothing is looked
        // up as a single blank. A rule thus allows an empty field by listing " ".
        if (std::find(d.values.begin(), d.values.end(), rtrim(text).empty() ? " " : rtrim(text)) ==
            d.values.end())
          out.push_back({f.name, "is not one of " + joined(d.values)});
        break;
      case K::Number:
        value = textNumber(text);
        if (!value) out.push_back({f.name, "is not a number"});
        break;
      case K::Range:
        // A numeric field is read in its binary form; a text field must spell the number out.
        value = numeric(f) ? std::optional<double>(numberOf(f, rec)) : textNumber(text);
        if (!value) out.push_back({f.name, "is not a number"});
        break;
    }
    // Only Number and Range set value, so notZero, min and max have no effect on the other kinds.
    // With min 1 and max 99, 120 is out of range. A NaN in a float field passes all these
    // comparisons, but the finiteness test above has reported it.
    if (!value) continue;
    if (d.notZero && *value == 0) out.push_back({f.name, "must not be zero"});
    if ((d.min && *value < *d.min) || (d.max && *value > *d.max))
      out.push_back({f.name, "is out of range" + rangeText(d)});
  }
  return out;
}

// Joins the fields at full width, blanks included, then pads or cuts to the key's length: fields
// of 3 and 5 bytes for a key of 10 end in 2 blanks. The result must match the target's key byte
// for byte.
std::string Checker::refKey(const Ref& r, std::string_view rec) const {
  std::string k;
  for (const LayoutField* f : r.fields) k += bytesOf(*f, rec);
  k.resize(static_cast<size_t>(r.keyLength), ' ');
  return k;
}

// A reference with a field found empty is not looked for: the empty field is said once.
bool Checker::anyEmpty(const Ref& r, const std::vector<Problem>& found) {
  // Recognizes the problem by its exact wording, so "is empty" must stay the same here, in
  // checkFields and in notFound.
  return std::any_of(found.begin(), found.end(), [&](const Problem& p) {
    return p.what == "is empty" &&
           std::any_of(r.fields.begin(), r.fields.end(),
                       [&](const LayoutField* f) { return f->name == p.field; });
  });
}

// Only a key blank in all its fields means no reference; a partly filled one is looked up even
// when the reference is optional.
bool Checker::refersToNothing(const Ref& r, std::string_view key) const {
  return r.decl->optional && allBlank(key);
}

std::string Checker::shown(const Ref& r, std::string_view rec) const {
  std::string s;
  for (const LayoutField* f : r.fields) s += (s.empty() ? "" : "/") + fieldText(*f, rec);
  return s;
}

Problem Checker::notFound(const Ref& r, std::string_view key, std::string_view rec) const {
  // A reference of several fields is reported under its last one, while the message shows them
  // all, joined by "/".
  const std::string field = r.fields.back()->name;
  if (allBlank(key)) return {field, "is empty"};
  return {field, "no " + r.target->record + " " + shown(r, rec) + " on file"};
}

RecordFile& Checker::file(const std::string& name) {
  // The RecordFile is kept whatever its status, so a file that failed to open is not tried again
  // by this Checker. Callers look at status() themselves.
  auto it = files_.find(name);
  if (it == files_.end()) it = files_.emplace(name, std::make_unique<RecordFile>(name)).first;
  return *it->second;
}

std::vector<Problem> Checker::check(std::string_view file_, std::string_view rec) {
  std::vector<Problem> out = checkFields(file_, rec);
  for (const Ref& r : refs_) {
    if (r.decl->file != file_) continue;
    const std::string key = refKey(r, rec);
    if (refersToNothing(r, key)) continue;
    const std::string field = r.fields.back()->name;
    if (anyEmpty(r, out)) continue;
    // The NULs keep file name, key number and key value apart, so that key 1 with value "23" and
    // key 12 with value "3" stay different entries.
    const std::string memo = r.decl->target + '\0' + std::to_string(r.decl->key) + '\0' + key;
    bool onFile = false;
    if (auto m = found_.find(memo); remember_ && m != found_.end()) {
      onFile = m->second;
    } else {
      RecordFile& t = file(r.decl->target);
      if (t.status() != Status::Ok) {
        out.push_back({field, r.decl->target + " cannot be opened (status " +
                                  std::to_string(statusNumber(t.status())) + ")"});
        // A failed opening is not remembered as a lookup result, so each record with this
        // reference reports it.
        continue;
      }
      std::string found;
      onFile = t.find(r.decl->key, key, found) == Status::Ok;
      if (remember_) found_[memo] = onFile;
    }
    if (!onFile) out.push_back(notFound(r, key, rec));
  }
  return out;
}

void Checker::rememberLookups(bool on) {
  remember_ = on;
  // Cleared when switched either way, so answers from an earlier period, which writes may have
  // outdated, are never used again.
  found_.clear();
}

size_t Checker::countReferrers(const Ref& r, const std::string& value) {
  RecordFile& src = file(r.decl->file);
  if (src.status() != Status::Ok) return 0;
  // A key of the referring file that starts with the referring fields is read from the value
  // on; any other reference is looked for record by record.
  int seekKey = -1;
  for (size_t k = 0; k < src.def().keys.size() && seekKey < 0; ++k) {
    // The key qualifies when its first segments are the referring fields in the same order,
    // position and size, all ascending strings. Fields of 3 and 5 bytes need segments of 3 and 5
    // at the same offsets.
    const auto& segs = src.def().keys[k].segs;
    bool leads = segs.size() >= r.fields.size();
    int len = 0;
    for (size_t i = 0; leads && i < r.fields.size(); ++i) {
      leads = segs[i].offset == r.fields[i]->offset && segs[i].length == r.fields[i]->size &&
              segs[i].type == SegType::String && !segs[i].desc;
      len += segs[i].length;
    }
    // The segments after them must be ascending strings too, since the search value below fills
    // them with zeros, which sort lowest only there.
    for (size_t i = r.fields.size(); leads && i < segs.size(); ++i)
      leads = segs[i].type == SegType::String && !segs[i].desc;
    // Equal lengths mean that refKey neither pads nor cuts, so the key's leading bytes are the
    // very value sought.
    if (leads && len == r.keyLength) seekKey = static_cast<int>(k);
  }
  size_t n = 0;
  std::string key, rec;
  if (seekKey >= 0) {
    // Filled with zeros to 255 bytes, the value sorts at or before every key that starts with it,
    // so the read lands on the first such record. The value must not be longer than 255 bytes, or
    // the subtraction would wrap.
    key = value + std::string(255 - value.size(), '\0');
    for (Status st = src.read(Op::GetGreaterOrEqual, seekKey, key, rec); st == Status::Ok;
         st = src.read(Op::GetNext, seekKey, key, rec)) {
      // Records with equal leading fields stand together in this key's order, so the first
      // different one ends the count.
      if (refKey(r, rec) != value) break;
      ++n;
    }
    return n;
  }
  for (Status st = src.read(Op::GetFirst, 0, key, rec); st == Status::Ok;
       st = src.read(Op::GetNext, 0, key, rec))
    n += refKey(r, rec) == value;
  return n;
}

std::vector<Checker::Referrers> Checker::referrers(std::string_view file_, std::string_view rec) {
  std::vector<Referrers> out;
  for (const Ref& r : refs_) {
    if (r.decl->target != file_) continue;
    std::string value;
    for (const RecSeg& s : parseKeyDef(r.target->keys[static_cast<size_t>(r.decl->key)]).segs) {
      // The start is limited to the record's length because substr throws beyond it. Each part is
      // then padded to its segment, which gives the same form as refKey builds on the referring
      // side.
      std::string part(rec.substr(std::min(rec.size(), static_cast<size_t>(s.offset)),
                                  static_cast<size_t>(s.length)));
      part.resize(static_cast<size_t>(s.length), ' ');
      value += part;
    }
    if (size_t n = countReferrers(r, value)) out.push_back({r.decl, n});
  }
  return out;
}

std::string Checker::keyText(std::string_view file_, std::string_view rec) const {
  const Layout* l = layout(file_);
  if (!l || l->keys.empty()) return "";
  std::string s;
  for (const RecSeg& seg : parseKeyDef(l->keys[0]).segs) {
    // A segment that no field starts at is shown as its raw bytes, right-trimmed.
    const LayoutField* f = fieldAt(*l, seg.offset);
    s += (s.empty() ? "" : "/") + (f ? fieldText(*f, rec) : rtrim(rec.substr(
                                                               std::min(rec.size(), size_t(seg.offset)),
                                                               size_t(seg.length))));
  }
  return s;
}

size_t Checker::failing(std::string_view name) {
  RecordFile& f = file(std::string(name));
  // Nothing is written meanwhile: a reference looked up once serves the records after it.
  const bool remembered = remember_;
  rememberLookups(true);
  size_t n = 0;
  std::string key, rec;
  for (Status st = f.read(Op::GetFirst, 0, key, rec); st == Status::Ok;
       st = f.read(Op::GetNext, 0, key, rec))
    n += check(name, rec).empty() ? 0 : 1;
  // Puts the caller's setting back and also drops the answers gathered during this scan.
  rememberLookups(remembered);
  return n;
}

size_t Checker::checkAll(std::ostream& out) {
  // The keys of every file referred to, read once.
  std::map<std::string, std::unordered_set<std::string>> keys;
  size_t problems = 0;
  // Each line printed counts as one problem, including those for files that cannot be opened or
  // read.
  auto say = [&](const std::string& line) {
    out << line << '\n';
    ++problems;
  };
  for (const Ref& r : refs_) {
    const std::string id = r.decl->target + '\0' + std::to_string(r.decl->key);
    // References to the same key of the same file share one set, so that key is read through once.
    if (keys.count(id)) continue;
    auto& set = keys[id];
    RecordFile& t = file(r.decl->target);
    std::string key, rec;
    for (Status st = t.read(Op::GetFirst, r.decl->key, key, rec); st == Status::Ok;
         st = t.read(Op::GetNext, r.decl->key, key, rec))
      set.insert(t.keyOf(rec, r.decl->key));
  }
  for (const Layout& l : layouts_) {
    RecordFile& f = file(l.file);
    if (f.status() != Status::Ok) {
      say(l.file + ": cannot be opened (status " + std::to_string(statusNumber(f.status())) + ")");
      continue;
    }
    std::string key, rec;
    Status st = f.read(Op::GetFirst, 0, key, rec);
    for (; st == Status::Ok; st = f.read(Op::GetNext, 0, key, rec)) {
      const std::string head = l.file + " " + keyText(l.file, rec) + ": ";
      std::vector<Problem> ps = checkFields(l.file, rec);
      for (const Ref& r : refs_) {
        if (r.decl->file != l.file) continue;
        const std::string k = refKey(r, rec);
        // The test is made in memory: one pass over each target replaces a lookup for every
        // referring record.
        if (refersToNothing(r, k) || keys[r.decl->target + '\0' + std::to_string(r.decl->key)].count(k))
          continue;
        if (!anyEmpty(r, ps)) ps.push_back(notFound(r, k, rec));
      }
      for (const Problem& p : ps) say(head + p.field + ": " + p.what);
    }
    // st is declared outside the loop to tell here how the reading ended. The two statuses named
    // count as a normal end; any other means that the records after it were not checked.
    if (st != Status::EndOfFile && st != Status::InvalidPositioning)
      say(l.file + ": cannot be read (status " + std::to_string(statusNumber(st)) + ")");
  }
  return problems;
}

}  // namespace orv
