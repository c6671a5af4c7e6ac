#include "entry/entry_field.h"

#include <charconv>

#include "base/cp437.h"
#include "base/number_mask.h"
#include "base/text.h"
#include "entry/number_editor.h"
#include "runtime/help.h"
#include "runtime/keyboard.h"
#include "runtime/screen.h"
#include "screen/cell_colors.h"

namespace orv {
namespace {

// The colours found on the screen where a field starts; it is edited in their reverse.
struct FieldColours {
  int fg = 7, bg = 0;
  static FieldColours at(int row, int col) {
    const ColorPair p = GETCL(row, col);
    return {p.fg, p.bg & 7};
  }
  void editing() const { COLORS(bg, fg & 7); }
  void normal() const { COLORS(fg, bg); }
};

// One edit for the whole program: what makes suspend and resume possible.
struct Edit {
  LineEditor editor;
  FieldColours colours;
  bool suspended = false;
};

Edit g_edit;

bool scrolls(const LineEditor& e) {
  return e.width() != e.length();
}

// The window on the text; a scrolling field has bars (double in insert mode) and arrows where
// text lies beyond the window.
void draw(int row, int col, const LineEditor& e) {
  const std::string visible =
      e.text().substr(static_cast<size_t>(e.scroll()), static_cast<size_t>(e.width()));
  if (!scrolls(e)) {
    PRINTAT(row, col, visible);
    return;
  }
  const std::string bar = cp437(e.insertMode() ? "║" : "│");
  const std::string left = e.scroll() > 0 ? cp437("←") : " ";
  const std::string right = e.width() + e.scroll() < e.length() ? cp437("→") : " ";
  PRINTAT(row, col - 2, left + bar + visible + bar + right);
}

// The field as it is left: its value in the normal colours, or the blank text in its place.
EntryResult finish(int row, int col, const Edit& edit, FieldExit exit, std::string_view blankText) {
  CUROFF();
  const LineEditor& e = edit.editor;
  EntryResult r = e.result(exit);
  edit.colours.normal();
  const bool showBlankText =
      !blankText.empty() && r.text.find_first_not_of(' ') == std::string::npos;
  const std::string shown = showBlankText ? std::string(static_cast<size_t>(e.width()), ' ')
                                          : r.text.substr(0, static_cast<size_t>(e.width()));
  // The markers and bars of a scrolling field are erased; it shows its beginning.
  if (scrolls(e)) {
    PRINTAT(row, col - 2, "  " + shown + "  ");
  } else {
    PRINTAT(row, col, shown);
  }
  if (showBlankText) PRINTAT(row, col, blankText);
  return r;
}

FunctionKeys functionKeysOf(std::string_view mode) {
  if (mode == "!") return FunctionKeys::Refused;
  if (mode == "@") return FunctionKeys::Finish;
  return FunctionKeys::Suspend;
}

}  // namespace

EntryResult ENTRY(int row, int col, int width, int length, int kind, std::string_view initial,
                  Topic helpTopic, std::string& mode, std::string_view blankText) {
  HELPCTX(helpTopic);
  Edit& edit = g_edit;
  const bool resume = mode == "+" && edit.suspended;
  if (!resume) {
    edit.colours = FieldColours::at(row, col);
    if (static_cast<int>(blankText.size()) > width) {
      edit.colours.normal();
      PRINTAT(row, col, std::string(blankText.size(), ' '));
    }
    edit.editor = LineEditor(width, length, kind, initial);
  }
  edit.suspended = false;
  edit.colours.editing();
  if (!resume) draw(row, col, edit.editor);

  const FunctionKeys functionKeys = functionKeysOf(mode);
  for (;;) {
    CURON(row, col + edit.editor.cursorColumn() - 1);
    const LineEditor::Outcome out = edit.editor.press(GETKEY(), functionKeys);
    if (out.beep) BEEP();
    switch (out.step) {
      case LineEditor::Outcome::Step::Editing:
        if (out.redraw) draw(row, col, edit.editor);
        break;
      case LineEditor::Outcome::Step::Suspended:
        edit.suspended = true;
        mode.assign(1, '+');  // not = "+": g++ 12 warns falsely (-Wrestrict) on that
        return EntryResult{edit.editor.text(), 0, out.exit};
      case LineEditor::Outcome::Step::Finished:
        return finish(row, col, edit, out.exit, blankText);
    }
  }
}

double NUMPARSE(std::string_view text) {
  std::string collected;
  for (char c : text) {
    if (c == '-' || c == '.' || isDigit(c)) collected += c;
  }
  double value = 0;
  // Read as far as the characters make a number ("1-2" is 1); nothing readable is 0.
  std::from_chars(collected.data(), collected.data() + collected.size(), value,
                  std::chars_format::fixed);
  return value == 0 ? 0 : value;  // no negative zero
}

FieldExit NUMENTRY(int row, int col, std::string_view mask, double input, double& output,
                   Topic helpTopic, bool functionKeysFinish) {
  HELPCTX(helpTopic);
  if (mask.empty()) return FieldExit::Accepted;
  NumberEditor editor(mask, input);
  const FieldColours colours = FieldColours::at(row, col);
  colours.editing();
  PRINTAT(row, col, editor.display());

  for (;;) {
    CURON(row, col + editor.cursorOffset());
    const NumberEditor::Outcome out = editor.press(GETKEY(), functionKeysFinish);
    if (out.beep) BEEP();
    if (out.redraw) PRINTAT(row, col, editor.display());
    if (!out.finished) continue;
    CUROFF();
    output = NUMPARSE(editor.display());
    colours.normal();
    PRINTAT(row, col, FMTNUM(output, mask));
    return out.exit;
  }
}

}  // namespace orv
