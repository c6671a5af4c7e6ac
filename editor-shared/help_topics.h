// The topics of the designer's help file (HELP\VXHELP, help/vxhelp.txt), named by the screen
// or field they help with; the designer and its overlays share the one file.
#pragma once
#include "runtime/help.h"

namespace orv::vxtopic {

constexpr Topic Lists{0}, Canvas{1}, Colours{2}, Menus{3};
// forms
constexpr Topic LoadForm{5}, NewFormName{6}, DeleteForm{7}, CopyForm{8}, PageToCopy{9},
    PageNotSaved{101}, ChangedElsewhere{105}, Preview{107};
// page lines
constexpr Topic PageLines{10}, HeaderLines{11}, FooterLines{12}, RecordLines{13}, CutOff{106};
// combined fields
constexpr Topic BytesToPrint{19}, CombinedFields{20}, ChooseCombined{21}, CombinedName{22},
    Orientation{23}, Parts{24}, NewParts{25}, PartField{26}, StartingByte{27}, CutIfBlank{28},
    CutTrailing{29}, PartFormat{30}, TextPart{31}, SaveCombined{32}, CutTextIfBlank{36};
// data fields and formulas
constexpr Topic SaveOrCancel{33}, SelectDataField{34}, Formulas{41}, ChooseFormula{42},
    FormulaName{43}, NumberFormat{44}, Expression{45}, NumericFields{46}, SaveFormula{47},
    PrintLength{102}, TextFormat{103}, PickedUpElement{104};
// joins
constexpr Topic JoinFile{51}, KeyField{52}, KeyIndex{53}, SaveJoin{54};
constexpr Topic SaveChanges{60}, Totals{70}, ScreenColours{100};
// printers and print attributes
constexpr Topic Printers{80}, CopyCodes{81}, PrinterCodes{82}, Pitch{90}, Attribute{91}, Tag{92},
    PageBreak{93}, PrintOn{94};

}  // namespace orv::vxtopic
