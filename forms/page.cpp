/*
 * Turns a stored form page into a stream of tagged items and back, builds a group's field list,
 * and finds what in a page cannot print or load. readPage and pageStream are counterparts: both
 * depend on the same header offsets, item head and index rules, so a change to one needs the same
 * change in the other. Reading keeps most records undecoded, so damage inside an element, join or
 * formula comes to light only in check. check and elementFault search the whole group lists they
 * are given, such as groupFields builds.
 */
#include "forms/page.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/cp437.h"
#include "forms/combined.h"
#include "forms/element.h"
#include "forms/formula.h"
#include "forms/formula_def.h"
#include "forms/join.h"

namespace orv {
namespace {

// The header is the three characters "1.0" and five two-byte integers, 3 + 5 x 2 = 13. An item
// head is a digit, a letter, a two-byte index and a two-byte length, 1 + 1 + 2 + 2 = 6.
constexpr int kHeaderSize = 13, kItemHead = 6;
// An item fits in one record part, so readers that refill by parts always hold a whole item.
constexpr size_t kMaxItemData = kPagePart - kItemHead;
const char* const kWindowNames[] = {"", "header", "line-item", "footer"};

// Appends one item. The length is written after the cut, so it matches the bytes that follow: 600
// bytes of data go out as length 500, an item of 506 bytes.
void item(std::string& out, int digit, char letter, int index, std::string_view data) {
  data = data.substr(0, std::min(data.size(), kMaxItemData));
  out += static_cast<char>('0' + digit);
  out += letter;
  out += mki(index);
  out += mki(data.size());
  out += data;
}

bool inRange(int v, int lo, int hi) {
  return v >= lo && v <= hi;
}

// Combined-field elements refer to their field by number; the number is found again by name.
void relinkCombined(StoredPage& p) {
  for (int w = 1; w <= kWindows; ++w) {
    const int g = groupOf(w);
    for (std::string& e : p.elements[w]) {
      if (!elemCombined(e)) continue;
      const std::string name = rtrim(elemName(e));
      // The first slot with the name wins. When none has it the element gets 0, so the old number
      // is replaced either way.
      int found = 0;
      for (int k = 1; k <= kMaxCombined && found == 0; ++k)
        if (!p.combined(g, k).empty() && rtrim(p.combined(g, k)) == name) found = k;
      setElemField(e, found);
    }
  }
}

// The entry of a field list with that name (trailing blanks ignored), or nullptr.
const FieldEntry* entryOf(const FieldList& list, std::string_view name) {
  const std::string want = rtrim(name);
  for (const FieldEntry& f : list)
    if (rtrim(f.name) == want) return &f;
  return nullptr;
}

}  // namespace

// Any w other than 1 and 2 gets the footer's count. The clamp keeps line numbers inside the text
// table: 80 gives 66 and -3 gives 0.
int PageGeometry::windowLines(int w) const {
  const int lines = w == kHeaderWin ? hdrLines : w == kItemWin ? itemLines : ftrLines;
  return std::clamp(lines, 0, kMaxLines);
}

StoredPage::StoredPage() {
  tag.fill("Body Text");
}

PageReading readPage(std::string_view stream, const PageGeometry& prior) {
  PageReading r;
  StoredPage& p = r.page;
  p.geometry = prior;
  // Bytes past the last record read as blanks, as a record that cannot be read does.
  std::string s(stream);
  // 507 bytes become two parts, 1012 bytes, and an empty stream becomes one. The header reads
  // below depend on this, since they reach byte 12 without a length test of their own.
  s.resize(std::max<size_t>(kPagePart, (s.size() + kPagePart - 1) / kPagePart * kPagePart), ' ');
  if (s.compare(0, 3, "1.0") != 0) {
    r.whole = stream.empty();  // a page without records is the empty page
    return r;
  }
  bool sound = true;
  // The order is header, footer, line item, page. Where a header was cut off, two blanks read as
  // 8224, which the range test turns down.
  const int hdr = getI16(s, 5), ftr = getI16(s, 7), itm = getI16(s, 9), page = getI16(s, 11);
  // Line counts no window can have are damage: the page keeps the geometry it had.
  if (inRange(hdr, 0, kMaxLines) && inRange(ftr, 0, kMaxLines) && inRange(itm, 0, kMaxLines) &&
      inRange(page, 0, kMaxLines))
    p.geometry = {hdr, ftr, itm, page};
  else
    sound = false;
  // Elements wait here under their stored index, so a repeated index is noticed and the final
  // order follows the index, not the place in the stream.
  Arr2<std::string, kWindows, kMaxElem> elems;
  int lastS = 0;  // group of the S item just read, for the name that follows it
  bool ended = false;
  for (size_t pos = kHeaderSize; pos + kItemHead <= s.size();) {
    const char digitCh = s[pos], letter = s[pos + 1];
    if (digitCh < '1' || digitCh > '4') {
      // A digit outside 1..4 ends the items, but only "99" counts as the end mark. The blank
      // padding of a stream that lost its end also stops here and leaves ended false.
      ended = s.compare(pos, 2, "99") == 0;
      break;
    }
    const int d = digitCh - '0', index = getI16(s, pos + 2), len = getI16(s, pos + 4);
    // The next item can be found only through this length, so a bad one ends the reading instead
    // of costing one item. The sign is tested first because the cast would make a negative length
    // huge.
    if (len < 0 || pos + kItemHead + static_cast<size_t>(len) > s.size()) break;
    const std::string data = s.substr(pos + kItemHead, static_cast<size_t>(len));
    pos += kItemHead + static_cast<size_t>(len);
    const bool win = d <= kWindows, grp = d <= kGroups;
    // The name of an own entry must follow its S item at once. Any item in between, even a skipped
    // one, clears lastS, and the name is then not stored.
    const int afterS = lastS;
    lastS = 0;
    bool used = true;  // the item could be stored where it belongs
    switch (letter) {
      case 'U':
        // Line L is stored under index L + 1, so a window of 6 lines takes 2..7. The limit comes
        // from the geometry settled above.
        used = win && inRange(index, 2, p.geometry.windowLines(d) + 1);
        if (used) p.text(d, index - 1) = rtrim(data.substr(0, kMaxCol));
        break;
      case 'F':
        // The stored index plays no part: files are numbered in the order they come, and a sixth
        // is turned down.
        used = grp && p.fileCount[d] < kMaxFiles;
        if (used) p.files(d, ++p.fileCount[d]) = data;
        break;
      case 'J':
        used = grp && inRange(index, 1, kMaxFiles);
        if (used) p.joins(d, index) = data;
        break;
      case 'D':
        used = win && inRange(index, 1, kMaxElem) && elems(d, index).empty();
        if (win && inRange(index, 1, kMaxElem)) elems(d, index) = data;
        break;
      case 'C':
        // All four digits are rows here, names in 1 and 2 and definitions in 3 and 4, so neither
        // the window nor the group test applies.
        used = inRange(index, 1, kMaxCombined);
        if (used) p.combined(d, index) = data;
        break;
      case 'S':
        // Formula entries have 13 bytes, vertical combined fields their part lengths too.
        used = grp && p.fields[d].size() < static_cast<size_t>(kMaxFields) && storedField(data);
        if (used) {
          p.fields[d].push_back({index, {"", data}});
          lastS = d;
        }
        break;
      case 's':
        used = afterS == d;
        if (used) p.fields[d].back().field.name = data;
        break;
      case 'A':
        used = inRange(index, 1, kMaxFormula);
        if (used) p.formulas(d, index) = data;
        break;
      case 'R':
        p.ruler = data;
        break;
      case 'P':
        used = win && data.size() >= 2;
        if (used) p.printCode[d] = cvi(data), p.tag[d] = data.substr(2);
        break;
      case 'V':
        p.style = data;
        break;
      case 'B':
        // An empty option is not stored again: the empty page's stays.
        if (!data.empty()) p.printOption = data;
        break;
      default:
        break;  // a letter this system does not know
    }
    // One unused item makes the page not whole, yet the loop goes on and keeps what follows. An
    // unknown letter leaves used true and does not count as damage.
    sound = sound && used;
  }
  // The elements of each window close up in stream order: an index the stream skipped or used
  // twice leaves no hole.
  for (int w = 1; w <= kWindows; ++w)
    for (int k = 1; k <= kMaxElem; ++k)
      if (!elems(w, k).empty()) p.elements[w].push_back(std::move(elems(w, k)));
  // Must come after the loop: pageStream writes the combined names behind the elements that refer
  // to them.
  relinkCombined(p);
  r.whole = sound && ended;
  return r;
}

std::string pageStream(const StoredPage& p) {
  std::string out = "1.0";
  // The leading 8 fills the two bytes at offset 3, which readPage does not look at, and puts the
  // header's line count at offset 5.
  for (int v : {8, p.geometry.hdrLines, p.geometry.ftrLines, p.geometry.itemLines,
                p.geometry.pageLines})
    out += mki(v);
  for (int L = 1; L <= kMaxLines; ++L)
    for (int w = 1; w <= kWindows; ++w)
      if (std::string line = rtrim(p.text(w, L)); !line.empty()) item(out, w, 'U', L + 1, line);
  for (int g = 1; g <= kGroups; ++g) {
    for (int f = 1; f <= std::min(p.fileCount[g], kMaxFiles); ++f) {
      if (std::string name = rtrim(p.files(g, f)); !name.empty()) item(out, g, 'F', f, name);
      if (std::string join = rtrim(p.joins(g, f)); !join.empty()) item(out, g, 'J', f, join);
    }
  }
  for (int w = 1; w <= kWindows; ++w) {
    // An empty record gets no item but uses up its index, a gap that readPage closes.
    const auto& list = p.elements[w];
    for (size_t n = 0; n < std::min<size_t>(list.size(), kMaxElem); ++n)
      if (!list[n].empty()) item(out, w, 'D', static_cast<int>(n + 1), list[n]);
  }
  for (int row = 1; row <= 4; ++row)
    for (int n = 1; n <= kMaxCombined; ++n)
      if (!p.combined(row, n).empty()) item(out, row, 'C', n, p.combined(row, n));
  for (int g = 1; g <= kGroups; ++g) {
    for (const OwnField& f : p.fields[g]) {
      // readPage takes an S item only when storedField holds, so other entries are left out
      // together with their name. Nothing may be written between the S item and its name.
      if (!storedField(f.field.desc)) continue;
      item(out, g, 'S', f.entry, f.field.desc);
      item(out, g, 's', f.entry, f.field.name);
    }
  }
  for (int row = 1; row <= 4; ++row)
    for (int n = 1; n <= kMaxFormula; ++n)
      if (!p.formulas(row, n).empty()) item(out, row, 'A', n, p.formulas(row, n));
  if (!p.ruler.empty()) item(out, 1, 'R', 1, p.ruler);
  // Written for all three windows, because an empty tag must also replace the default that a new
  // StoredPage starts with.
  for (int w = 1; w <= kWindows; ++w) item(out, w, 'P', 1, mki(p.printCode[w]) + p.tag[w]);
  if (!p.style.empty()) item(out, 1, 'V', 1, p.style);
  if (!p.printOption.empty()) item(out, 1, 'B', 1, p.printOption);
  out += "99";
  // Rounds up: 1012 bytes with the end mark stay two parts, 1013 become three.
  size_t parts = std::max<size_t>(1, (out.size() + kPagePart - 1) / kPagePart);
  out.resize(parts * kPagePart, ' ');
  return out;
}

std::string plainRuler() {
  std::string r(kMaxCol, cp437("┬")[0]);
  r.front() = cp437("┌")[0];
  r.back() = cp437("┐")[0];
  return r;
}

// count does not grow while entries are passed. With 10 entries in the list, an own entry saved at
// 11 is passed, and one saved at 12 stops the scan even directly behind it.
size_t ownBefore(const std::vector<OwnField>& own, size_t from, int count) {
  while (from < own.size() && own[from].entry <= count + 1) ++from;
  return from;
}

FieldList groupFields(const StoredPage& p, int g,
                      const std::function<FieldList(int f)>& fileFields) {
  FieldList list = systemFields(g);
  // Once the list has 250 entries, further ones are dropped silently.
  auto add = [&](const FieldEntry& f) {
    if (list.size() < static_cast<size_t>(kMaxFields)) list.push_back(f);
  };
  const std::vector<OwnField>& own = p.fields[g];
  size_t next = 0;
  for (int f = 1; f <= std::min(p.fileCount[g], kMaxFiles); ++f) {
    // No own entries are placed between the system fields and the main file. For later files, end
    // is fixed before the loop, because each add lengthens the list it was worked out from.
    if (f > 1)
      for (const size_t end = ownBefore(own, next, static_cast<int>(list.size())); next < end;)
        add(own[next++].field);
    for (const FieldEntry& e : fileFields(f)) add(e);
  }
  for (; next < own.size(); ++next) add(own[next].field);
  return list;
}

// Each test allows what the ones before it left over, so their order matters. On a page of 66
// lines with a header of 40, the footer may have 0..26; a footer of 20 then leaves 0..6 for the
// line items.
std::string geometryFault(const PageGeometry& g) {
  const auto n = [](int v) { return std::to_string(v); };
  if (!inRange(g.pageLines, 1, kMaxLines))
    return "lines per page " + n(g.pageLines) + " is outside 1.." + n(kMaxLines);
  if (!inRange(g.hdrLines, 0, g.pageLines))
    return "the header's " + n(g.hdrLines) + " lines do not fit a page of " + n(g.pageLines);
  if (!inRange(g.ftrLines, 0, g.pageLines - g.hdrLines))
    return "header " + n(g.hdrLines) + " and footer " + n(g.ftrLines) +
           " lines do not fit a page of " + n(g.pageLines);
  if (!inRange(g.itemLines, 0, g.pageLines - g.hdrLines - g.ftrLines))
    return "header " + n(g.hdrLines) + ", footer " + n(g.ftrLines) + " and line-item " +
           n(g.itemLines) + " lines do not fit a page of " + n(g.pageLines);
  // No count can be negative at this point, so a sum of 0 means that all three are 0.
  if (g.hdrLines + g.ftrLines + g.itemLines == 0) return "no window has a line";
  return "";
}

std::string placeFault(const PageGeometry& g, int w, const Elem& e) {
  const std::string who =
      std::string("the ") + kWindowNames[w] + " window's element " + rtrim(e.name);
  const int lines = g.windowLines(w);
  if (lines <= 0) return who + " stands in a window without lines";
  if (e.line < 1 || e.line > lines)
    return who + " is on line " + std::to_string(e.line) + ", outside its lines 1.." +
           std::to_string(lines);
  if (e.col < 1 || e.col > kMaxCol)
    return who + " is in column " + std::to_string(e.col) + ", outside 1.." +
           std::to_string(kMaxCol);
  // The first column counts as part of the length: column 131 with length 10 ends at 140 and fits,
  // while length 11 ends at 141 and does not.
  if (e.col + e.printLen - 1 > kMaxCol)
    return who + " runs to column " + std::to_string(e.col + e.printLen - 1) + ", past " +
           std::to_string(kMaxCol);
  return "";
}

std::string elementFault(const StoredPage& p, const Arr1<FieldList, kGroups>& fields, int w,
                         const Elem& e) {
  if (std::string why = placeFault(p.geometry, w, e); !why.empty()) return why;
  const std::string name = rtrim(e.name);
  const std::string who = std::string("the ") + kWindowNames[w] + " window's element " + name;
  const std::optional<std::string> total = totalOf(name);
  if (total && w != kFooterWin) return who + " is a line-item total outside the footer";
  // A total stands in the footer, whose own group is 1, but the field it sums belongs to the line
  // items, so group 2 is searched.
  const int g = total ? 2 : groupOf(w);
  const std::string field = total.value_or(name);
  if (e.type.starts_with("C")) {
    int count = kMaxCombined;
    while (count > 0 && p.combined(g, count).empty()) --count;
    for (int k = 1; k <= count; ++k)
      if (rtrim(p.combined(g, k)) == field) return "";
  } else {
    // The name alone is not enough: the two characters at offset 12 of the description must also
    // equal the element's type.
    for (const FieldEntry& f : fields[g])
      if (rtrim(f.name) == field && getText(f.desc, 12, 2) == e.type) return "";
  }
  return who + " names a field its group does not have";
}

// Gathers problems instead of stopping at the first. Each record passes its own fault test before
// it is parsed, so keep that order when adding a kind of record.
std::vector<std::string> check(const StoredPage& p, const Arr1<FieldList, kGroups>& fields) {
  std::vector<std::string> out;
  const char* const groupNames[] = {"", "header and footer", "line-item"};
  if (std::string why = geometryFault(p.geometry); !why.empty()) out.push_back(why);
  for (int w = 1; w <= kWindows; ++w)
    for (const std::string& rec : p.elements[w]) {
      if (rec.empty()) continue;
      if (std::string why = elemFault(rec); !why.empty())
        out.push_back(std::string("the ") + kWindowNames[w] + " window: " + why);
      else if (std::string bad = elementFault(p, fields, w, parseElem(rec)); !bad.empty())
        out.push_back(bad);
    }
  for (int g = 1; g <= kGroups; ++g) {
    const std::string where = std::string("the ") + groupNames[g] + " group: ";
    for (int f = 2; f <= std::min(p.fileCount[g], kMaxFiles); ++f) {
      const std::string& join = p.joins(g, f);
      if (join.empty()) continue;
      if (std::string why = joinFault(join); !why.empty())
        out.push_back(where + "file " + rtrim(p.files(g, f)) + ": " + why);
      else if (!entryOf(fields[g], parseJoin(join).field))
        out.push_back(where + "file " + rtrim(p.files(g, f)) + " is joined by " +
                      parseJoin(join).field + ", which is not a field of the group");
    }
    for (int k = 1; k <= kMaxCombined; ++k) {
      // def is a reference declared beside the name. Names of group g are in row g and definitions
      // in row g + 2, so those of group 2 are in row 4.
      const std::string name = rtrim(p.combined(g, k)), &def = p.combined(g + 2, k);
      if (name.empty()) continue;
      if (std::string why = cfFault(def); !why.empty()) {
        out.push_back(where + "combined field " + name + ": " + why);
        continue;
      }
      for (const std::string& rec : cfParts(def)) {
        const CfPart part = parsePart(rec);
        // Text parts name no field, so only the others are looked up.
        if (!rec.empty() && !part.isText() && !entryOf(fields[g], part.source))
          out.push_back(where + "combined field " + name + " takes " + rtrim(part.source) +
                        ", which is not a field of the group");
      }
    }
    for (int k = 1; k <= kMaxFormula; ++k) {
      const std::string name = rtrim(p.formulas(g, k)), &def = p.formulas(g + 2, k);
      if (name.empty()) continue;
      if (std::string why = formulaFault(def); !why.empty()) {
        out.push_back(where + "formula " + name + ": " + why);
        continue;
      }
      FormulaFault fault;
      // Compiled only to learn the fault; the result is dropped. The callback answers 1 for a name
      // in the group's list and 0 for any other.
      Formula::compile(
          FORMREAD(def).expression,
          [&](std::string_view n) { return entryOf(fields[g], n) ? 1 : 0; }, fault);
      if (fault.kind != FormulaFault::None)
        out.push_back(where + "formula " + name + " does not compile (character " +
                      std::to_string(fault.at) + ")");
    }
  }
  return out;
}

}  // namespace orv
