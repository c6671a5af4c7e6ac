// The shared state block of the form designer: the one form in memory, the options and the
// screen windows, declared alike by the editor and its three overlay programs. It survives a
// program start as the byte image written by saveState and read back by loadState.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "editor-shared/file_slots.h"
#include "editor-shared/history.h"
#include "forms/limits.h"
#include "runtime/array1.h"

namespace orv {

// Limits of the designer's own tables; the form's are in forms/limits.h.
constexpr int kMaxTags = 128, kPickLen = 250;

// Members in the order of the image. A value-initialised block is the zeroed block of a first
// start (CURWIN = 0).
struct VxState {
  BtSlotTable BT;
  int FORMID = 0;
  std::string FORMNAME;
  int PAGE = 0;
  std::string MODCODE;
  std::string PROGID;
  std::string RESERVED1;  // kept so the members behind it stay in place
  std::string COMPDIR;
  std::string ELEMHELP;
  std::string HELPLINE;
  Arr2<std::string, kWindows, kMaxElem> ELEM;
  Arr1<int, kWindows> ELEMCNT;
  int ACTIVE = 0;
  std::string SCRBUF;
  std::string CURELEM;
  std::string RESERVED2;
  std::string TITLFILE;
  std::string DEFNFILE;
  std::string CONFIGFILE;
  std::string STYLEDIR;
  // In the third reserved slot: the stamp of the current page as the form file held it when
  // this station loaded or saved it, so that a save sees a page changed at another station.
  std::string PAGESTAMP;
  int RESWIN = 0;
  int OVERHANG = 0;
  int ANCHOR = 0;
  int HIDEDATA = 0;
  int HDRLINES = 0;
  int FTRLINES = 0;
  int PAGELINES = 0;
  int ITEMLINES = 0;
  Arr1<int, kWindows> WINROW;
  Arr1<int, kWindows> WINVIS;
  Arr1<int, kWindows> WINLEN;
  int LEFTCOL = 0;
  int MAXCOL = 0;
  int VIEWW = 0;
  Arr2<int, kWindows, 2> WPOS;  // (w, 1) lines scrolled off above, (w, 2) cursor row in view
  Arr1<int, 2> HPOS;            // (1) columns scrolled off left, (2) cursor column in view
  Arr1<int, kWindows> WSTATE;
  Arr1<std::string, kWindows> WDESC;
  Arr2<std::string, kWindows, kMaxLines + 1> TEXT;  // line L of window w is TEXT(w, L + 1)
  Arr1<std::string, 2> RULER;
  int CURWIN = 0;
  int CURGRP = 0;
  int FUNC = 0;
  Arr2<std::string, 4, kMaxCombined> CF;  // rows 1-2 names of group 1-2, rows 3-4 definitions
  Arr1<int, kGroups> CFCOUNT;
  Arr2<std::string, kGroups, kMaxFields> WGFLD;
  Arr2<std::string, kGroups, kMaxFields> WGDESC;
  Arr1<int, kGroups> WGNFLD;
  Arr2<std::string, kGroups, kMaxFiles> WGFILE;
  Arr2<std::string, kGroups, kMaxFiles> WGMARK;
  Arr1<int, kGroups> WGNFILE;
  Arr2<std::string, 4, kMaxFormula> FORMULA;
  Arr1<int, kGroups> FORMCNT;
  Arr1<int, kWindows> WPRINT;
  Arr1<std::string, kWindows> WTAG;
  std::string PRTOPT;
  std::string STYLE;
  int DIRTY = 0;
  int CANTOTAL = 0;
  int INSMODE = 0;
  Arr1<std::string, kPickLen> PICKLIST;
  Arr1<std::string, kMaxTags> TAGLIST;
  // Not in the fixed part: the image carries it after the texts, as a tagged section.
  VxHistory UNDO;
};

// Size of the fixed part of the image; the texts of the string slots follow it.
constexpr int kStateFixedSize = 7956;
// The kind name of the block for program starts.
constexpr std::string_view kStateKind = "VXEDIT";

// The image: the fixed part with integers in place, 16 bits each, and a 4-byte length in each
// string slot (two-dimensional arrays with the first index varying fastest), then the texts in
// slot order, then, once the page has a history, the section "HIST": a 2-byte version, a 4-byte
// length and the history. A reader skips a section of a version it does not know (the history is
// empty). A member no 16-bit field can hold is refused as putI16 refuses it.
std::string saveState(const VxState& s);
// The block of an image; nullopt for an image that is short, too long or inconsistent.
std::optional<VxState> loadState(std::string_view image);
// The block handed over by the program that started this one; the zeroed block when there is
// none or it cannot be read.
VxState inheritedState();

}  // namespace orv
