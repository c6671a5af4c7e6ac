// A stored page of a form and its item stream: a 13-byte header with the line counts, one item
// per text line, data file, join, element, combined field, own field entry, formula and page
// setting, and the end mark "99", cut into the 506-byte parts of the definition records.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/element.h"
#include "forms/fields.h"
#include "forms/limits.h"
#include "runtime/array1.h"

namespace orv {

// Bytes of the stream in one definition record.
constexpr int kPagePart = 506;
// A tab stop in the ruler.
constexpr char kTabStop = 31;

// Lines of the header, line-item and footer windows and of the printed page.
struct PageGeometry {
  int hdrLines = 6, ftrLines = 6, itemLines = 1, pageLines = 66;
  // The lines window w has (the line counts cut to what a window can hold).
  int windowLines(int w) const;
  bool operator==(const PageGeometry&) const = default;
};

// An entry of a group's field list that the page stores itself (a combined field or a
// formula), with its place in the list.
struct OwnField {
  int entry = 0;
  FieldEntry field;
  bool operator==(const OwnField&) const = default;
};

// The page as the definition records hold it; each record is kept as stored (its codec reads it).
struct StoredPage {
  PageGeometry geometry;
  Arr2<std::string, kWindows, kMaxLines> text;  // line L of window w, without trailing blanks
  Arr2<std::string, kGroups, kMaxFiles> files;  // dictionary names of the group's data files
  Arr1<int, kGroups> fileCount{};
  Arr2<std::string, kGroups, kMaxFiles> joins;  // the join of file n (forms/join.h), or ""
  Arr1<std::vector<std::string>, kWindows> elements;  // element records (forms/element.h);
                                                      // an empty one keeps its number free
  Arr2<std::string, 4, kMaxCombined> combined;  // rows 1-2 names of groups 1-2, rows 3-4 definitions
  Arr1<std::vector<OwnField>, kGroups> fields;  // the page's own entries of the field lists
  Arr2<std::string, 4, kMaxFormula> formulas;   // rows as combined; definitions forms/formula_def.h
  std::string ruler;                            // the tab-stop ruler; "" for the plain one
  Arr1<int, kWindows> printCode{};              // a window's default attribute x 10 + pitch
  Arr1<std::string, kWindows> tag;              // a window's default paragraph tag
  std::string style;                            // the style sheet's name
  std::string printOption = "\x02";             // chr(1): a page break after the footer
  StoredPage();
  bool operator==(const StoredPage&) const = default;
};

struct PageReading {
  StoredPage page;
  bool whole = true;  // false when an item had to be skipped or the end mark is missing
};
// The page of a stream. Nothing in it is trusted: an item whose digit, index or length lies
// outside the page's limits is skipped, and reading ends at a length that cannot be framed, so
// a damaged page gives what is sound. A stream with no page header gives an empty page of the
// prior geometry (whole when the stream is empty: a page without records); a header whose line
// counts no window can have keeps the prior geometry. Each combined-field element is tied again
// to its combined field by name.
PageReading readPage(std::string_view stream, const PageGeometry& prior = {});
// The stream of a page, with the end mark, blank-padded to a whole number of parts (at least
// one). Items longer than a part are cut to fit in one.
std::string pageStream(const StoredPage& page);

// How many names row `row` of a table of combined fields or formulas has: the highest one in
// use (an empty name below it keeps its number).
template <int N>
int usedNames(const Arr2<std::string, 4, N>& t, int row) {
  for (int n = N; n >= 1; --n)
    if (!t(row, n).empty()) return n;
  return 0;
}

// The tab-stop ruler every reset builds: a box edge the canvas wide, without tab stops.
std::string plainRuler();

// The end of the own entries from `from` on (in stream order) that stand before the next data
// file's fields in a list of `count` entries: those saved at or before entry count + 1.
size_t ownBefore(const std::vector<OwnField>& own, size_t from, int count);
// Group g's field list as the designer loads the page: the system default fields, the fields of
// each data file (fileFields(f) for the group's file f, the main file first) and the page's own
// entries at their saved places (ownBefore), at most 250.
FieldList groupFields(const StoredPage& page, int g,
                      const std::function<FieldList(int f)>& fileFields);

// Why the line counts are not a page the designer saves ("" when they are): 1..66 lines, the
// header, footer and line-item record inside them in that order, and some window with lines.
std::string geometryFault(const PageGeometry& g);

// Why element e cannot stand in window w of a page of those line counts ("" when it can): it
// lies outside the window's lines or the canvas, its print length included.
std::string placeFault(const PageGeometry& g, int w, const Elem& e);

// Why element e cannot stand in window w of the page ("" when it can): it lies outside the
// window's lines or the canvas (placeFault), or names no field of its window's group of its own kind (a
// combined field by its name among the group's combined fields); a total sums a field of the
// line items and stands in the footer. fields are the groups' whole lists.
std::string elementFault(const StoredPage& page, const Arr1<FieldList, kGroups>& fields, int w,
                         const Elem& e);

// What cannot print or load as it stands: line counts the designer refuses, damaged records, elements outside their window or
// naming what the page does not have, parts and joins naming fields that are not in the group's
// list, formulas that do not compile. Each problem names its window or group. fields are the
// groups' whole lists (system, dictionary and own entries) as the page loads them.
std::vector<std::string> check(const StoredPage& page, const Arr1<FieldList, kGroups>& fields);

}  // namespace orv
