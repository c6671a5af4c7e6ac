/*
 * Lets the user build a combined field out of data fields and fixed texts, row by row, in a
 * full-screen dialog. COMBINE runs it as a state machine: each step function shows its prompt,
 * reads the answer and returns the next Step until one returns End. The steps share one Run, a
 * working copy of the field under edit, and saveField alone carries that copy into VxState, so
 * leaving without saving needs no undo. A data field part has a smaller machine of its own in
 * fieldPart, whose PartStep functions store the part as they go.
 */
#include "overlay1/combined_fields.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <span>

#include "base/bytes.h"
#include "base/cp437.h"
#include "base/pad.h"
#include "base/text.h"
#include "editor-shared/help_topics.h"
#include "editor-shared/print_names.h"
#include "entry/entry_field.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "screen/calc.h"
#include "screen/choice_field.h"
#include "screen/color_schemes.h"
#include "screen/message_box.h"
#include "screen/picklist.h"
#include "screen/picture.h"
#include "screen/prompt_lines.h"
#include "screen/shortlist.h"
#include "screen/status_line.h"
#include "screen/topic_help.h"

namespace orv {
namespace {

constexpr int kNameLen = 20, kTextLen = 80;
constexpr int kMenuScheme = 6;
constexpr int kBoxRow = 3, kBoxCol = 3, kBoxWidth = 75;
// The 70 cells of a part fill columns 6 to 75, just inside the bars at kMarkLeft and kMarkRight
// that also carry the row marks.
constexpr int kFirstPartRow = 10, kPartCol = 6, kPartWidth = 70;
constexpr int kMarkLeft = 4, kMarkRight = 76;

// A box glyph takes several bytes in UTF-8 but one in CP437, so it is converted first and then
// repeated; n is a count of screen cells.
std::string bar(const char* glyph, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += cp437(glyph);
  return out;
}

// Also names the current choice in chooseOrientation, so the words must stay equal to the entries
// of that list.
std::string orientationName(int orientation) {
  return orientation == kVertical ? "Vertical" : "Horizontal";
}

// What one editing run works on; nothing of it outlives the run.
struct Run {
  Run(VxState& state, int group) : S(state), g(group) {}
  VxState& S;
  int g;
  CfParts parts;
  int orientation = kHorizontal;
  std::string name;
  int fieldNo = 0;  // 0 = a new field
  bool isNew = true;
  // Index into parts, from 1 to kMaxParts; screenRow() and part() rely on that range.
  int row = 1;
  std::string listState;  // where the data field list was left

  // A fresh run: no parts, horizontal, no name, a new field.
  void reset() {
    parts = CfParts{};
    orientation = kHorizontal;
    name.clear();
    fieldNo = 0;
    isNew = true;
    row = 1;
    listState.clear();
  }

