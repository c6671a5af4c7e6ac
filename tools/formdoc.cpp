/*
 * Turns form pages into a TOML document and reads such a document back into pages. FORMTEXT writes
 * each page's geometry, windows and groups in turn; FORMREADDOC parses the text and gives each
 * page table to a PageReader. The reader and its helpers share one Checker, which gathers problems
 * with their lines, so reading goes on past a wrong value and only a TOML syntax error ends it
 * early. Within a page the order matters: files build the field lists, own fields join them and
 * are moved into place, and only then are window elements turned into field numbers. Names and
 * texts are CP437 bytes in the pages and UTF-8 in the document.
 */
#include "tools/formdoc.h"

#include <toml++/toml.h>
#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "base/bytes.h"
#include "base/cp437.h"
#include "base/pad.h"
#include "forms/combined.h"
#include "forms/element.h"
#include "forms/formula.h"
#include "forms/formula_def.h"
#include "forms/join.h"
#include "forms/page.h"

namespace orv {
namespace {

// The index is the window number, from 1. The empty first entry fills place 0, and slot() starts
// its search at 1, so an empty name is never accepted as a window or group.
constexpr std::string_view kWinNames[] = {"", "header", "items", "footer"};
constexpr std::string_view kGroupNames[] = {"", "header-footer", "items"};
// The index is the tens digit of a print code, as the index of kPitches is its units digit, so the
// order of both lists is part of the stored format.
constexpr std::string_view kAttributes[] = {"NORMAL", "BOLD", "UNDERLINE", "ITALIC"};
constexpr std::string_view kPitches[] = {"PICA", "ELITE", "COMPRESSED", "WIDE"};
// The pages an element prints on, by its PrintOn value.
constexpr std::string_view kPrintOn[] = {"every", "continuation", "last", "continuation-next"};
// A code is two characters, with a blank after a single letter, because it is compared whole with
// an element's type and with two characters of a field's descriptor.
struct TypeName {
  std::string_view code, name;
};
constexpr TypeName kTypes[] = {
    {"X ", "field"}, {"S ", "system"}, {"F ", "formula"}, {"CV", "vertical"}, {"CH", "horizontal"}};

// ---- writing ------------------------------------------------------------------------------

// CP437 bytes as a TOML basic string of their Unicode glyphs.
std::string q(std::string_view bytes) {
  std::string out = "\"";
  for (char c : toUtf8(bytes)) {
    // Looking at single bytes is enough, as the bytes of a multi-byte UTF-8 character are all
    // above 127 and can't be mistaken for a quote or a backslash.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A known name of a digit, else the digit as a number.
template <size_t N>
std::string named(const std::string_view (&names)[N], int v) {
  // A value without a name is kept as a number instead of being lost; Checker::choice takes either
  // form when the document is read.
  return v >= 0 && v < static_cast<int>(N) ? q(names[v]) : std::to_string(v);
}

std::string typeText(std::string_view code) {
  for (const TypeName& t : kTypes)
    if (t.code == code) return q(t.name);
  // A code outside the table is written as it stands, so it shows in the document; readElem knows
  // only the names of the table.
  return q(code);
}

// The print code's attribute and pitch, separated by sep.
std::string printFields(int code, std::string_view sep) {
  // Code 12, for example, gives 12 / 10 = 1 and 12 % 10 = 2, so BOLD and COMPRESSED.
  // PageReader::printCode puts the two digits together again.
  return "attribute = " + named(kAttributes, code / 10) + std::string(sep) +
         "pitch = " + named(kPitches, code % 10);
}

void writeWindow(std::string& o, const StoredPage& p, int w) {
  o += "\n[[page.window]]\nwindow = " + q(kWinNames[w]) + "\n" + printFields(p.printCode[w], "\n") +
       "\ntag = " + q(p.tag[w]) + "\n";
  int last = 0;
  for (int L = 1; L <= p.geometry.windowLines(w); ++L)
    if (!rtrim(p.text(w, L)).empty()) last = L;
  o += last == 0 ? "text = []\n" : "text = [\n";
  for (int L = 1; L <= last; ++L) o += "  " + q(rtrim(p.text(w, L))) + ",\n";
  if (last > 0) o += "]\n";
  // No more than the reader accepts, which reports a window with more than kMaxElem elements.
  const size_t count = std::min<size_t>(p.elements[w].size(), kMaxElem);
  o += count == 0 ? "elements = []\n" : "elements = [\n";
  for (size_t n = 0; n < count; ++n) {
    const Elem e = parseElem(p.elements[w][n]);
    // The element's field number is left out, since it depends on the order of the group's list;
    // readElem finds it again by name and type. The pages key is written only when it differs from
    // the reader's default, every page.
    o += "  { line = " + std::to_string(e.line) + ", column = " + std::to_string(e.col) +
         ", name = " + q(e.name) + ", type = " + typeText(e.type) +
         ", length = " + std::to_string(e.printLen) + ", " + printFields(e.printCode, ", ") +
         ", tag = " + q(e.tag) + ", format = " + q(e.format) +
         (e.pages == kEveryPage ? "" : ", pages = " + named(kPrintOn, e.pages)) + " },\n";
  }
  if (count > 0) o += "]\n";
}

// For each file of a group, the own entry its fields follow in the list ("" for none): the
// last combined field or formula made before the file was joined.
std::vector<std::string> ownBeforeFiles(const FieldList& list, int files) {
  // Files are numbered from 1. Place 0 stays empty and stands for what comes before the first
  // file, so writeGroup can compare file 1 with it as with any other file.
  std::vector<std::string> after(static_cast<size_t>(std::max(files, 0)) + 1);
  std::vector<bool> seen(after.size());
  std::string last;
  for (const FieldEntry& f : list) {
    // Own entries move the marker on, and the first field met of each file fixes that file's
    // place. With the fields of file 1, own entry T, the fields of file 2 and own entry U, file 1
    // gets "" and file 2 gets "T"; U follows all files and is named for none.
    if (storedField(f.desc)) {
      last = f.name;
    } else if (const FieldDesc d = parseDesc(f.desc); d.kind == 'X' && d.file >= 1 &&
                                                      d.file < static_cast<int>(after.size()) &&
                                                      !seen[static_cast<size_t>(d.file)]) {
      // Only the first field of a file counts; a later one must not replace the place with an own
      // entry that stands further down.
      seen[static_cast<size_t>(d.file)] = true;
      after[static_cast<size_t>(d.file)] = last;
    }
  }
  // A file without fields in the list follows what the one before it follows.
  for (size_t f = 1; f < after.size(); ++f)
    if (!seen[f]) after[f] = after[f - 1];
  return after;
}

// Writes what the group's lists were built from, not the lists: the fields of the files are left
// out and come from the dictionary again when the document is read.
void writeGroup(std::string& o, const FormPage& page, int g) {
  const StoredPage& p = page.stored;
  const int files = std::min(p.fileCount[g], kMaxFiles);
  o += "\n[[page.group]]\ngroup = " + q(kGroupNames[g]) + "\n";
  o += files <= 0 ? "files = []\n" : "files = [\n";
  const std::vector<std::string> after = ownBeforeFiles(page.fields[g], files);
  for (int f = 1; f <= files; ++f) {
    o += "  { file = " + q(rtrim(p.files(g, f)));
    // Only a mark that starts with J holds a join definition; other files get no join keys, and
    // their absence is how readFiles tells a file that isn't joined.
    if (const std::string& mark = p.joins(g, f); mark.starts_with('J')) {
      const JoinDef j = parseJoin(mark);
      o += ", join_key = " + std::to_string(j.key) + ", join_field = " + q(j.field) +
           ", join_index = " + q(j.index);
    }
    // Said where it changes: a file follows what the file before it follows.
    if (after[static_cast<size_t>(f)] != after[static_cast<size_t>(f - 1)])
      o += ", after = " + q(after[static_cast<size_t>(f)]);
    o += " },\n";
  }
  if (files > 0) o += "]\n";
  // Combined fields and formulas are written in separate lists below, which loses their order
  // among each other. This list of names keeps it, and readOwnFields restores it.
  std::string fields;
  for (const FieldEntry& f : page.fields[g])
    if (storedField(f.desc)) fields += (fields.empty() ? "" : ", ") + q(f.name);
  o += "fields = [" + fields + "]\n";
  const int formulas = usedNames(p.formulas, g);
  o += formulas == 0 ? "formulas = []\n" : "formulas = [\n";
  for (int n = 1; n <= formulas; ++n) {
    // Row g of the table holds the names and row g + 2 the definitions, so the items group, 2, has
    // its names in row 2 and its definitions in row 4.
    const FormulaDef d = FORMREAD(p.formulas(g + 2, n));
    o += "  { name = " + q(p.formulas(g, n)) + ", expression = " + q(d.expression) +
         ", format = " + q(d.format) + " },\n";
  }
  if (formulas > 0) o += "]\n";
  // These come last in the group, because in TOML every key after a [[page.group.combined]] header
  // belongs to that table; files, fields or formulas written after it would no longer be the
  // group's.
  for (int n = 1; n <= usedNames(p.combined, g); ++n) {
    const std::string& def = p.combined(g + 2, n);
    // The first byte of a definition is its orientation. Without the unsigned cast a byte above
    // 127 would be written as a negative number, outside the 0..255 the reader takes.
    const int orient = def.empty() ? 0 : static_cast<unsigned char>(def[0]);
    o += "\n[[page.group.combined]]\nname = " + q(p.combined(g, n)) + "\norientation = " +
         (orient == kVertical     ? q("vertical")
          : orient == kHorizontal ? q("horizontal")
                                  : std::to_string(orient)) +
         "\nparts = [\n";
    for (const std::string& rec : cfParts(def)) {
      // An unused place has an empty record. Leaving it out closes the gap, as the reader numbers
      // parts by their order.
      if (rec.empty()) continue;
      const CfPart part = parsePart(rec);
      o += "  { source = " + q(part.source) + ", start = " + std::to_string(part.start) +
           ", length = " + std::to_string(part.printLen) + ", size = " + std::to_string(part.size) +
           ", cut = " +
           (part.cut == kCutYes  ? q("yes")
            : part.cut == kCutNo ? q("no")
                                 : std::to_string(part.cut)) +
           ", format = " + q(part.format) + " },\n";
    }
    o += "]\n";
  }
}

void writePage(std::string& o, const FormPage& page) {
  const StoredPage& p = page.stored;
  const PageGeometry& g = p.geometry;
  // The keys of the page itself, down to style, have to stand before the first window, since TOML
  // gives later keys to the table opened last.
  o += "\n[[page]]\npage = " + std::to_string(page.page) +
       "\nheader_lines = " + std::to_string(g.hdrLines) +
       "\nitem_lines = " + std::to_string(g.itemLines) +
       "\nfooter_lines = " + std::to_string(g.ftrLines) +
       "\npage_lines = " + std::to_string(g.pageLines) + "\ntab_stops = [";
  bool first = true;
  // The designer holds the ruler cut to the canvas.
  for (size_t c = 0; c < std::min<size_t>(p.ruler.size(), kMaxCol); ++c)
    if (p.ruler[c] == kTabStop) o += (first ? "" : ", ") + std::to_string(c + 1), first = false;
  o += "]\n";
  // The option is one byte: 1 for true, 2 for false, and any other byte as its number. An empty
  // option writes no key, and a missing key leaves the option empty on reading.
  const std::string& option = p.printOption;
  if (option == "\x01" || option == "\x02")
    o += std::string("page_break = ") + (option == "\x01" ? "true" : "false") + "\n";
  else if (!option.empty())
    o += "page_break = " + std::to_string(static_cast<unsigned char>(option[0])) + "\n";
  o += "style = " + q(p.style) + "\n";
  for (int w = 1; w <= kWindows; ++w) writeWindow(o, p, w);
  for (int grp = 1; grp <= kGroups; ++grp) writeGroup(o, page, grp);
}

// ---- reading ------------------------------------------------------------------------------

int lineOf(const toml::node& n) {
  return static_cast<int>(n.source().begin.line);
}

// The checks of one document: every problem with its line.
class Checker {
 public:
  // Keeps a reference, so the list of problems must outlive the checker; in FORMREADDOC it is part
  // of the document being returned.
  explicit Checker(std::vector<DocProblem>& problems) : problems_(problems) {}

  void problem(const toml::node& at, std::string text) {
    problems_.push_back({lineOf(at), std::move(text)});
  }
  void problem(int line, std::string text) { problems_.push_back({line, std::move(text)}); }
  // Comparing the count before and after a few checks tells whether they found anything; readElem
  // relies on this.
  size_t count() const { return problems_.size(); }

  // Reports keys of t outside known (a misspelt key would otherwise be ignored quietly).
  void keys(const toml::table& t, std::initializer_list<std::string_view> known) {
    // Looks at one level only. Each nested table needs its own call with its own list of keys, and
    // a new key has to be added to that list or it is reported as unknown.
    for (const auto& [k, v] : t)
      if (std::find(known.begin(), known.end(), k.str()) == known.end())
        problem(v, "unknown key \"" + std::string(k.str()) + "\"");
  }

  // A text as CP437 bytes, at most maxLen of them; def when the key is missing.
  std::string text(const toml::table& t, std::string_view key, size_t maxLen,
                   const std::string& def = "") {
    const toml::node* n = t.get(key);
    if (!n) return def;
    const auto v = n->value<std::string>();
    // A number or date isn't turned into text but reported, and the default is used so that
    // reading can go on.
    if (!n->is_string() || !v) {
      problem(*n, std::string(key) + " must be a text");
      return def;
    }
    return bytes(*n, *v, key, maxLen);
  }
  std::string bytes(const toml::node& at, const std::string& utf8, std::string_view what,
                    size_t maxLen) {
    // A character that CP437 lacks doesn't survive the way there and back, so comparing with the
    // original text finds it. The length is checked on the converted bytes, where é counts as one
    // and not as two.
    std::string b = cp437(utf8);
    if (toUtf8(b) != utf8)
      problem(at, std::string(what) + " has a character outside code page 437");
    if (b.size() > maxLen)
      problem(at, std::string(what) + " is longer than " + std::to_string(maxLen) + " characters");
    // Text with a problem is returned all the same, uncut; callers that depend on the limit have
    // to heed the reported problems.
    return b;
  }

  // An integer in lo..hi; def when the key is missing and not required.
  int num(const toml::table& t, std::string_view key, int lo, int hi, int def, bool required,
          const toml::node& owner) {
    const toml::node* n = t.get(key);
    if (!n) {
      // A missing key has no line of its own, so the problem is put at the table that should hold
      // it.
      if (required) problem(owner, "missing " + std::string(key));
      return def;
    }
    // The exact form refuses 3.0 and true, which a converting read could turn into integers.
    const auto v = n->value_exact<int64_t>();
    if (!v) {
      problem(*n, std::string(key) + " must be a whole number");
      return def;
    }
    // Compared as 64 bits before the cast: 4294967297 is refused here, while cast to a 32-bit int
    // first it would pass as 1.
    if (*v < lo || *v > hi) {
      problem(*n, std::string(key) + " " + std::to_string(*v) + " is outside " +
                      std::to_string(lo) + ".." + std::to_string(hi));
      return def;
    }
    return static_cast<int>(*v);
  }

  // A name from a list, or a number in lo..hi.
  template <size_t N>
  int choice(const toml::table& t, std::string_view key, const std::string_view (&names)[N], int lo,
             int hi, int def, const toml::node& owner) {
    const toml::node* n = t.get(key);
    if (!n) return def;
    // A name gives its index, so "ELITE" with kPitches is 1; the match is exact, capitals
    // included. Anything that isn't a text goes to num, which also reports values of a wrong type.
    if (const auto s = n->value_exact<std::string>()) {
      for (size_t i = 0; i < N; ++i)
        if (*s == names[i]) return static_cast<int>(i);
      problem(*n, "unknown " + std::string(key) + " \"" + *s + "\"");
      return def;
    }
    return num(t, key, lo, hi, def, false, owner);
  }

  // Null for a missing key and for a value that isn't a list, but not for an empty list, so a
  // caller can tell "fields = []" from no fields key at all.
  const toml::array* array(const toml::table& t, std::string_view key) {
    const toml::node* n = t.get(key);
    if (!n) return nullptr;
    if (!n->is_array()) problem(*n, std::string(key) + " must be a list");
    return n->as_array();
  }
  // The tables of a list; anything else in it is reported.
  std::vector<const toml::table*> tables(const toml::table& t, std::string_view key) {
    // The pointers lead into the parsed document and hold only as long as its root table does,
    // which FORMREADDOC keeps until all pages are read.
    std::vector<const toml::table*> out;
    if (const toml::array* a = array(t, key))
      for (const toml::node& n : *a) {
        if (const toml::table* e = n.as_table())
          out.push_back(e);
        else
          problem(n, "an entry of " + std::string(key) + " must be a table");
      }
    return out;
  }

 private:
  std::vector<DocProblem>& problems_;
};

// The number of the entry of a name in a field list, from 1 (the first entry of a name counts,
// as in the lists); 0 for none.
int fieldNumber(const FieldList& list, const std::string& name) {
  // Trailing blanks don't count on either side, so a padded name equals the same name unpadded.
  const std::string want = rtrim(name);
  for (size_t n = 0; n < list.size(); ++n)
    if (rtrim(list[n].name) == want) return static_cast<int>(n) + 1;
  return 0;
}

// Reads one page table. An object serves for a single page: read() moves the page and the lists
// out at its end, and the spans and join fields it gathers belong to that page.
class PageReader {
 public:
  PageReader(Checker& c, const toml::table& t, const DictLoad& load) : c_(c), t_(t), load_(load) {}

  FormPage read(int page) {
    PageGeometry& geo = P.geometry;
    // A wrong or missing value is reported and replaced by its default, so that the later checks
    // have a geometry to work with.
    geo.hdrLines = c_.num(t_, "header_lines", 0, kMaxLines, 6, true, t_);
    geo.itemLines = c_.num(t_, "item_lines", 0, kMaxLines, 1, true, t_);
    geo.ftrLines = c_.num(t_, "footer_lines", 0, kMaxLines, 6, true, t_);
    geo.pageLines = c_.num(t_, "page_lines", 1, kMaxLines, 66, true, t_);
    if (std::string why = geometryFault(geo); !why.empty()) c_.problem(t_, why);
    // The system fields take the first numbers of each list; the fields of the files and then the
    // own entries are added behind them.
    for (int g = 1; g <= kGroups; ++g) L[g] = systemFields(g);
    if (const toml::array* a = c_.array(t_, "tab_stops")) {
      std::string ruler = plainRuler();
      for (const toml::node& n : *a) {
        // Columns count from 1 in the document and from 0 in the ruler: a stop at column 9 marks
        // ruler[8].
        const auto col = n.value_exact<int64_t>();
        if (!col || *col < 1 || *col > kMaxCol)
          c_.problem(n, "a tab stop must be a column 1.." + std::to_string(kMaxCol));
        else
          ruler[static_cast<size_t>(*col - 1)] = kTabStop;
      }
      // A ruler without tab stops is the plain one: nothing to keep.
      if (ruler.find(kTabStop) != std::string::npos) P.ruler = ruler;
    }
    if (const toml::node* n = t_.get("page_break")) {
      if (const auto b = n->value_exact<bool>())
        P.printOption = *b ? "\x01" : "\x02";
      else
        c_.problem(*n, "page_break must be true or false");
    }
    // A missing style gives an empty text, which none of the tests below objects to; the style
    // node they report on is therefore there whenever it is used.
    P.style = c_.text(t_, "style", 12);
    // A style sheet is a file of the company directory, named without a path.
    if (P.style.find_first_of("/\\:") != std::string::npos || P.style.starts_with('.') ||
        std::any_of(P.style.begin(), P.style.end(),
                    [](char ch) { return static_cast<unsigned char>(ch) < 32; }))
      c_.problem(*t_.get("style"), "style \"" + toUtf8(P.style) +
                                       "\" must be the name of a style sheet of the company "
                                       "directory, without a path");
    // Filled by number, so groups are handled in the order 1, 2 however the document lists them,
    // and slot() can see which were already given.
    std::array<const toml::table*, kGroups + 1> groups{};
    for (const toml::table* g : c_.tables(t_, "group")) {
      c_.keys(*g, {"group", "files", "fields", "formulas", "combined"});
      if (int n = slot(*g, "group", kGroupNames, groups); n > 0) groups[n] = g;
    }
    // Files come before own fields, because combined fields and formulas are checked against the
    // fields the files bring.
    for (int g = 1; g <= kGroups; ++g)
      if (groups[g]) readFiles(*groups[g], g);
    for (int g = 1; g <= kGroups; ++g)
      if (groups[g]) {
        readOwnFields(*groups[g], g);
        // Must follow readOwnFields at once: it expects the own entries as one block at the end of
        // the list.
        placeOwnFields(g);
      }
    for (const JoinField& j : joinFields_)
      if (fieldNumber(L[j.group], j.field) == 0)
        c_.problem(*j.at, "join field \"" + toUtf8(j.field) + "\" is not a field of the group");
    // The page keeps its own entries with their places in the lists.
    for (int g = 1; g <= kGroups; ++g)
      for (size_t n = 0; n < L[g].size(); ++n)
        if (storedField(L[g][n].desc)) P.fields[g].push_back({static_cast<int>(n) + 1, L[g][n]});
    std::array<const toml::table*, kWindows + 1> windows{};
    for (const toml::table* w : c_.tables(t_, "window")) {
      c_.keys(*w, {"window", "attribute", "pitch", "tag", "text", "elements"});
      if (int n = slot(*w, "window", kWinNames, windows); n > 0) windows[n] = w;
    }
    // Windows come last. An element stores the number of its field in the list, and that number is
    // final only after placeOwnFields has reordered it.
    for (int w = 1; w <= kWindows; ++w)
      if (windows[w]) readWindow(*windows[w], w);
    // The members are moved out, so nothing may use P or L after this.
    return {page, std::move(P), std::move(L), false};
  }

 private:
  // The number of a window or group named by key; 0 (reported) for an unknown or repeated one.
  template <size_t N, size_t M>
  int slot(const toml::table& t, std::string_view key, const std::string_view (&names)[N],
           const std::array<const toml::table*, M>& seen) {
    // A missing name or one that isn't a text leaves s empty, skips the loop and gets the same
    // message as an unknown name.
    const auto s = t[key].value_exact<std::string>();
    for (size_t i = 1; s && i < N; ++i)
      if (*s == names[i]) {
        // The first table of a name is kept and the second is dropped, so its contents aren't
        // checked.
        if (seen[i]) {
          c_.problem(t, std::string(key) + " \"" + *s + "\" appears twice on the page");
          return 0;
        }
        return static_cast<int>(i);
      }
    c_.problem(t, "a " + std::string(key) + " must be named: one of " + list(names));
    return 0;
  }
  template <size_t N>
  static std::string list(const std::string_view (&names)[N]) {
    std::string out;
    for (size_t i = 1; i < N; ++i) out += (i > 1 ? ", " : "") + std::string(names[i]);
    return out;
  }

  void readFiles(const toml::table& gt, int g) {
    // A reference, so the page's own count grows as files are accepted.
    int& count = P.fileCount[g];
    for (const toml::table* f : c_.tables(gt, "files")) {
      c_.keys(*f, {"file", "join_key", "join_field", "join_index", "after"});
      const std::string name = c_.text(*f, "file", 20);
      if (name.empty()) {
        c_.problem(*f, "a file needs its dictionary name");
        continue;
      }
      if (count >= kMaxFiles) {
        c_.problem(*f, "more than " + std::to_string(kMaxFiles) + " files in the group");
        continue;
      }
      // One join key is enough to make the file a join. join_key is then required, while a missing
      // join_field or join_index is read as empty.
      const bool joined =
          f->contains("join_key") || f->contains("join_field") || f->contains("join_index");
      JoinDef j;
      if (joined) {
        j.key = c_.num(*f, "join_key", 0, kMaxKeys - 1, 0, true, *f);
        j.field = c_.text(*f, "join_field", kFieldNameLen);
        j.index = c_.text(*f, "join_index", kKeyTextLen);
        if (count == 0) c_.problem(*f, "the first file of a group cannot be a join");
        // A combined field or formula of the group can be the key too: checked once they are.
        joinFields_.push_back({f, g, j.field});
      }
      // The file is loaded under the number it will have if accepted. The count itself grows only
      // below, so a refused file leaves no gap and the next one takes its number.
      GroupFile file = load_(name, count + 1);
      if (file.why.empty() && L[g].size() + file.fields.size() > static_cast<size_t>(kMaxFields))
        // The group's field list takes 250 entries, and the designer's load would stop short.
        file.why = "file \"" + toUtf8(name) + "\" brings the group past " +
                   std::to_string(kMaxFields) + " fields";
      if (!file.why.empty()) {
        c_.problem(*f, file.why);
        continue;
      }
      // The numbers the fields are about to take: with 5 entries in the list and 3 fields in the
      // file, first is 6 and last 8. A file without fields gets last = first - 1, an empty range.
      const int first = static_cast<int>(L[g].size()) + 1;
      P.files(g, ++count) = file.name;
      L[g].insert(L[g].end(), file.fields.begin(), file.fields.end());
      if (joined) P.joins(g, count) = JOINDEF(j.key, name, j.field, j.index);
      // Absent, a file follows what the file before it follows.
      const std::string after = f->contains("after") ? c_.text(*f, "after", kFieldNameLen)
                                : spans_[g].empty()  ? std::string()
                                                     : spans_[g].back().after;
      spans_[g].push_back({f, first, static_cast<int>(L[g].size()), after});
    }
  }

  // Combined fields and formulas, checked against the names the group already has, then
  // their field entries in the order of the list.
  void readOwnFields(const toml::table& gt, int g) {
    std::map<std::string, std::string> desc;  // name -> field-list descriptor
    std::vector<std::string> order;
    // Looks at the list and at the own entries accepted so far. It is called after an entry's
    // other checks, so a duplicate has its remaining problems reported too, and it keeps empty
    // names out of desc.
    auto claim = [&](const toml::node& at, const std::string& name) {
      if (name.empty()) {
        c_.problem(at, "a combined field or formula needs a name");
        return false;
      }
      if (fieldNumber(L[g], name) != 0 || desc.contains(name)) {
        c_.problem(at, "duplicate field name \"" + toUtf8(name) + "\" in the group");
        return false;
      }
      return true;
    };
    const auto combined = c_.tables(gt, "combined");
    const auto formulas = c_.tables(gt, "formulas");
    // One problem, at the first entry past the limit; the loops below stop at the limit and don't
    // read the rest.
    if (combined.size() > static_cast<size_t>(kMaxCombined))
      c_.problem(*combined[kMaxCombined], "more than 10 combined fields in the group");
    if (formulas.size() > static_cast<size_t>(kMaxFormula))
      c_.problem(*formulas[kMaxFormula], "more than 10 formulas in the group");
    // All names are gathered before any entry is checked, so a part or an expression can name a
    // formula that comes later in the document.
    std::set<std::string> formulaNames;
    for (const toml::table* f : formulas) formulaNames.insert(c_.text(*f, "name", kFieldNameLen));
    std::set<std::string> combinedNames;  // a combined field can be a part of another
    for (const toml::table* f : combined) combinedNames.insert(c_.text(*f, "name", kFieldNameLen));
    // What an expression may name: system fields, fields of the files and formulas. Own entries
    // enter L only at the end of this method, so a combined field is unknown to a formula.
    auto isField = [&](const std::string& name) {
      return fieldNumber(L[g], name) != 0 || formulaNames.contains(name);
    };
    int combinedCount = 0, formulaCount = 0;
    for (size_t i = 0; i < combined.size() && i < static_cast<size_t>(kMaxCombined); ++i) {
      const toml::table& ct = *combined[i];
      c_.keys(ct, {"name", "orientation", "parts"});
      const std::string name = c_.text(ct, "name", kFieldNameLen);
      // The index of a name is the orientation byte itself, so the order has to agree with
      // kHorizontal and kVertical, which writeGroup names. The same holds for kCut below with
      // kCutYes and kCutNo.
      constexpr std::string_view kOrient[] = {"", "horizontal", "vertical"};
      const int orient = c_.choice(ct, "orientation", kOrient, 0, 255, kHorizontal, ct);
      CfParts parts;
      const auto pts = c_.tables(ct, "parts");
      if (pts.empty()) c_.problem(ct, "a combined field needs at least one part");
      if (pts.size() > static_cast<size_t>(kMaxParts))
        c_.problem(*pts[kMaxParts], "more than 13 parts in a combined field");
      for (size_t k = 0; k < pts.size() && k < static_cast<size_t>(kMaxParts); ++k) {
        const toml::table& pt = *pts[k];
        c_.keys(pt, {"source", "start", "length", "size", "cut", "format"});
        CfPart p;
        // Two more than a field name, which leaves room for the quotes around a text.
        p.source = c_.text(pt, "source", kFieldNameLen + 2);
        p.start = c_.num(pt, "start", 1, kMaxCol, 1, false, pt);
        p.printLen = c_.num(pt, "length", 0, kMaxCol, 0, true, pt);
        p.size = c_.num(pt, "size", 0, 32767, 0, true, pt);
        constexpr std::string_view kCut[] = {"", "yes", "no"};
        p.cut = c_.choice(pt, "cut", kCut, 0, 255, kCutYes, pt);
        p.format = c_.text(pt, "format", kFormatLen);
        // The size test keeps out a lone quote, which is its own first and last character but
        // encloses nothing.
        const bool text = p.isText() && p.source.size() >= 2 && p.source.ends_with('\'');
        if (!text && fieldNumber(L[g], p.source) == 0 && !combinedNames.contains(p.source) &&
            !formulaNames.contains(p.source))
          c_.problem(pt, "part \"" + toUtf8(p.source) +
                             "\" is neither a field of the group nor a text in single quotes");
        parts[static_cast<int>(k) + 1] = partRecord(p);
      }
      // The count grows only for an accepted entry, so the stored names have no gap; usedNames is
      // later used as the upper bound when they are read.
      if (!claim(ct, name)) continue;
      const int n = ++combinedCount;
      P.combined(g, n) = name;
      P.combined(g + 2, n) = cfDefinition(orient, parts);
      // Worked out from the stored definition, so the definition has to be set first.
      desc[name] = cfDescriptor(P.combined(g + 2, n));
      order.push_back(name);
    }
    // Done for all formulas together before they are stored, as a loop can run through several of
    // them.
    selfReferences(formulas, isField);
    for (size_t i = 0; i < formulas.size() && i < static_cast<size_t>(kMaxFormula); ++i) {
      const toml::table& ft = *formulas[i];
      c_.keys(ft, {"name", "expression", "format"});
      const std::string name = c_.text(ft, "name", kFieldNameLen);
      const std::string expr = c_.text(ft, "expression", kExprLen);
      const std::string format = c_.text(ft, "format", kFormatLen, std::string(kDefaultFormat));
      if (std::string why = FORMCHECK(expr, isField); !why.empty())
        c_.problem(ft, "formula \"" + toUtf8(name) + "\": " + why);
      if (!claim(ft, name)) continue;
      const int n = ++formulaCount;
      P.formulas(g, n) = name;
      P.formulas(g + 2, n) = FORMDEF(expr, format);
      desc[name] = FORMDESC(format);
      order.push_back(name);
    }
    // Without this list the order stays as gathered: combined fields first, then formulas.
    if (const toml::array* a = c_.array(gt, "fields")) {
      std::vector<std::string> listed;
      for (const toml::node& n : *a) {
        const auto s = n.value_exact<std::string>();
        // An entry that isn't a text becomes an empty name, which desc never holds, so it falls
        // under the same problem as an unknown one.
        const std::string name = s ? cp437(*s) : "";
        if (!desc.contains(name) || std::find(listed.begin(), listed.end(), name) != listed.end()) {
          c_.problem(n, "fields lists each combined field and formula of the group once");
          continue;
        }
        listed.push_back(name);
      }
      // Each entry listed is an own field and listed once: as many means all of them.
      if (listed.size() == order.size())
        order = listed;
      else
        c_.problem(*a, "fields must list every combined field and formula of the group");
    }
    for (const std::string& name : order) {
      // Files may already have filled the list to the limit, so each own entry is checked as well.
      if (L[g].size() >= static_cast<size_t>(kMaxFields)) {
        c_.problem(gt, "more than " + std::to_string(kMaxFields) + " fields in the group");
        break;
      }
      L[g].push_back({name, desc[name]});
    }
  }

  // The own entries, read after all the files, move in front of the fields of each file that
  // follows only some of them.
  void placeOwnFields(int g) {
    const std::vector<FileSpan>& spans = spans_[g];
    if (spans.empty()) return;
    FieldList& list = L[g];
    const int count = static_cast<int>(list.size());
    // The own entries were added after the last file, so they run from here to the end of the
    // list.
    const int ownFirst = spans.back().last + 1;
    std::vector<int> order;  // entries in their new order
    for (int n = 1; n < spans.front().first; ++n) order.push_back(n);
    // This only moves forward, so each own entry is placed once and in its order. With system
    // fields 1-5, file 1 at 6-8, file 2 at 9-10, own entries 11-12 and file 2 after entry 11, the
    // new order is 1-8, 11, 9, 10, 12.
    int own = ownFirst;  // the next own entry to place
    for (const FileSpan& f : spans) {
      if (!f.after.empty()) {
        int upTo = 0;
        for (int n = ownFirst; n <= count && upTo == 0; ++n)
          if (rtrim(list[static_cast<size_t>(n - 1)].name) == rtrim(f.after)) upTo = n;
        if (upTo == 0)
          c_.problem(*f.at, "after \"" + toUtf8(f.after) +
                                "\" names no combined field or formula of the group");
        else if (upTo < own - 1)
          c_.problem(*f.at,
                     "after \"" + toUtf8(f.after) + "\" comes before what an earlier file follows");
        for (; own <= upTo; ++own) order.push_back(own);
      }
      for (int n = f.first; n <= f.last; ++n) order.push_back(n);
    }
    // Entries that no file follows stay at the end. Together with the ranges above this puts every
    // old entry in the new order, even after a problem, so none is lost.
    for (; own <= count; ++own) order.push_back(own);
    FieldList placed;
    for (int n : order) placed.push_back(list[static_cast<size_t>(n - 1)]);
    list = std::move(placed);
  }
  // Each formula that reaches itself through the formulas it refers to: it has no value.
  void selfReferences(const std::vector<const toml::table*>& formulas,
                      const std::function<bool(const std::string&)>& isField) {
    // Kept in the order of formulas, so one index serves names, refs and formulas alike.
    std::vector<std::string> names;
    for (const toml::table* f : formulas) names.push_back(c_.text(*f, "name", kFieldNameLen));
    constexpr int kOther = 1000;  // a reference to a field that is not a formula
    std::vector<std::vector<int>> refs(names.size());
    for (size_t i = 0; i < formulas.size(); ++i) {
      FormulaFault fault;
      // Compiled only for its references; a fault in the expression isn't reported here, since
      // FORMCHECK does that for each formula.
      const Formula f = Formula::compile(
          c_.text(*formulas[i], "expression", kExprLen),
          [&](std::string_view name) {
            // Formulas are looked up before isField, which knows them too and would hide them
            // behind kOther. The number returned is the index plus 1, as 0 means unknown.
            for (size_t k = 0; k < names.size(); ++k)
              if (rtrim(names[k]) == rtrim(name)) return static_cast<int>(k) + 1;
            return isField(std::string(name)) ? kOther : 0;
          },
          fault);
      for (int r : f.references())
        if (r != kOther) refs[i].push_back(r - 1);
    }
    // Follows the references from each formula and reports it only if the walk comes back to it.
    // If A refers to B, B to C and C to B, then B and C are reported but A isn't.
    for (size_t i = 0; i < formulas.size(); ++i) {
      std::vector<size_t> todo(refs[i].begin(), refs[i].end());
      std::set<size_t> seen;
      bool loops = false;
      while (!todo.empty() && !loops) {
        const size_t k = todo.back();
        todo.pop_back();
        loops = k == i;
        // Each formula is followed once per walk; without that, the walk from A through B and C
        // would never end.
        if (seen.insert(k).second) todo.insert(todo.end(), refs[k].begin(), refs[k].end());
      }
      if (loops) c_.problem(*formulas[i], "formula \"" + toUtf8(names[i]) + "\" refers to itself");
    }
  }

  void readWindow(const toml::table& wt, int w) {
    P.printCode[w] = printCode(wt);
    P.tag[w] = c_.text(wt, "tag", 40, "Body Text");
    const int lines = P.geometry.windowLines(w);
    if (const toml::array* a = c_.array(wt, "text")) {
      int line = 0;
      for (const toml::node& n : *a) {
        // Counted before any check, so an entry that is refused still takes its line and those
        // after it keep theirs.
        ++line;
        const auto s = n.value_exact<std::string>();
        if (!s) {
          c_.problem(n, "a text line must be a text");
          continue;
        }
        if (line > lines) {
          c_.problem(n, "text line " + std::to_string(line) + " is beyond the " +
                            std::to_string(lines) + " lines of the " + std::string(kWinNames[w]) +
                            " window");
          continue;
        }
        // Cut to the width of the canvas and stored without trailing blanks, as writeWindow also
        // trims what it writes.
        P.text(w, line) = rtrim(PADR(c_.bytes(n, *s, "a text line", kMaxCol), kMaxCol));
      }
    }
    const auto elems = c_.tables(wt, "elements");
    if (elems.size() > static_cast<size_t>(kMaxElem))
      c_.problem(*elems[kMaxElem], "more than " + std::to_string(kMaxElem) + " elements in the " +
                                       std::string(kWinNames[w]) + " window");
    // An element with a problem is left out, so the page may hold fewer elements than the document
    // when problems were reported.
    for (size_t i = 0; i < elems.size() && i < static_cast<size_t>(kMaxElem); ++i)
      if (auto e = readElem(*elems[i], w)) P.elements[w].push_back(elemRecord(*e));
  }

  int printCode(const toml::table& t) {
    // The reverse of printFields: BOLD and WIDE make 1 * 10 + 3 = 13. With both keys missing the
    // code is 0, NORMAL and PICA.
    return c_.choice(t, "attribute", kAttributes, -3276, 3276, 0, t) * 10 +
           c_.choice(t, "pitch", kPitches, 0, 9, 0, t);
  }

  std::optional<Elem> readElem(const toml::table& et, int w) {
    c_.keys(et, {"line", "column", "name", "type", "length", "attribute", "pitch", "tag", "format",
                 "pages"});
    Elem e;
    // The mark for this element alone: problems found earlier in the document don't count against
    // it.
    const size_t before = problems();
    const int lines = P.geometry.windowLines(w);
    // At least 1 as the upper end, since a window without lines would otherwise give the range
    // 1..0; that case has its own message on the next line.
    e.line = c_.num(et, "line", 1, std::max(1, lines), 1, true, et);
    if (lines == 0) c_.problem(et, "the " + std::string(kWinNames[w]) + " window has no lines");
    e.col = c_.num(et, "column", 1, kMaxCol, 1, true, et);
    e.name = c_.text(et, "name", 255);
    e.printLen = c_.num(et, "length", 0, 32767, 0, true, et);
    e.printCode = printCode(et);
    e.tag = c_.text(et, "tag", 40);
    e.format = c_.text(et, "format", 255);
    e.pages = c_.choice(et, "pages", kPrintOn, kEveryPage, kContinuationNext, kEveryPage, et);
    // The place is judged only when the values so far are good, because a default put in for a
    // wrong value could bring a second, misleading problem.
    if (lines > 0 && problems() == before)
      if (std::string why = placeFault(P.geometry, w, e); !why.empty()) c_.problem(et, why);
    const std::string type = c_.text(et, "type", 20, "field");
    bool known = false;
    for (const TypeName& t : kTypes)
      if (t.name == type) e.type = t.code, known = true;
    if (!known) {
      c_.problem(et, "unknown element type \"" + type + "\"");
      return std::nullopt;
    }
    // A line-item total sums a field of the line items and is placed in the footer.
    const std::optional<std::string> total = totalOf(e.name);
    // A total is searched in the items group, 2, although it stands in the footer, and by the name
    // of the field it sums instead of its own.
    const int g = total ? 2 : groupOf(w);
    const std::string field = total.value_or(e.name);
    if (total && w != kFooterWin) c_.problem(et, "a line-item total belongs in the footer window");
    if (e.type[0] == 'C') {
      // For a combined field the number is its place among the group's combined fields; for other
      // types, below, it is the place in the whole field list.
      for (int k = 1; k <= usedNames(P.combined, g) && e.fieldNo == 0; ++k)
        if (rtrim(P.combined(g, k)) == rtrim(field)) e.fieldNo = k;
    } else {
      const FieldList& list = L[g];
      // Name and type both have to match, so a formula given as type "field" isn't found. The
      // first match counts.
      for (size_t n = 0; n < list.size() && e.fieldNo == 0; ++n)
        if (rtrim(list[n].name) == rtrim(field) && getText(list[n].desc, 12, 2) == e.type)
          e.fieldNo = static_cast<int>(n) + 1;
    }
    if (e.fieldNo == 0)
      c_.problem(et, "unknown " + type + " \"" + toUtf8(field) + "\" in the " +
                         std::string(kWinNames[g == 2 ? kItemWin : kHeaderWin]) + " group");
    if (problems() != before) return std::nullopt;
    return e;
  }

  // Short for the shared count, used to compare before and after.
  size_t problems() const { return c_.count(); }

  // A join key to be checked after the own fields are read; at points into the document for the
  // line of the problem.
  struct JoinField {
    const toml::table* at;
    int group;
    std::string field;
  };
  std::vector<JoinField> joinFields_;
  // The entries a file's fields took in its group's list, and the own entry it follows.
  struct FileSpan {
    const toml::table* at;
    // Numbers from 1, both included, as they were when the file was read. They no longer fit the
    // list once placeOwnFields has reordered it.
    int first, last;
    std::string after;
  };
  std::array<std::vector<FileSpan>, kGroups + 1> spans_;
  Checker& c_;
  const toml::table& t_;
  const DictLoad& load_;
  StoredPage P;
  // System fields, fields of the files and own entries in one numbering. P.fields takes only the
  // own entries, each with its number from here.
  Arr1<FieldList, kGroups> L;  // the groups' whole field lists
};

}  // namespace

std::string FORMCHECK(std::string_view expression,
                      const std::function<bool(const std::string&)>& isField) {
  FormulaFault f;
  // Compiled for the fault alone, so any number other than 0 will do for a known name.
  Formula::compile(
      expression, [&](std::string_view name) { return isField(std::string(name)) ? 1 : 0; }, f);
  const std::string at = " at character " + std::to_string(f.at);
  switch (f.kind) {
    case FormulaFault::None:
      return "";
    case FormulaFault::Empty:
      return "the expression is empty";
    case FormulaFault::OperandMissing:
      return "an operand is missing" + at;
    case FormulaFault::CloseMissing:
      return "\")\" is missing" + at;
    case FormulaFault::BracketMissing:
      return "\"]\" is missing" + at;
    case FormulaFault::UnknownField:
      return "unknown field [" + toUtf8(f.text) + "]" + at;
    // Both kinds leave the switch for the general message below, which quotes the text at fault.
    case FormulaFault::Unexpected:
    case FormulaFault::NumberExpected:
      break;
  }
  return "unexpected \"" + toUtf8(f.text) + "\"" + at;
}

std::string FORMTEXT(std::string_view name, const std::vector<FormPage>& pages) {
  std::string o =
      "# A form of the designer, written by vxform; docs/formats.md describes each field.\n";
  // The form key has to stand before the first [[page]] header, or TOML would make it a key of
  // that page.
  o += "form = " + q(name) + "\n";
  for (const FormPage& p : pages) writePage(o, p);
  return o;
}

// The document is returned even when it has problems, with whatever could be read, so the caller
// must look at problems before using the pages.
FormDoc FORMREADDOC(std::string_view text, const DictLoad& load) {
  FormDoc doc;
  Checker c(doc.problems);
  toml::table t;
  try {
    t = toml::parse(text);
  } catch (const toml::parse_error& e) {
    // After a syntax error there is no table to check, so this is the only problem reported.
    c.problem(static_cast<int>(e.source().begin.line), std::string(e.description()));
    return doc;
  }
  c.keys(t, {"form", "page"});
  doc.name = c.text(t, "form", 40);
  if (rtrim(doc.name).empty()) c.problem(1, "the document names no form (form = \"...\")");
  std::set<int> seen;
  for (const toml::table* pt : c.tables(t, "page")) {
    c.keys(*pt, {"page", "header_lines", "item_lines", "footer_lines", "page_lines", "tab_stops",
                 "page_break", "style", "window", "group"});
    const int page = c.num(*pt, "page", 1, 2, 0, true, *pt);
    // The default 0 is outside 1..2, so it can only mean a missing or wrong number, already
    // reported; the rest of that page isn't read.
    if (page == 0) continue;
    if (!seen.insert(page).second) {
      c.problem(*pt, "page " + std::to_string(page) + " appears twice");
      continue;
    }
    // A new reader for each page, since its lists and counts start empty.
    PageReader r(c, *pt, load);
    doc.pages.push_back(r.read(page));
  }
  // Only when nothing else was found: a page skipped for a bad number also leaves seen empty, and
  // this message would then mislead.
  if (seen.empty() && doc.problems.empty()) c.problem(1, "the document holds no page");
  std::sort(doc.pages.begin(), doc.pages.end(),
            [](const FormPage& a, const FormPage& b) { return a.page < b.page; });
  // Problems are found in the order of the checks, not of the text: join fields, for instance,
  // come after all the own fields. Sorting by line puts them in reading order, and the stable sort
  // keeps those of one line as found.
  std::stable_sort(doc.problems.begin(), doc.problems.end(),
                   [](const DocProblem& a, const DocProblem& b) { return a.line < b.line; });
  return doc;
}

}  // namespace orv
