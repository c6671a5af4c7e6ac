// The designer's function codes and the one table that binds them: the code each menu item
// gives the edit loop, what the menu shows for it, and the program that runs it. A function of
// an overlay program ends the window edit with its code; the editor puts the code in the state
// block's FUNC and starts the program, which runs that function on the block and starts the
// editor again with the block as the function left it (CURWIN as it was). The codes keep the
// numbers they have always had: FUNC travels between the four programs in the block image.
#pragma once
#include <cstdint>
#include <string_view>

namespace orv {

// What a menu item asks the edit loop for; also the canvas keys that reach a function.
enum class MenuCode : int {
  None = 0,  // the key opens no menu, or the menus were left with Esc
  Quit = 1,
  DataField = 2,
  Colors = 4,
  ResourceWindow = 5,
  Lines = 6,
  Tabs = 7,
  CombineFields = 8,
  JoinFile = 9,
  Formula = 10,
  Totals = 11,
  Load = 12,
  Save = 14,
  Delete = 15,
  New = 16,
  EraseTabs = 17,
  SaveOptions = 18,
  Overhang = 19,
  StyleSheets = 20,
  PrintAttributes = 21,
  PrinterCodes = 22,
  Anchor = 23,
  HideData = 24,
  Copy = 25,
  Preview = 26,
  // Canvas keys that are no menu item.
  ElementParams = 101,  // Enter while an element is active
  PageOne = 102,        // Ctrl-PgUp
  PageTwo = 103,        // Ctrl-PgDn
};

// The function an overlay program runs: the value of FUNC.
enum class OverlayFunc : int16_t {
  None = 0,  // an overlay started on its own runs nothing
  EditColors = 3,
  CombineFields = 4,
  JoinFile = 5,
  Lines = 6,
  Formula = 7,
  PrintAttributes = 8,
  PrinterCodes = 9,
};

enum class Program { Editor, Overlay1, Overlay2, Overlay3 };

// One function: the menu item that leads to it and the program that runs it.
struct FunctionRow {
  MenuCode code;          // None: reached through another function, not the menu
  std::string_view menu;  // title of the menu the item stands in
  std::string_view item;  // what the menu shows
  Program program;
  OverlayFunc func = OverlayFunc::None;  // what an overlay program is handed
};

// Menu by menu in the order of the bar, each menu's items in their order.
inline constexpr FunctionRow kFunctionTable[] = {
    {MenuCode::Load, "Form", "Load ...", Program::Editor},
    {MenuCode::Save, "Form", "Save", Program::Editor},
    {MenuCode::New, "Form", "New", Program::Editor},
    {MenuCode::Delete, "Form", "Delete ...", Program::Editor},
    {MenuCode::Copy, "Form", "Copy ...", Program::Editor},
    {MenuCode::Preview, "Form", "Preview ...", Program::Editor},
    {MenuCode::Quit, "Form", "Quit", Program::Editor},
    {MenuCode::DataField, "Data", "Data Field ...", Program::Editor},
    {MenuCode::CombineFields, "Data", "Combine Fields ...", Program::Overlay1,
     OverlayFunc::CombineFields},
    {MenuCode::JoinFile, "Data", "Join File ...", Program::Overlay2, OverlayFunc::JoinFile},
    {MenuCode::Formula, "Data", "Formula ...", Program::Overlay2, OverlayFunc::Formula},
    {MenuCode::Totals, "Data", "Totals ...", Program::Editor},
    {MenuCode::Colors, "Options", "Colors ...", Program::Editor},
    {MenuCode::PrinterCodes, "Options", "Printer Codes ...", Program::Overlay3,
     OverlayFunc::PrinterCodes},
    {MenuCode::StyleSheets, "Options", "DP Style Sheets ...", Program::Editor},
    {MenuCode::ResourceWindow, "Options", "Resource Window", Program::Editor},
    {MenuCode::Overhang, "Options", "Field Name Overhang", Program::Editor},
    {MenuCode::Anchor, "Options", "Text/Data Anchor", Program::Editor},
    {MenuCode::HideData, "Options", "Hide Data", Program::Editor},
    {MenuCode::SaveOptions, "Options", "Save Options", Program::Editor},
    {MenuCode::Lines, "Layout", "Lines ...", Program::Overlay2, OverlayFunc::Lines},
    {MenuCode::PrintAttributes, "Layout", "Print Attributes ...", Program::Overlay3,
     OverlayFunc::PrintAttributes},
    {MenuCode::Tabs, "Layout", "Tabs", Program::Editor},
    {MenuCode::EraseTabs, "Layout", "Erase Tabs", Program::Editor},
    // The first choice of the option bar of Options / Colors ...
    {MenuCode::None, "Options", "Edit Colors", Program::Overlay1, OverlayFunc::EditColors},
};

// The row of a menu code; nullptr for a code no menu item has.
constexpr const FunctionRow* functionRow(MenuCode code) {
  if (code == MenuCode::None) return nullptr;
  for (const FunctionRow& r : kFunctionTable)
    if (r.code == code) return &r;
  return nullptr;
}

// The program that runs an overlay function; the editor for None.
constexpr Program programOf(OverlayFunc f) {
  for (const FunctionRow& r : kFunctionTable)
    if (f != OverlayFunc::None && r.func == f) return r.program;
  return Program::Editor;
}

// The name one program starts another by.
constexpr std::string_view programName(Program p) {
  switch (p) {
    case Program::Overlay1:
      return "VXOVL1.EXE";
    case Program::Overlay2:
      return "VXOVL2.EXE";
    case Program::Overlay3:
      return "VXOVL3.EXE";
    case Program::Editor:
      break;
  }
  return "VXEDIT.EXE";
}

// FUNC as the block holds it, and the function of a FUNC value (None for any other value).
constexpr int funcValue(OverlayFunc f) {
  return static_cast<int>(f);
}
constexpr OverlayFunc overlayFunc(int value) {
  for (const FunctionRow& r : kFunctionTable)
    if (r.func != OverlayFunc::None && funcValue(r.func) == value) return r.func;
  return OverlayFunc::None;
}

// The code that ends the edit of a window, for the window loop: the next window, quit, start
// again at the header window, edit CURWIN again (an undo or redo took the cursor there), or
// run an overlay function, whose code is its FUNC.
class LoopCode {
 public:
  static const LoopCode Next, Quit, Restart, EditCurrent;
  static constexpr LoopCode run(OverlayFunc f) { return LoopCode(funcValue(f)); }

  // The overlay function the code runs; None for the other codes.
  constexpr OverlayFunc overlay() const { return overlayFunc(value_); }
  constexpr int value() const { return value_; }
  friend constexpr bool operator==(LoopCode, LoopCode) = default;

 private:
  explicit constexpr LoopCode(int value) : value_(value) {}
  int value_;
};
inline constexpr LoopCode LoopCode::Next{0}, LoopCode::Quit{1}, LoopCode::Restart{2},
    LoopCode::EditCurrent{10};

}  // namespace orv
