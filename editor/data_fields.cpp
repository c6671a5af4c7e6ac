/*
 * Turns a chosen data field into the element the cursor carries and edits the parameters of that
 * element. DATAFIELD builds a record from the field lists and passes it to holdElem; PARMWIN
 * parses CURELEM, works on a copy and writes a new record only when the changes are saved. The
 * lookups between them connect an element's name with the field descriptions and formulas in
 * VxState.
 */
#include "editor/data_fields.h"

#include <cmath>

#include "base/bytes.h"
#include "base/cp437.h"
#include "base/number_mask.h"
#include "base/pad.h"
#include "editor-shared/dictionary.h"
#include "editor-shared/editor_colors.h"
#include "editor-shared/help_topics.h"
#include "editor-shared/print_names.h"
#include "editor/canvas_loop.h"
#include "entry/entry_field.h"
#include "forms/element.h"
#include "runtime/screen.h"
#include "screen/choice_field.h"
#include "screen/color_schemes.h"
#include "screen/message_box.h"
#include "screen/picklist.h"
#include "screen/picture.h"
#include "screen/prompt_lines.h"
#include "screen/shortlist.h"
#include "screen/status_line.h"

namespace orv {
namespace {

constexpr char kTotalMark = '\xe4';  // "Σ"

// The list state given to BOUNCE, kept between calls of DATAFIELD; EDITWIN empties it when a
// window edit begins.
std::string fieldListState;

int descType(std::string_view desc) {
  // A description too short to hold the type byte gives -1, which matches no type tested here.
  return desc.size() > 6 ? static_cast<unsigned char>(desc[6]) : -1;
}
int descSize(std::string_view desc) {
  return getI16(desc, 9);
}

// The default print format of a new element of field n of group g.
std::string defaultFormat(const VxState& S, int g, int n) {
  // The two characters at offset 12 tell the kind of field: "X " gets a format by its data type,
  // "F " the one stored with its formula. An empty result makes DATAFIELD take the print length
  // from the field size.
  const std::string& desc = S.WGDESC(g, n);
  const std::string type = getText(desc, 12, 2);
  if (type == "X ") {
    if (descType(desc) == 1) return "-##,###";
    if (descType(desc) == 9 || S.WGFLD(g, n).find('~') != std::string::npos)
      return "-###,###,###.##";
    return "";
  }
  if (type == "F ") return formulaFormat(S, g, S.WGFLD(g, n));
  return "";
}

bool begins(std::string_view s, std::string_view p) {
  return s.substr(0, p.size()) == p;
}

// The parameters being edited.
struct Parms {
  // The working copy behind the window. The first letters of typeName decide which lines and steps
  // exist: "COM" has neither format nor length, while "STR" and "SYS" can have a length. A change
  // to the type names therefore changes the window too.
  std::string name, typeName, format, tag;
  int printLen = 0, code = 0, pages = kEveryPage;
  bool combined() const { return begins(typeName, "COM"); }
  bool hasLength() const { return begins(typeName, "STR") || begins(typeName, "SYS"); }
};

// The pages an element prints on, by its PrintOn value, as the window lists them.
constexpr std::string_view kPrintOnNames = "EVERY PAGE,CONTINUATION,LAST PAGE,NEXT PAGE NO.";
// The position here is the stored value and must follow the order of kPrintOnNames: the third
// choice, "LAST PAGE", is stored as 2.
constexpr std::string_view kPrintOnName[] = {"EVERY PAGE", "CONTINUATION", "LAST PAGE",
                                             "NEXT PAGE NO."};
std::string printOnName(int pages) {
  return pages >= kEveryPage && pages <= kContinuationNext ? std::string(kPrintOnName[pages])
                                                           : std::to_string(pages);
}

// The window; the element's values are put in, the format and length lines only for an
// element that has them.
constexpr std::string_view kParmsPicture[] = {
    "╔═════════════════════════╡ Data Field Parameters ╞════════════════════════╗",
    "║                                                                          ║",
    "║  Field name:                                                             ║",
    "║                                                                          ║",
    "║  Field type:                                                             ║",
    "║                                                                          ║",
    "╟┬────────────────────────────────────────────────────────────────────────┬╢",
    "║│                                                                        │║",
    "║│ Print pitch:                                                           │║",
    "║│                                                                        │║",
    "║│ Print attribute:                                                       │║",
    "║│                                                                        │║",
    "║│ Paragraph tag:                                                         │║",
    "║│                                                                        │║",
    "║│                                                                        │║",
    "║│                                                                        │║",
    "║│ Print on:                                                              │║",
    "╟┴────────────────────────────────────────────────────────────────────────┴╢",
    "║                                                                          ║",
    "╚══════════════════════════════════════════════════════════════════════════╝",
};
constexpr int kFormatLine = 15;

void drawParms(const Parms& p) {
  SETCLR(clr::Menu);
  Picture picture(kParmsPicture);
  picture.put(3, 17, PADR(p.name, 20))
      .put(5, 17, PADR(p.typeName, 20))
      .put(9, 23, PADR(PITCHNAME(p.code), 20))
      .put(11, 23, PADR(ATTRNAME(p.code), 20))
      .put(13, 23, PADR(p.tag, 30))
      .put(17, 23, PADR(printOnName(p.pages), 20));
  if (!p.combined()) {
    picture.put(kFormatLine, 4, "Print format:      " + PADR(p.format, 20));
    if (p.hasLength())
      picture.put(kFormatLine, 47, "Print length:      " + FMTNUM(p.printLen, "###,###"));
  }
  // With the corner at row 3, column 3, picture position (9, 23) is screen position (11, 25),
  // where PARMWIN opens the pitch field. Moving the window or a line means moving the entry
  // positions there as well.
  picture.draw(3, 3);
}

// Steps of the field sequence.
enum class Step { Pitch, Attribute, Tag, Format, Length, PrintOn, Choice };

}  // namespace

int FINDFLD(const VxState& S, int g, std::string_view name) {
  if (g < 1 || g > kGroups) return 0;
  // Stored names lose their trailing blanks but the given name does not, so it has to come
  // trimmed. The cap keeps an oversized count from reading past the list.
  for (int n = 1; n <= std::min<int>(S.WGNFLD[g], kMaxFields); ++n)
    if (rtrim(S.WGFLD(g, n)) == name) return n;
  return 0;
}

std::string formulaFormat(const VxState& S, int g, std::string_view name) {
  for (int k = 1; k <= kMaxFormula; ++k) {
    if (S.FORMULA(g, k).empty() || rtrim(S.FORMULA(g, k)) != rtrim(name)) continue;
    // The definition that belongs to name k is kept two groups further on. It holds two lengths in
    // 4 bytes, then the expression, then the format: an expression of 10 characters puts the
    // format at offset 14.
    const std::string& def = S.FORMULA(g + 2, k);
    const int exprLen = std::max<int>(0, getI16(def, 0)), fmtLen = std::max<int>(0, getI16(def, 2));
    const size_t at = std::min(def.size(), static_cast<size_t>(4 + exprLen));
    return def.substr(at, static_cast<size_t>(fmtLen));
  }
  return "";
}

std::string fieldTypeName(const VxState& S, std::string_view elem) {
  const Elem e = parseElem(elem);
  if (e.type == "CV") return "COMBINED VERTICAL";
  if (e.type == "CH") return "COMBINED HORIZONTAL";
  if (e.type == "F ") return "FORMULA";
  if (e.type == "S ") return "SYSTEM DEFAULT";
  if (e.type != "X ") return "UNSUPPORTED";
  if (e.name.find('~') != std::string::npos) return "FREE FORM NUMERIC";
  int g = S.CURGRP == 2 ? 2 : 1;
  std::string name = e.name;
  // A total is named like "Σ(AMOUNT)", 9 bytes in all: the first two and the closing bracket are
  // cut, which keeps 9 - 3 = 6. Totals are looked up in group 2 whatever the current group is.
  if (begins(name, std::string{kTotalMark, '('})) {
    g = 2;
    name =
        name.substr(2, name.size() > 2 && name.back() == ')' ? name.size() - 3 : std::string::npos);
  }
  // A field that left its group since the element was placed has no data type to show.
  const int n = FINDFLD(S, g, name);
  if (n == 0) return "UNSUPPORTED";
  return typeName(descType(S.WGDESC(g, n)), descSize(S.WGDESC(g, n)));
}

void FIELDLISTRESET() {
  fieldListState.clear();
}

EditResult DATAFIELD(VxState& S) {
  const int g = S.CURGRP == 2 ? 2 : 1, w = S.CURWIN;
  if (S.WGNFLD[g] == 0) {
    ERRMSG(
        "No fields have been defined yet.~~You must select at least one file~before you can "
        "select a field.~");
    return std::nullopt;
  }
  // Checked before the list opens, since a full window would refuse the element when it is put
  // down.
  if (S.ELEMCNT[w] >= kMaxElem) {
    ERRMSG("Maximum of 50 fields are~already used in this window.~");
    return std::nullopt;
  }
  PROMPT(25, 1, "Esc=Cancel");
  const int n = BOUNCE(3, 4, 17, kMessageStyle, "Select Data Field", column(S.WGFLD, g),
                       vxtopic::SelectDataField, fieldListState, "");
  if (n == 0) return std::nullopt;
  Elem e;
  e.line = cursorLine(S, S.CURWIN), e.col = cursorCol(S);
  e.name = S.WGFLD(g, n);
  e.type = getText(S.WGDESC(g, n), 12, 2);
  e.format = defaultFormat(S, g, n);
  // A format fixes the print length: "-###,###,###.##" gives 15.
  e.printLen = e.format.empty() ? descSize(S.WGDESC(g, n)) : static_cast<int>(e.format.size());
  e.fieldNo = n;
  // A combined field is numbered by its place in CF, not in the pick list; the number stays 0 when
  // no name matches.
  if (e.type[0] == 'C') {
    e.fieldNo = 0;
    for (int k = 1; k <= kMaxCombined && e.fieldNo == 0; ++k)
      if (!S.CF(g, k).empty() && rtrim(S.CF(g, k)) == rtrim(e.name)) e.fieldNo = k;
  }
  S.DIRTY = -1;
  holdElem(S, elemRecord(e));
  // No loop code is returned, so the window edit goes on with the new element carried.
  return std::nullopt;
}

void PARMWIN(VxState& S) {
  const Elem e = parseElem(S.CURELEM);
  Parms p;
  p.name = e.name, p.printLen = e.printLen, p.code = e.printCode, p.format = e.format;
  // An element without a tag shows "Body Text", and saving puts those words into the record.
  p.tag = e.tag.empty() ? "Body Text" : e.tag;
  p.pages = e.pages;
  p.typeName = fieldTypeName(S, S.CURELEM);
  STATLINE();
  drawParms(p);
  const Topic fmtHelp = begins(p.typeName, "FREE") || begins(p.typeName, "FORM") ||
                                begins(p.typeName, "INTE") || begins(p.typeName, "SING") ||
                                begins(p.typeName, "DOUB")
                            ? vxtopic::NumberFormat
                            : vxtopic::TextFormat;
  // Each step runs one field and picks the next from how it was left: forward on acceptance, back
  // on Previous, and from most fields to the save question on Esc. Combined elements go from Tag
  // straight to PrintOn.
  Step step = Step::Pitch;
  for (;;) {
    FieldExit done = FieldExit::Accepted;
    switch (step) {
      case Step::Pitch:
        // Pitch and attribute are both held in p.code, so this step and the next work on the same
        // number.
        done = PICKPITCH(11, 25, 10, 50, p.code);
        step = done == FieldExit::Escaped || done == FieldExit::Previous ? Step::Choice
                                                                         : Step::Attribute;
        break;
      case Step::Attribute:
        done = PICKATTR(13, 25, 10, 50, p.code);
        step = done == FieldExit::Escaped    ? Step::Choice
               : done == FieldExit::Previous ? Step::Pitch
                                             : Step::Tag;
        break;
      case Step::Tag:
        done = PICKTAG(S, 15, 25, 10, 50, p.tag);
        step = done == FieldExit::Escaped    ? Step::Choice
               : done == FieldExit::Previous ? Step::Attribute
               : p.combined()                ? Step::PrintOn
                                             : Step::Format;
        break;
      case Step::Format: {
        PROMPT(3, 3, "Please enter output format for value|Esc=Done");
        std::string mode = "!";
        EntryResult r = ENTRY(17, 25, 20, 80, 0, p.format, fmtHelp, mode, "");
        p.format = rtrim(r.text);
        // A format sets the length to its own size. An empty one keeps the former length, which
        // the Length step then offers for string and system elements.
        if (!p.format.empty()) p.printLen = static_cast<int>(p.format.size());
        drawParms(p);
        step = r.exitCode == FieldExit::Escaped    ? Step::Choice
               : r.exitCode == FieldExit::Previous ? Step::Tag
               : p.hasLength() && p.format.empty() ? Step::Length
                                                   : Step::PrintOn;
        break;
      }
      case Step::Length: {
        PROMPT(3, 3, "Please enter print length|Esc=Done");
        double len = p.printLen;
        done = NUMENTRY(17, 68, "###,###", p.printLen, len, vxtopic::PrintLength);
        p.printLen = static_cast<int>(std::nearbyint(len));
        step = done == FieldExit::Previous ? Step::Format : Step::PrintOn;
        break;
      }
      case Step::PrintOn: {
        PROMPT(3, 3, "Select pages to print on|Alt-Z=List Choices|F7,F8=Prior,Next|Esc=Done");
        const Choice c = CHOICEL(19, 25, 15, PopUp{10, 50, 4, kMessageStyle, "Print On"},
                                 printOnName(p.pages), kPrintOnNames, vxtopic::PrintOn);
        // An index outside the list leaves the pages as they were.
        if (c.index >= 1 && c.index <= 4) p.pages = c.index - 1;
        drawParms(p);
        step = c.code == FieldExit::Previous ? (p.combined() ? Step::Tag : Step::Format)
                                             : Step::Choice;
        break;
      }
      case Step::Choice: {
        PROMPT(3, 3, "Esc=Back up");
        const int choice = BOUNCEL(14, 32, kMessageStyle, "", "Save changes,Cancel changes",
                                   vxtopic::SaveOrCancel, "");
        if (choice == 0) {
          // Backing out of the question returns to the first field with the edits still in p.
          step = Step::Pitch;
          break;
        }
        if (choice == 1) {
          // Starting from the parsed original keeps the position, name, type and field number,
          // which this window does not edit.
          Elem saved = e;
          saved.printLen = p.printLen, saved.printCode = p.code;
          saved.format = p.format, saved.tag = p.tag, saved.pages = p.pages;
          S.CURELEM = elemRecord(saved);
          S.DIRTY = -1;
        }
        // Cancelling ends here too, with CURELEM untouched, so the key action that compares the
        // record before and after sees no change.
        return;
      }
    }
  }
}

}  // namespace orv
