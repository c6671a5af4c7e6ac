#include "editor-shared/page_stream.h"

#include <algorithm>

#include "base/pad.h"
#include "editor-shared/dictionary.h"
#include "editor-shared/file_slots.h"
#include "editor-shared/form.h"
#include "editor-shared/style_sheets.h"
#include "recman/btrv.h"

namespace orv {
FormFiles formFilesOf(const VxState& S) {
  return {S.MODCODE, S.PROGID, S.TITLFILE, S.DEFNFILE};
}

std::string titleKey(const VxState& S, std::string_view name) {
  return titleKey(formFilesOf(S), name);
}

StoredPage pageOf(const VxState& S) {
  StoredPage p;
  p.geometry = {S.HDRLINES, S.FTRLINES, S.ITEMLINES, S.PAGELINES};
  for (int w = 1; w <= kWindows; ++w) {
    for (int L = 1; L <= kMaxLines; ++L) p.text(w, L) = rtrim(S.TEXT(w, L + 1));
    for (int n = 1; n <= std::min<int>(S.ELEMCNT[w], kMaxElem); ++n)
      p.elements[w].push_back(S.ELEM(w, n));
    p.printCode[w] = S.WPRINT[w];
    p.tag[w] = S.WTAG[w];
  }
  for (int g = 1; g <= kGroups; ++g) {
    p.fileCount[g] = std::clamp<int>(S.WGNFILE[g], 0, kMaxFiles);
    for (int f = 1; f <= kMaxFiles; ++f) p.files(g, f) = S.WGFILE(g, f), p.joins(g, f) = S.WGMARK(g, f);
    for (int n = 1; n <= std::min<int>(S.WGNFLD[g], kMaxFields); ++n)
      if (storedField(S.WGDESC(g, n))) p.fields[g].push_back({n, {S.WGFLD(g, n), S.WGDESC(g, n)}});
  }
  p.combined = S.CF;
  p.formulas = S.FORMULA;
  // A ruler without tab stops is the one every reset builds: nothing to keep.
  if (S.RULER[1].find(kTabStop) != std::string::npos) p.ruler = S.RULER[1];
  p.style = S.STYLE;
  p.printOption = S.PRTOPT;
  return p;
}

std::string PAGESTREAM(const VxState& S) {
  return pageStream(pageOf(S));
}

bool PUTPAGE(VxState& S, const StoredPage& p, const FileLoader& loadFile) {
  S.HDRLINES = p.geometry.hdrLines, S.FTRLINES = p.geometry.ftrLines;
  S.ITEMLINES = p.geometry.itemLines, S.PAGELINES = p.geometry.pageLines;
  CLEARFORM(S);
  bool sound = true;
  for (int w = 1; w <= kWindows; ++w) {
    for (int L = 1; L <= kMaxLines; ++L)
      if (!p.text(w, L).empty()) S.TEXT(w, L + 1) = PADR(p.text(w, L), S.MAXCOL);
    int n = 0;
    for (const std::string& e : p.elements[w])
      if (n < kMaxElem) S.ELEM(w, ++n) = e;
    S.ELEMCNT[w] = n;
    S.WPRINT[w] = p.printCode[w];
    S.WTAG[w] = p.tag[w];
  }
  for (int g = 1; g <= kGroups; ++g) {
    // An own entry goes back to its place in the list: one made before a file was joined
    // stands before that file's fields, as the save found it. The main file comes first.
    const std::vector<OwnField>& own = p.fields[g];
    size_t next = 0;
    auto putOwn = [&](size_t end) {
      for (; next < end; ++next) {
        if (S.WGNFLD[g] >= kMaxFields) {
          sound = false;
          continue;
        }
        const int n = ++S.WGNFLD[g];
        S.WGFLD(g, n) = own[next].field.name;
        S.WGDESC(g, n) = own[next].field.desc;
      }
    };
    for (int f = 1; f <= p.fileCount[g]; ++f) {
      if (f > 1) putOwn(ownBefore(own, next, S.WGNFLD[g]));
      loadFile(S, g, p.files(g, f));
    }
    putOwn(own.size());
    for (int f = 1; f <= kMaxFiles; ++f) S.WGMARK(g, f) = p.joins(g, f);
  }
  S.CF = p.combined;
  S.FORMULA = p.formulas;
  for (int g = 1; g <= kGroups; ++g) {
    S.CFCOUNT[g] = usedNames(S.CF, g);
    S.FORMCNT[g] = usedNames(S.FORMULA, g);
  }
  // Cut or completed to the canvas width from the plain ruler.
  S.RULER[1].replace(0, std::min(p.ruler.size(), S.RULER[1].size()),
                     p.ruler.substr(0, S.RULER[1].size()));
  S.STYLE = p.style;
  S.PRTOPT = p.printOption;
  return sound;
}

bool LOADSTREAM(VxState& S, std::string_view stream, const FileLoader& loadFile) {
  const PageReading r =
      readPage(stream, {S.HDRLINES, S.FTRLINES, S.ITEMLINES, S.PAGELINES});
  const bool put = PUTPAGE(S, r.page, loadFile);
  return r.whole && put;
}

PageRead LOADPAGE(VxState& S, int form, int page) {
  std::string stream;
  Status st;
  {
    // The page's records read in batches; held no longer, for a file's fields that cannot be
    // loaded are told and wait for a key.
    HeldReads held;
    st = BTOPEN(S.BT, kDefnSlot, 0, S.DEFNFILE, "");
    if (st != Status::Ok) return {st, false};
    stream = STREAMREAD(S.BT, form, page);
    st = BTCLOSE(S.BT, kDefnSlot);
  }
  const bool whole = LOADSTREAM(
      S, stream, [](VxState& T, int g, const std::string& name) { DDFLOAD(T, name, g); });
  S.PAGESTAMP = pageStamp(stream);
  if (!S.STYLE.empty()) STYLELOAD(S);
  return {st, true, !whole};
}

}  // namespace orv
