/*
 * Checks the page in memory and trims what lies outside its windows. FORMCHECK turns the state
 * block into a stored page and field lists, passes the elements to elementFault and collects the
 * sentences, which SAVEREFUSAL makes into one message. OUTSIDE counts, for proposed line counts,
 * what CUTOUTSIDE removes once those counts stand in WINLEN.
 */
#include "editor-shared/form_check.h"

#include <cctype>

#include "base/bytes.h"
#include "editor-shared/page_stream.h"
#include "forms/element.h"

namespace orv {
namespace {

constexpr const char* kWinNames[] = {"", "header", "line-item", "footer"};

// The groups' field lists of the block.
Arr1<FieldList, kGroups> fieldLists(const VxState& S) {
  Arr1<FieldList, kGroups> lists;
  // The second bound on n keeps a count larger than the table from reading past its columns.
  for (int g = 1; g <= kGroups; ++g)
    for (int n = 1; n <= S.WGNFLD[g] && n <= static_cast<int>(S.WGFLD.cols()); ++n)
      lists[g].push_back({S.WGFLD(g, n), S.WGDESC(g, n)});
  return lists;
}

// text cut at blanks into message lines of at most width characters, each ended by "~".
std::string wrapped(std::string_view text, size_t width) {
  std::string out, line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(at, end - at);
    // A word is never split: at width 60, a line of 55 characters and a word of 5 make 61 with the
    // blank, so the line is ended first.
    if (!line.empty() && line.size() + 1 + word.size() > width) out += line + "~", line.clear();
    if (!line.empty()) line += ' ';
    line += word;
    at = end + 1;
  }
  return out + line + "~";
}

}  // namespace

std::string SAVEREFUSAL(const std::vector<std::string>& faults) {
  constexpr size_t kShown = 3, kWidth = 60;
  std::string msg = "This page cannot be saved: nothing was stored.~";
  for (size_t i = 0; i < faults.size() && i < kShown; ++i) {
    std::string f = faults[i];
    if (!f.empty()) f[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(f[0])));
    msg += "~" + wrapped(f + ".", kWidth);
  }
  // With 5 faults, three are shown and the last line says 2 more.
  if (faults.size() > kShown)
    msg += "~And " + std::to_string(faults.size() - kShown) + " more.~";
  return msg;
}

std::vector<std::string> FORMCHECK(const VxState& S) {
  std::vector<std::string> faults;
  const StoredPage page = pageOf(S);
  const Arr1<FieldList, kGroups> fields = fieldLists(S);
  if (std::string why = geometryFault(page.geometry); !why.empty()) faults.push_back(why);
  auto fault = [&](int w, const Elem& e) { return elementFault(page, fields, w, e); };
  for (int w = 1; w <= kWindows; ++w) {
    // A count out of range is reported and the window skipped, since the loop below would index
    // ELEM by it.
    if (S.ELEMCNT[w] < 0 || S.ELEMCNT[w] > kMaxElem) {
      faults.push_back(std::string("the ") + kWinNames[w] + " window counts " +
                       std::to_string(S.ELEMCNT[w]) + " elements, outside 0.." +
                       std::to_string(kMaxElem));
      continue;
    }
    for (int n = 1; n <= S.ELEMCNT[w]; ++n)
      if (std::string why = fault(w, parseElem(S.ELEM(w, n))); !why.empty())
        faults.push_back(why);
  }
  if (S.ACTIVE != 0) {
    if (S.CURWIN < 1 || S.CURWIN > kWindows)
      faults.push_back("an element is carried outside every window");
    else if (std::string why = fault(S.CURWIN, parseElem(S.CURELEM)); !why.empty())
      faults.push_back(why + " (the element carried)");
  }
  return faults;
}

Outside OUTSIDE(const VxState& S, const int (&lines)[kWindows + 1]) {
  Outside out;
  for (int w = 1; w <= kWindows; ++w) {
    for (int n = 1; n <= S.ELEMCNT[w] && n <= kMaxElem; ++n)
      if (elemLine(S.ELEM(w, n)) > lines[w]) ++out.elements;
    // Window line L is kept at TEXT(w, L + 1): with lines[w] = 4 the scan begins at L = 5, entry
    // 6.
    for (int L = std::max(lines[w], 0) + 1; L <= kMaxLines; ++L)
      if (!rtrim(S.TEXT(w, L + 1)).empty()) ++out.textLines;
  }
  return out;
}

void CUTOUTSIDE(VxState& S) {
  for (int w = 1; w <= kWindows; ++w) {
    int kept = 0;
    for (int n = 1; n <= S.ELEMCNT[w] && n <= kMaxElem; ++n) {
      std::string rec = std::move(S.ELEM(w, n));
      S.ELEM(w, n).clear();
      if (elemLine(rec) <= S.WINLEN[w]) S.ELEM(w, ++kept) = std::move(rec);
    }
    S.ELEMCNT[w] = kept;
    for (int L = std::max<int>(S.WINLEN[w], 0) + 1; L <= kMaxLines; ++L)
      S.TEXT(w, L + 1).clear();
  }
}

}  // namespace orv