  // Part 1 is on screen row 10 and part 13, the last, on row 22.
  int screenRow() const { return kFirstPartRow + row - 1; }
  CfPart part() const { return parsePart(parts[row]); }
  void store(const CfPart& p) { parts[row] = partRecord(p); }
  // The group's field names, as far as they are loaded.
  Items fields() const {
    // The count becomes the length of a span, so it is held within 0 to kMaxFields. The span
    // starts at the group's first name and needs the names of a group to lie next to each other.
    const int n = std::clamp<int>(S.WGNFLD[g], 0, kMaxFields);
    return Items(std::span<const std::string>(&S.WGFLD(g, 1), static_cast<size_t>(n)));
  }
  // Looks through the dictionary fields and the combined fields at once, as both have entries in
  // this list. Only the stored name is trimmed here; the caller passes its own already trimmed.
  bool nameUsed(const std::string& typed) const {
    for (int i = 1; i <= S.WGNFLD[g]; ++i)
      if (rtrim(S.WGFLD(g, i)) == typed) return true;
    return false;
  }
};

enum class Step { Start, Choose, New, Name, Orientation, Parts, Save, End };

// One row of the table, 70 cells whether filled or empty, with the inner bars in the same cells.
// Start, length and cut begin at screen columns 30, 39 and 46, where enterStart, enterLength and
// chooseCut open their entries, so a change of spacing here must be made there too.
std::string partText(std::string_view rec) {
  if (rec.empty())
    return std::string(20, ' ') + cp437(" │       │        │      │") + std::string(24, ' ');
  CfPart p = parsePart(rec);
  // A source of 25 characters shows its first 17 and three dots, 20 cells in all; the part itself
  // keeps the whole source.
  std::string source = p.source.size() > 20 ? p.source.substr(0, 17) + "..." : p.source;
  std::string text = PADR(source, 20) + cp437(" │  ") + RJUST(p.start, 4) + cp437(" │   ") +
                     RJUST(p.printLen, 4) + cp437(" │ ") + YESNO(std::string(1, char(p.cut))) +
                     cp437("  │ ") + PADR(p.format, 20);
  return PADR(text, kPartWidth);
}

// Draws the plain side bars on all rows first, which wipes the marks of the row left before, and
// then puts the two CP437 triangles (16 and 17) over the bars of the current row.
void drawParts(const Run& r) {
  SETCLR(kMenuScheme);
  for (int i = 1; i <= kMaxParts; ++i) {
    const int row = kFirstPartRow + i - 1;
    PRINTAT(row, kMarkLeft, cp437("│"));
    PRINTAT(row, kPartCol, partText(r.parts[i]));
    PRINTAT(row, kMarkRight, cp437("│"));
  }
  ColorPair p = GETCLR(kMenuScheme);
  COLORS(p.fg + 16, p.bg);
  PRINTAT(r.screenRow(), kMarkLeft, std::string(1, char(16)));
  PRINTAT(r.screenRow(), kMarkRight, std::string(1, char(17)));
  SETCLR(kMenuScheme);
}

// The window; the name, the orientation and the parts are put in.
constexpr std::string_view kWindowPicture[] = {
    "╔════════════════════════════╡ Combine fields ╞═══════════════════════════╗",
    "║                                                                         ║",
    "║  Field name:                                 Orientation:               ║",
    "║                                                                         ║",
    "╟┬──────────────────────┬───────┬────────┬──────┬────────────────────────┬╢",
    "║│ Field name or text   │ Start │ Length │ Cut? │ Format                 │║",
    "║├──────────────────────┼───────┼────────┼──────┼────────────────────────┤║",
    "║│                      │       │        │      │                        │║",
    "║│                      │       │        │      │                        │║",
    "║│                      │       │        │      │                        │║",
    "║│                      │       │        │      │                        │║",
    "║│                      │       │        │      │                        │║",
    "║│                      │       │        │      │                        │║",
    "║│                      │       │        │      │                        │║",
    "║│                      │       │        │      │                        │║",
    "║│                      │       │        │      │                        │║",
    "║│                      │       │        │      │                        │║",
    "║│                      │       │        │      │                        │║",
    "║│                      │       │        │      │                        │║",
    "║│                      │       │        │      │                        │║",
    "╟┴──────────────────────┴───────┴────────┴──────┴────────────────────────┴╢",
    "║                                                                         ║",
    "╚═════════════════════════════════════════════════════════════════════════╝",
};
constexpr int kFirstPartLine = kFirstPartRow - kBoxRow + 1;
// Seven lines above the parts, 13 parts and three lines below make 23; a change of kMaxParts
// without the matching picture lines does not compile.
static_assert(std::size(kWindowPicture) == kFirstPartLine + kMaxParts + 2);

void drawWindow(const Run& r) {
  SETCLR(kMenuScheme);
  Picture picture(kWindowPicture);
  picture.put(3, 18, PADR(r.name, kNameLen)).put(3, 63, PADR(orientationName(r.orientation), 10));
  for (int i = 1; i <= kMaxParts; ++i)
    picture.put(kFirstPartLine + i - 1, kPartCol - kBoxCol + 1, partText(r.parts[i]));
  picture.draw(kBoxRow, kBoxCol);
}

void prompt(std::string_view text) {
  PROMPT(kBoxRow, kBoxCol, text);
}

// What an entry field left: the characters typed, all of them when the field is full.
std::string typed(const EntryResult& e) {
  return e.typedLength < 0 ? e.text : e.text.substr(0, static_cast<size_t>(e.typedLength));
}

// Runs at the start and again after each save or cancel, so the user can go on to another field.
// The reset comes before the drawing, or the window would show the parts of the field just left.
Step start(Run& r) {
  if (r.S.WGNFLD[r.g] == 0) {
    ERRMSG(
        "No fields have been defined yet.~~You must select at least one file~before you can "
        "select a field.~");
    return Step::End;
  }
  r.reset();
  drawWindow(r);
  return Step::Choose;
}

// Esc in the list of names returns to the question of old or new; Esc at that question ends the
// editor.
Step choose(Run& r) {
  VxState& S = r.S;
  if (S.CFCOUNT[r.g] == 0) return Step::New;
  for (;;) {
    prompt("Esc=Cancel");
    int choice = BOUNCEL(13, 28, kMessageStyle, "", "Edit old field,Set up  new field",
                         vxtopic::CombinedFields, "");
    if (choice == 0) return Step::End;
    if (choice == 2) return Step::New;
    prompt("Please select combined field name you wish to edit|Esc=Cancel");
    std::string noState = "!";
    int n = BOUNCE(6, 27, 5, kMessageStyle, "Combined Field Names", column(S.CF, r.g),
                   vxtopic::ChooseCombined, noState, "");
    if (n == 0) continue;
    if (n > S.CFCOUNT[r.g]) {  // a stale name beyond the count
      BEEP();
      continue;
    }
    // Names stand in column g of CF and definitions in column g + 2 at the same index: group 1
    // uses columns 1 and 3, group 2 uses 2 and 4.
    const std::string& definition = S.CF(r.g + 2, n);
    r.fieldNo = n;
    r.orientation = cfOrientation(definition) == kVertical ? kVertical : kHorizontal;
    r.name = S.CF(r.g, n);
    r.isNew = false;
    r.parts = cfParts(definition);
    r.row = 1;
    drawWindow(r);
    // An old field goes straight to its parts. Its name is not asked for again, and saveField
    // relies on that name to find the entry in the field list.
    return Step::Parts;
  }
}

// Both limits are checked before anything is typed, because saving a new field takes a slot in CF
// and an entry in the group's field list.
Step newField(Run& r) {
  if (r.S.CFCOUNT[r.g] >= kMaxCombined) {
    ERRMSG("Maximum of" + str(kMaxCombined) +
           " combined fields for~this window are already set up.~");
    return Step::End;
  }
  if (r.S.WGNFLD[r.g] >= kMaxFields) {
    ERRMSG("Maximum of" + str(kMaxFields) + " fields for this~window are already loaded.~");
    return Step::End;
  }
  return Step::Name;
}

const char* const kDuplicate =
    "The field name you have entered is already used.~Please enter a unique field name.~";

Step enterName(Run& r) {
  for (;;) {
    prompt("Please enter field name and press Enter|Esc=Cancel");
    std::string mode = "!";
    EntryResult e = ENTRY(5, 20, kNameLen, kNameLen, 0, r.name, vxtopic::CombinedName, mode, "");
    const std::string name = rtrim(e.text);
    if (e.exitCode == FieldExit::Escaped) {
      // With no combined field defined, Choose would lead through New straight back to this entry,
      // so Esc has to end the editor here.
      if (r.S.CFCOUNT[r.g] == 0) return Step::End;
      if (name.empty()) return Step::Choose;
      // A typed name goes to the save choice only when it could be saved.
      if (r.nameUsed(name)) {
        ERRMSG(kDuplicate);
        continue;
      }
      r.name = name;
      return Step::Save;
    }
    // Kept before the checks, so that after a message the entry opens again with what was typed.
    // Up has no earlier entry to go to and just asks again.
    r.name = name;
    if (e.exitCode == FieldExit::Previous) continue;
    if (name.empty()) {
      ERRMSG("Please enter a new field name.~");
      continue;
    }
    if (r.nameUsed(name)) {
      ERRMSG(kDuplicate);
      continue;
    }
    return Step::Orientation;
  }
}

Step chooseOrientation(Run& r) {
  prompt(std::string("Select HORIZONTAL or VERTICAL orientation|") +
         (r.isNew ? "Esc=Back up" : "Esc=Done"));
  int choice = BOUNCEL(4, 49, kMessageStyle, "", "Horizontal,Vertical", vxtopic::Orientation,
                       orientationName(r.orientation));
  if (choice == 0) return r.isNew ? Step::Name : Step::Save;
  // The position in the list is stored as the orientation, so the list must keep the order of
  // kHorizontal and kVertical.
  r.orientation = choice;
  r.row = 1;
  drawWindow(r);
  return Step::Parts;
}

// After a part is done the cursor moves down; past the last row the field is saved.
Step nextRow(Run& r) {
  if (r.row == kMaxParts) return Step::Save;
  ++r.row;
  return Step::Parts;
}

// A number through the mask "####"; the exit code, and the value in value.
FieldExit numberEntry(const Run& r, int col, int& value, Topic helpTopic) {
  double out = value;
  const FieldExit code = NUMENTRY(r.screenRow(), col, "####", value, out, helpTopic);
  value = static_cast<int>(std::lround(out));
  return code;
}

// The steps of a field part in the order Enter takes them; Esc goes back to the choice of the
// field, Up to the step before. Done: on to the next row; Left: the part is left at the field
// choice.
enum class PartStep { Field, Start, Length, Cut, Format, Done, Left };

// A field part under edit: the part and the size of its field.
struct FieldPart {
  Run& r;
  CfPart p;
  // Bytes in the chosen data field, the upper limit for start and length. pickField sets it before
  // either of them is asked for.
  int size;
  // The part as it stands goes into the definition and onto the screen.
  void store() {
    r.store(p);
    drawParts(r);
  }
};

PartStep pickField(FieldPart& f) {
  prompt("Please select data field|Esc=Cancel");
  // The list opens where it was last left, with the part's present field as the current one; a
  // text part has no field to offer.
  const int n = BOUNCE(5, 47, 5, kMessageStyle, "Select Data Field", f.r.fields(),
                       vxtopic::PartField, f.r.listState, f.p.isText() ? "" : f.p.source);
  if (n == 0) return PartStep::Left;
  const std::string& desc = f.r.S.WGDESC(f.r.g, n);
  // The two characters at offset 12 mark a vertical combined field. The length test comes first
  // because dictionary entries may have shorter descriptors; a horizontal combined field may be
  // picked.
  if (desc.size() >= 14 && desc.substr(12, 2) == "CV") {
    ERRMSG("You may not select a vertically combined field.~Please select another data field.~");
    return PartStep::Field;
  }
  f.size = getI16(desc, 9);
  const std::string& chosen = f.r.S.WGFLD(f.r.g, n);
  // A different field starts as a whole: one of 30 bytes gets start 1, length 30, cut Yes and no
  // format. Picking the same field again keeps the part's settings.
  if (chosen != f.p.source)
    f.p.start = 1, f.p.printLen = f.size, f.p.cut = kCutYes, f.p.format.clear();
  f.p.source = chosen;
  f.p.size = f.size;
  f.store();
  return PartStep::Start;
}

PartStep enterStart(FieldPart& f) {
  prompt("Please enter starting byte (Range: 1-" + std::to_string(f.size) + ")|Esc=Cancel");
  int start = f.p.start;
  const FieldExit code = numberEntry(f.r, 30, start, vxtopic::StartingByte);
  const bool back = code == FieldExit::Escaped || code == FieldExit::Previous;
  // A field of no bytes (an empty combined field) has no valid start: Esc and Up must still
  // lead out, or the entry could never be left.
  if (f.size < 1 && back) return PartStep::Field;
  // Esc and Up are checked too, so a number out of range keeps the user here whichever key ended
  // the entry, and a valid one is stored even on the way back.
  if (RANGECHK(1, f.size, start)) return PartStep::Start;
  f.p.start = start;
  f.store();
  return back ? PartStep::Field : PartStep::Length;
}

PartStep enterLength(FieldPart& f) {
  // A 30-byte field started at byte 21 leaves 30 - 21 + 1 = 10 bytes. An earlier length of 30 is
  // cut to 10 before it is offered. As enterStart lets only a start within the field through, room
  // is at least 1.
  const int room = f.size - f.p.start + 1;
  if (f.p.printLen > room) f.p.printLen = room;
  prompt("Please enter bytes to print (Range: 1-" + std::to_string(room) + ")|Esc=Cancel");
  int length = f.p.printLen;
  const FieldExit code = numberEntry(f.r, 39, length, vxtopic::BytesToPrint);
  if (RANGECHK(1, room, length)) return PartStep::Length;
  f.p.printLen = length;
  f.store();
  return code == FieldExit::Escaped    ? PartStep::Field
         : code == FieldExit::Previous ? PartStep::Start
                                       : PartStep::Cut;
}

// One flag with two meanings: across, it cuts the trailing blanks of the field; down, it drops the
// field when it is blank.
PartStep chooseCut(FieldPart& f) {
  const bool across = f.r.orientation == kHorizontal;
  prompt(across ? "Cut trailing spaces off of this field?|Esc=Back up"
                : "Cut this field if blank?|Esc=Back up");
  const Choice c = CHOICEL(f.r.screenRow(), 46, 3, PopUp{11, 54, 2, kMessageStyle, "Cut?"},
                           YESNO(std::string(1, char(f.p.cut))), "Yes,No",
                           across ? vxtopic::CutTrailing : vxtopic::CutIfBlank);
  // The list position is the stored flag, 1 for Yes and 2 for No, as YESNO reads it. An index of 0
  // leaves the flag as it was.
  if (c.index > 0) f.p.cut = c.index;
  f.store();
  return c.code == FieldExit::Escaped    ? PartStep::Field
         : c.code == FieldExit::Previous ? PartStep::Length
                                         : PartStep::Format;
}

PartStep enterFormat(FieldPart& f) {
  prompt("Please enter format for the field|Esc=Cancel");
  std::string mode = "!";
  const EntryResult e =
      ENTRY(f.r.screenRow(), 54, 19, kTextLen, 0, f.p.format, vxtopic::PartFormat, mode, "");
  // The rows are drawn again before the exit code is looked at, so the table is whole on each way
  // out.
  drawParts(f.r);
  if (e.exitCode == FieldExit::Escaped) return PartStep::Field;
  if (e.exitCode == FieldExit::Previous) return PartStep::Cut;
  f.p.format = typed(e);
  // A format overrides the length entered before: one of 8 characters makes the part print 8
  // bytes. Without a format the length from enterLength stands.
  if (!f.p.format.empty()) f.p.printLen = static_cast<int>(f.p.format.size());
  f.r.store(f.p);
  return PartStep::Done;
}

// Starts from the part in the current row and always asks for the field first. Each step writes
// its result into the run at once, so Esc at the field choice leaves the part as last stored and
// takes nothing back.
Step fieldPart(Run& r) {
  const CfPart p = r.part();
  FieldPart f{r, p, p.size};
  for (PartStep step = PartStep::Field;;) {
    switch (step) {
      case PartStep::Field:
        step = pickField(f);
        break;
      case PartStep::Start:
        step = enterStart(f);
        break;
      case PartStep::Length:
        step = enterLength(f);
        break;
      case PartStep::Cut:
        step = chooseCut(f);
        break;
      case PartStep::Format:
        step = enterFormat(f);
        break;
      case PartStep::Done:
        return nextRow(r);
      case PartStep::Left:
        return Step::Parts;
    }
  }
}

void drawTextBox() {
  SETCLR(-kMenuScheme);
  // PROW moves row on by one at each call, so the box covers rows 12 to 19 and the second blank
  // line is row 16, where textPart puts its entry.
  int row = 12;
  const std::string blank = cp437("│") + std::string(44, ' ') + cp437("│");
  PROW(row, 20, cp437("┌") + bar("─", 44) + cp437("┐"));
  PROW(row, 20, cp437("│ Please enter text you wish to include in   │"));
  PROW(row, 20, cp437("│ the combined field:                        │"));
  PROW(row, 20, blank);
  PROW(row, 20, blank);
  PROW(row, 20, cp437("├") + bar("─", 44) + cp437("┤"));
  PROW(row, 20, blank);
  PROW(row, 20, cp437("└") + bar("─", 44) + cp437("┘"));
  PROMPT(12, 20, "Esc=Back up|Enter=Done");
}

Step textPart(Run& r) {
  CfPart p = r.part();
  std::string text;
  // The source of a text part is the text in quotes: 'Dear' has 6 characters, of which the middle
  // 4 are taken. Without a closing quote the rest is taken, and the length test keeps a lone quote
  // from counting as both. A row that held no text starts with cut Yes.
  if (p.isText())
    text = p.source.substr(1, p.source.size() >= 2 && p.source.back() == '\'' ? p.source.size() - 2
                                                                              : std::string::npos);
  else
    p.cut = kCutYes;
  for (;;) {
    drawTextBox();
    std::string mode = "!";
    EntryResult e = ENTRY(16, 24, 38, kTextLen, 0, text, vxtopic::TextPart, mode, "");
    if (e.exitCode == FieldExit::Escaped) {
      drawParts(r);
      return Step::Parts;
    }
    if (typed(e).empty()) {  // a text part needs a text
      BEEP();
      continue;
    }
    text = typed(e);
    // The text is always used whole: Dear gives start 1 and length and size 4. The opening quote
    // in the source is what later marks the part as text.
    p.start = 1;
    p.printLen = p.size = static_cast<int>(text.size());
    p.source = "'" + text + "'";
    p.format = "constant";
    r.store(p);
    drawParts(r);
    prompt("Cut this field if preceding field is blank?|Esc=Back up");
    Choice c = CHOICEL(r.screenRow(), 46, 3, PopUp{11, 54, 2, kMessageStyle, "Cut?"},
                       YESNO(std::string(1, char(p.cut))), "Yes,No", vxtopic::CutTextIfBlank);
    if (c.index > 0) p.cut = c.index;
    r.store(p);
    drawParts(r);
    // Going back from the question reopens the entry with the text just typed; the part is already
    // stored by then, so Esc there keeps it.
    if (c.code == FieldExit::Escaped || c.code == FieldExit::Previous) continue;
    return nextRow(r);
  }
}

// The key loop of the parts table. T and D work on a filled row too and replace a part of the
// other kind; Enter edits the part as the kind it is.
Step editParts(Run& r) {
  for (;;) {
    drawParts(r);
    const bool filled = !r.parts[r.row].empty();
    prompt(std::string(filled ? "Enter=Edit|" : "") +
           "T=Text|D=Data|Home, Ins, Del, ~U, ~D|Esc=Done");
    Key key;
    {
      // The braces end this help topic once the key is read, before textPart or fieldPart bring up
      // topics of their own.
      HelpTopic topic(r.isNew ? vxtopic::NewParts : vxtopic::Parts);
      key = GETKEY();
    }
    const char c = upperAscii(key.ch());
    if (c == 'T') return textPart(r);
    if (c == 'D') return fieldPart(r);
    if (c == kEnter) {
      if (!filled)
        BEEP();
      else
        return r.part().isText() ? textPart(r) : fieldPart(r);
    } else if (c == kEsc) {
      return Step::Save;
    } else if (key.scan() == scan::Ins) {
      // Inserting moves the rows below down by one, so it is refused while the last row holds a
      // part.
      if (!r.parts[kMaxParts].empty())
        ERRMSG(
            "Inserting a new field here would result in loss of your last~line. Please delete "
            "fields from the bottom of the list if you~do not want them included.~");
      else
        ARRINS(r.parts, r.row, "");
    } else if (key.scan() == scan::Del) {
      ARRDEL(r.parts, r.row, "");
    } else if (key.scan() == scan::Home) {
      // Only a new field can go back to its name; for an old one the step before is the
      // orientation.
      return r.isNew ? Step::Name : Step::Orientation;
    } else if (key.scan() == scan::Up) {
      if (r.row == 1)
        BEEP();
      else
        --r.row;
    } else if (key.scan() == scan::Down) {
      // Down does not step off an empty row, and from a filled last row it leads to the save
      // question as nextRow does.
      if (!filled)
        BEEP();
      else if (r.row == kMaxParts)
        return Step::Save;
      else
        ++r.row;
    } else {
      BEEP();
    }
  }
}

void saveField(Run& r) {
  VxState& S = r.S;
  const int g = r.g;
  S.DIRTY = -1;
  // The raised count is the new slot: with 3 fields defined the new one becomes number 4. newField
  // has already made sure there is room.
  if (r.isNew) r.fieldNo = ++S.CFCOUNT[g];
  const std::string name = rtrim(r.name);
  const std::string definition = cfDefinition(r.orientation, r.parts);
  S.CF(g, r.fieldNo) = name;
  S.CF(g + 2, r.fieldNo) = definition;
  // Only a combined field's own entry is replaced, never a dictionary field of that name.
  int entry = 0;
  if (!r.isNew)
    for (int i = 1; i <= S.WGNFLD[g] && entry == 0; ++i)
      if (rtrim(S.WGFLD(g, i)) == name && S.WGDESC(g, i).size() > 12 && S.WGDESC(g, i)[12] == 'C')
        entry = i;
  // A new field, or one whose entry has gone from the list, gets the next entry.
  if (entry == 0 && S.WGNFLD[g] < kMaxFields) entry = ++S.WGNFLD[g];
  // An old field whose entry is gone can meet a full list; its definition is then saved in CF
  // without an entry in the list.
  if (entry == 0) return;
  S.WGFLD(g, entry) = name;
  // Derived anew from the definition at each save, since pickField reads size and orientation from
  // here when this field is used as a part of another.
  S.WGDESC(g, entry) = cfDescriptor(definition);
}

Step saveOrCancel(Run& r) {
  prompt("Esc=Back up");
  int choice =
      BOUNCEL(13, 28, kMessageStyle, "",
              r.isNew ? "Save new field, Cancel new field" : "Save changes to field,Cancel changes",
              r.isNew ? vxtopic::SaveOrCancel : vxtopic::SaveCombined, "");
  if (choice == 0) return Step::Parts;
  if (choice == 1) saveField(r);
  // Save and cancel both go on to Start, whose reset drops the working copy; Esc alone returns to
  // the parts with everything kept.
  return Step::Start;
}

}  // namespace

// Each result is three cells wide, which keeps the bars of partText in line.
std::string YESNO(std::string_view flag) {
  if (flag == std::string_view("\1", 1)) return "Yes";
  if (flag == std::string_view("\2", 1)) return "No ";
  return "   ";
}

// True means a bad number, so callers use it to ask again. When max is below min no value passes,
// the case enterStart lets Esc and Up out of.
bool RANGECHK(int min, int max, int value) {
  if (value >= min && value <= max) return false;
  ERRMSG("Number entered is out of range allowed.~~Please enter a number between" + str(min) +
         " and" + str(max) + ".~");
  return true;
}

void COMBINE(VxState& S) {
  // Other groups are turned away because g and g + 2 pick the columns of CF.
  if (S.CURGRP != 1 && S.CURGRP != 2) return;
  Run r(S, S.CURGRP);
  Step step = Step::Start;
  while (step != Step::End) {
    switch (step) {
      case Step::Start:
        step = start(r);
        break;
      case Step::Choose:
        step = choose(r);
        break;
      case Step::New:
        step = newField(r);
        break;
      case Step::Name:
        step = enterName(r);
        break;
      case Step::Orientation:
        step = chooseOrientation(r);
        break;
      case Step::Parts:
        step = editParts(r);
        break;
      case Step::Save:
        step = saveOrCancel(r);
        break;
      case Step::End:
        break;
    }
  }
}

}  // namespace orv
