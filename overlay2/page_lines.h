// The page lines of the form, dialog "Report Layout: Lines": how many lines the printed page
// has and how they divide into header, line items (per record) and footer, with the page drawn
// to scale beside the fields.
#pragma once
#include "editor-shared/state_block.h"

namespace orv {

// Rows the header, the line items and the footer take in the 12-row drawing of the page.
struct PageRows {
  int header, items, footer;
};
PageRows PAGEROWS(int pageLines, int hdrLines, int ftrLines);

// Records of ITEMLINES lines that fit between header and footer; 0 without item lines.
int RECSPERPAGE(int pageLines, int hdrLines, int ftrLines, int itemLines);

// The drawing of the page at rows 5-20, column 6, with the line and inch texts beside it.
void PAGEDRAW(const VxState& S);

// The dialog over PAGELINES, HDRLINES, FTRLINES, ITEMLINES. True when the user saved (and,
// when the new counts leave elements or text outside their windows, agreed to remove them);
// on cancel the four counts are as they were on entry.
bool LINESDLG(VxState& S);

}  // namespace orv
