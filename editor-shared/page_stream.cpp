#include "editor-shared/page_stream.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/pad.h"
#include "base/sha256.h"
#include "base/text.h"
#include "editor-shared/canvas_windows.h"
#include "editor-shared/dictionary.h"
#include "forms/element.h"
#include "editor-shared/file_slots.h"
#include "editor-shared/form.h"
#include "editor-shared/form_list.h"
#include "editor-shared/style_sheets.h"
#include "runtime/screen.h"

namespace orv {
namespace {

constexpr int kHeaderSize = 13, kItemHead = 6;
// An item fits in one record part, so readers that refill by parts always hold a whole item.
constexpr size_t kMaxItemData = kPagePart - kItemHead;

void item(std::string& out, int digit, char letter, int index, std::string_view data) {
  data = data.substr(0, std::min(data.size(), kMaxItemData));
  out += static_cast<char>('0' + digit);
  out += letter;
  out += mki(index);
  out += mki(data.size());
  out += data;
}

// The highest entry of a name row that is not empty.
int lastUsed(const Arr2<std::string, 4, kMaxCombined>& t, int row) {
  for (int n = kMaxCombined; n >= 1; --n)
    if (!t(row, n).empty()) return n;
  return 0;
}

// The elements of each window close up in stream order: an index the stream skipped or used
// twice leaves no hole and no count beyond the entries.
void closeUpElements(VxState& S) {
  for (int w = 1; w <= kWindows; ++w) {
    int n = 0;
    for (int k = 1; k <= kMaxElem; ++k) {
      if (S.ELEM(w, k).empty()) continue;
      std::string e = std::move(S.ELEM(w, k));
      S.ELEM(w, k).clear();
      S.ELEM(w, ++n) = std::move(e);
    }
    S.ELEMCNT[w] = n;
  }
}

// Combined-field elements refer to their field by number; the number is found again by name.
void relinkCombined(VxState& S) {
  for (int w = 1; w <= kWindows; ++w) {
    const int g = w == kItemWin ? 2 : 1;
    for (int n = 1; n <= S.ELEMCNT[w]; ++n) {
      std::string& e = S.ELEM(w, n);
      if (!elemCombined(e)) continue;
      const std::string name = rtrim(elemName(e));
      int found = 0;
      for (int k = 1; k <= kMaxCombined && found == 0; ++k)
        if (!S.CF(g, k).empty() && rtrim(S.CF(g, k)) == name) found = k;
      putI16(e, 14, found);
    }
  }
}

bool inRange(int v, int lo, int hi) {
  return v >= lo && v <= hi;
}

}  // namespace

bool storedField(std::string_view desc) {
  return desc.size() >= 13 && (desc[12] == 'C' || desc[12] == 'F');
}

std::string PAGESTREAM(const VxState& S) {
  std::string out = "1.0";
  for (int v : {8, S.HDRLINES, S.FTRLINES, S.ITEMLINES, S.PAGELINES}) out += mki(v);
  for (int idx = 2; idx <= kMaxLines + 1; ++idx)
    for (int w = 1; w <= kWindows; ++w)
      if (std::string line = rtrim(S.TEXT(w, idx)); !line.empty()) item(out, w, 'U', idx, line);
  for (int g = 1; g <= kGroups; ++g) {
    for (int f = 1; f <= std::min<int>(S.WGNFILE[g], kMaxFiles); ++f) {
      if (std::string name = rtrim(S.WGFILE(g, f)); !name.empty()) item(out, g, 'F', f, name);
      if (std::string mark = rtrim(S.WGMARK(g, f)); !mark.empty()) item(out, g, 'J', f, mark);
    }
  }
  for (int w = 1; w <= kWindows; ++w)
    for (int n = 1; n <= std::min<int>(S.ELEMCNT[w], kMaxElem); ++n)
      if (!S.ELEM(w, n).empty()) item(out, w, 'D', n, S.ELEM(w, n));
  for (int row = 1; row <= 4; ++row)
    for (int n = 1; n <= kMaxCombined; ++n)
      if (!S.CF(row, n).empty()) item(out, row, 'C', n, S.CF(row, n));
  for (int g = 1; g <= kGroups; ++g) {
    for (int n = 1; n <= std::min<int>(S.WGNFLD[g], kMaxFields); ++n) {
      if (!storedField(S.WGDESC(g, n))) continue;
      item(out, g, 'S', n, S.WGDESC(g, n));
      item(out, g, 's', n, S.WGFLD(g, n));
    }
  }
  for (int row = 1; row <= 4; ++row)
    for (int n = 1; n <= kMaxFormula; ++n)
      if (!S.FORMULA(row, n).empty()) item(out, row, 'A', n, S.FORMULA(row, n));
  // A ruler without tab stops is the one every reset builds: nothing to keep.
  if (S.RULER[1].find(kTabStop) != std::string::npos) item(out, 1, 'R', 1, S.RULER[1]);
  for (int w = 1; w <= kWindows; ++w) item(out, w, 'P', 1, mki(S.WPRINT[w]) + S.WTAG[w]);
  if (!S.STYLE.empty()) item(out, 1, 'V', 1, S.STYLE);
  if (!S.PRTOPT.empty()) item(out, 1, 'B', 1, S.PRTOPT);
  out += "99";
  size_t parts = std::max<size_t>(1, (out.size() + kPagePart - 1) / kPagePart);
  out.resize(parts * kPagePart, ' ');
  return out;
}

bool LOADSTREAM(VxState& S, std::string_view stream, const FileLoader& loadFile) {
  CLEARFORM(S);
  // Bytes past the last record read as blanks, as a record that cannot be read does.
  std::string s(stream);
  s.resize(std::max<size_t>(kPagePart, (s.size() + kPagePart - 1) / kPagePart * kPagePart), ' ');
  if (s.compare(0, 3, "1.0") != 0) {
    relinkCombined(S);
    return stream.empty();  // a page without records is the reset page
  }
  bool sound = true;
  const int hdr = getI16(s, 5), ftr = getI16(s, 7), itm = getI16(s, 9), page = getI16(s, 11);
  // Line counts no window can have are damage: the page keeps the geometry it had.
  if (inRange(hdr, 0, kMaxLines) && inRange(ftr, 0, kMaxLines) && inRange(itm, 0, kMaxLines) &&
      inRange(page, 0, kMaxLines)) {
    S.HDRLINES = hdr, S.FTRLINES = ftr, S.ITEMLINES = itm, S.PAGELINES = page;
    CLEARFORM(S);
  } else {
    sound = false;
  }
  int lastS = 0;  // group of the S item just read, for the name that follows it
  bool ended = false;
  for (size_t pos = kHeaderSize; pos + kItemHead <= s.size();) {
    const char digitCh = s[pos], letter = s[pos + 1];
    if (digitCh < '1' || digitCh > '4') {
      ended = s.compare(pos, 2, "99") == 0;
      break;
    }
    const int d = digitCh - '0', index = getI16(s, pos + 2), len = getI16(s, pos + 4);
    if (len < 0 || pos + kItemHead + static_cast<size_t>(len) > s.size()) break;
    const std::string data = s.substr(pos + kItemHead, static_cast<size_t>(len));
    pos += kItemHead + static_cast<size_t>(len);
    const bool win = d <= kWindows, grp = d <= kGroups;
    const int afterS = lastS;
    lastS = 0;
    bool used = true;  // the item could be stored where it belongs
    switch (letter) {
      case 'U':
        used = win && inRange(index, 2, S.WINLEN[d] + 1);
        if (used) S.TEXT(d, index) = PADR(data, S.MAXCOL);
        break;
      case 'F':
        used = grp && S.WGNFILE[d] < kMaxFiles;
        if (used) loadFile(S, d, data);
        break;
      case 'J':
        used = grp && inRange(index, 1, kMaxFiles);
        if (used) S.WGMARK(d, index) = data;
        break;
      case 'D':
        used = win && inRange(index, 1, kMaxElem) && S.ELEM(d, index).empty();
        if (win && inRange(index, 1, kMaxElem)) S.ELEM(d, index) = data;
        break;
      case 'C':
        used = inRange(index, 1, kMaxCombined);
        if (used) S.CF(d, index) = data;
        break;
      case 'S':
        // Formula entries have 13 bytes, vertical combined fields their part lengths too.
        used = grp && S.WGNFLD[d] < kMaxFields && storedField(data);
        if (used) {
          S.WGDESC(d, ++S.WGNFLD[d]) = data;
          S.WGFLD(d, S.WGNFLD[d]).clear();
          lastS = d;
        }
        break;
      case 's':
        used = afterS == d;
        if (used) S.WGFLD(d, S.WGNFLD[d]) = data;
        break;
      case 'A':
        used = inRange(index, 1, kMaxFormula);
        if (used) S.FORMULA(d, index) = data;
        break;
      case 'R':
        // Cut or completed to the canvas width from the plain ruler.
        S.RULER[1].replace(0, std::min<size_t>(data.size(), S.RULER[1].size()),
                           data.substr(0, S.RULER[1].size()));
        break;
      case 'P':
        used = win && data.size() >= 2;
        if (used) S.WPRINT[d] = cvi(data), S.WTAG[d] = data.substr(2);
        break;
      case 'V':
        S.STYLE = data;
        break;
      case 'B':
        // An empty option is not stored again: the reset page's stays.
        if (!data.empty()) S.PRTOPT = data;
        break;
      default:
        break;  // a letter this editor does not know
    }
    sound = sound && used;
  }
  for (int g = 1; g <= kGroups; ++g) {
    S.CFCOUNT[g] = lastUsed(S.CF, g);
    S.FORMCNT[g] = lastUsed(S.FORMULA, g);
  }
  closeUpElements(S);
  relinkCombined(S);
  return sound && ended;
}

std::string defnKey(int form, int page, int seq) {
  return mki(form) + mki((page - 1) * 1000 + seq);
}

std::string titleKey(const VxState& S, std::string_view name) {
  return PADR(S.MODCODE, int(kTitleModule.size)) + PADR(S.PROGID, int(kTitleProgram.size)) +
         PADR(name, int(kTitleName.size));
}

std::string pageStamp(std::string_view stream) {
  const auto digest = sha256(stream);
  return hex(std::string_view(reinterpret_cast<const char*>(digest.data()), 16));
}

std::string STREAMREAD(VxState& S, int form, int page) {
  std::string stream;
  for (int seq = 1; seq <= kMaxSeq; ++seq) {
    if (BTGETEQ(S.BT, kDefnSlot, defnKey(form, page, seq), Lock::None) != Status::Ok) break;
    stream += PADR(getText(S.BT.BTDATA[kDefnSlot], kDefnPart), kPagePart);
  }
  return stream;
}

PageRead LOADPAGE(VxState& S, int form, int page) {
  if (Status st = BTOPEN(S.BT, kDefnSlot, 0, S.DEFNFILE, ""); st != Status::Ok) return {st, false};
  const std::string stream = STREAMREAD(S, form, page);
  const Status st = BTCLOSE(S.BT, kDefnSlot);
  const bool whole = LOADSTREAM(
      S, stream, [](VxState& T, int g, const std::string& name) { DDFLOAD(T, name, g); });
  S.PAGESTAMP = pageStamp(stream);
  if (!S.STYLE.empty()) STYLELOAD(S);
  return {st, true, !whole};
}

}  // namespace orv
