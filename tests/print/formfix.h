// Forms for the printing tests, built as the designer builds them (dictionary files loaded into
// the window groups, joins, elements, combined fields, formulas, totals) and stored through the
// form storage.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/pad.h"
#include "editor-shared/dictionary.h"
#include "editor-shared/form.h"
#include "editor-shared/page_stream.h"
#include "editor/form_storage.h"
#include "forms/element.h"
#include "print/form.h"
#include "runtime/screen.h"
#include "runtime/system.h"

namespace orv::testing {

// The designer's form files in a block, with its company and style directories.
inline void designerBlock(VxState& S) {
  const FormFiles f = designerForms();
  S.MODCODE = f.module;
  S.PROGID = f.program;
  S.TITLFILE = f.titles;
  S.DEFNFILE = f.definitions;
  const std::string root = SYSROOT();
  S.COMPDIR = COMPANY();
  // The first two characters of the root give way to what MODDRIVE returns. The min keeps substr
  // from throwing when the root is shorter than that.
  S.STYLEDIR =
      MODDRIVE("AR") + root.substr(std::min<size_t>(2, root.size())) + "\\" + S.COMPDIR + "\\";
}

// Collects one page of a form in S, and store() writes it. Group 1 holds the header's fields and
// group 2 the line items'; windows 1, 2 and 3 are header, line items and footer. Load files and
// define formulas and combined fields before placing elements that print them, because element()
// and total() look the field up at once and a later definition does not change the stored element.
class FormBuilder {
 public:
  FormBuilder(int hdr, int ftr, int item, int page) {
    designerBlock(S);
    S.HDRLINES = hdr, S.FTRLINES = ftr;
    S.ITEMLINES = item, S.PAGELINES = page;
    CLEARFORM(S);
  }
  VxState S;

  void file(int g, const std::string& name) { DDFLOAD(S, name, g); }
  // A joined file: key number keyNo of it, found by the group's field keyField.
  void join(int g, const std::string& name, const std::string& keyField, int keyNo) {
    DDFLOAD(S, name, g);
    const std::string index = "[" + keyField + "]";
    // The mark belongs to the file just loaded: key number, three lengths, then the three strings
    // without separators. For ARCUST found by CUSTOMER NUMBER the lengths are 18, 15 and 17, the
    // last counting the brackets.
    S.WGMARK(g, S.WGNFILE[g]) = "J" + mki(keyNo) + mki(name.size()) + mki(keyField.size()) +
                                mki(index.size()) + name + keyField + index;
  }
  // Field numbers start at 1, and the first of two equal names wins. 0 means the group has no such
  // field; callers store it instead of failing, which lets tests build forms that print a missing
  // field.
  int field(int g, const std::string& name) const {
    for (int n = 1; n <= S.WGNFLD[g]; ++n)
      if (S.WGFLD(g, n) == name) return n;
    return 0;
  }
  // An element of window w; its type from the field's descriptor as the designer makes it.
  void element(int w, int line, int col, const std::string& name, int printLen,
               const std::string& format = "", int code = 0) {
    // Only the line-item window looks in group 2. A footer element finds header fields, so a
    // line-item field reaches the footer through total().
    const int g = w == kItemWin ? 2 : 1;
    Elem e;
    e.line = line, e.col = col, e.name = name, e.printLen = printLen, e.format = format;
    e.printCode = code;
    const int n = field(g, name);
    e.fieldNo = n;
    // The type sits at offset 12 of the descriptor, after nine bytes, a two-byte length and one
    // more byte. formula() and combined() lay theirs out the same way. Names such as @Date are no
    // field and get the type "X ".
    e.type = n ? S.WGDESC(g, n).substr(12, 2) : "X ";
    S.ELEM(w, ++S.ELEMCNT[w]) = elemRecord(e);
  }
  // A line-item total in the footer.
  void total(int line, int col, const std::string& name, int printLen, const std::string& format) {
    Elem e;
    e.line = line, e.col = col, e.printLen = printLen, e.format = format;
    e.name = std::string(1, '\xE4') + "(" + name + ")";
    e.fieldNo = field(2, name);
    e.type = e.fieldNo ? S.WGDESC(2, e.fieldNo).substr(12, 2) : "X ";
    S.ELEM(3, ++S.ELEMCNT[3]) = elemRecord(e);
  }
  void text(int w, int line, const std::string& t) { S.TEXT(w, line + 1) = PADR(t, S.MAXCOL); }
  void formula(int g, const std::string& name, const std::string& expr, const std::string& format) {
    const int k = ++S.FORMCNT[g];
    S.FORMULA(g, k) = name;
    // Names are kept under g and definitions under g + 2, at the same index. NET DUE is stored as
    // lengths 29 and 15, then expression and format. The expression is not checked here, so tests
    // can store faulty ones.
    S.FORMULA(g + 2, k) = mki(expr.size()) + mki(format.size()) + expr + format;
    const int n = ++S.WGNFLD[g];
    S.WGFLD(g, n) = name;
    S.WGDESC(g, n) = std::string(9, '\0') + mki(format.size()) + '\0' + "F";
  }
  // A part of a combined field: a field of the group, or a text in single quotes.
  struct Part {
    // A text keeps its quotes in source while length counts what prints: "', '" has four
    // characters and length 2.
    Part(std::string s, int from, int len, bool c = true, std::string f = "")
        : source(std::move(s)), start(from), length(len), cut(c), format(std::move(f)) {}
    std::string source;
    int start, length;
    bool cut;
    std::string format;
  };
  void combined(int g, const std::string& name, bool vertical, const std::vector<Part>& parts) {
    const int k = ++S.CFCOUNT[g];
    // Byte 0 is the direction, bytes 1-2 the width, and bytes 3-26 the widths of parts 2 to 13 of
    // a vertical field. That leaves room for at most 13 parts.
    std::string def(27, '\0');
    def[0] = vertical ? 2 : 1;
    int width = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
      const Part& p = parts[i];
      std::string rec = mki(p.start) + mki(p.length) + mki(p.source.size()) + mki(p.format.size()) +
                        mki(0) + mki(p.length) + std::string(1, p.cut ? 1 : 2) + p.source +
                        p.format;
      def += mki(rec.size()) + rec;
      // Parts side by side add up: CITY LINE is 20 + 2 + 2 + 2 + 10 = 36 wide. Stacked parts keep
      // their own widths: BILL TO BLOCK has width 30, then 30, 30 and 34 at offsets 3, 5 and 7.
      if (!vertical)
        width += p.length;
      else if (i == 0)
        width = p.length;
      else
        putI16(def, 3 + 2 * (i - 1), p.length);
    }
    // Unused parts are written as zero lengths, so a definition always ends with 13
    // length-prefixed entries.
    for (size_t i = parts.size(); i < 13; ++i) def += mki(0);
    putI16(def, 1, width);
    S.CF(g, k) = name;
    S.CF(g + 2, k) = def;
    const int n = ++S.WGNFLD[g];
    S.WGFLD(g, n) = name;
    S.WGDESC(g, n) = std::string(9, '\0') + mki(width) + '\0' + "C" +
                     (vertical ? "V" + def.substr(3, 24) : std::string("H"));
  }
  // Stores the page as page `page` of the form (a new title on page one).
  void store(const std::string& name, int page) {
    // Page one takes a new form number and writes the title. A later page uses neither: name is
    // ignored, and the caller must first copy FORMID from the builder that stored page one.
    S.PAGE = page;
    if (page == 1) {
      (void)BTOPEN(S.BT, kTitleSlot, 0, S.TITLFILE, "");
      S.FORMID = NEXTFORM(S.BT);
      S.BT.BTDATA[kTitleSlot] = titleKey(S, name) + mki(S.FORMID);
      (void)BTINSERT(S.BT, kTitleSlot);
      (void)BTCLOSE(S.BT, kTitleSlot);
    }
    SAVEPAGE(S, S.FORMID);
  }
};

// The invoice form of the tests on the demo company: page one with the customer, salesperson
// and job joined to the header and the cost code to each line, combined fields, formulas and
// totals; page two a short continuation header.
inline void storeInvoiceForm(const std::string& name) {
  // Page one leaves 66 - 12 - 8 = 46 rows for line items and page two 66 - 3 - 3 = 60. An invoice
  // of 130 lines therefore takes three pages: 46, 60 and 24.
  FormBuilder one(12, 8, 1, 66);
  one.file(1, "ARJCHDR -VANTORIX");
  one.join(1, "ARCUST  -CUSTOMERS", "CUSTOMER NUMBER", 0);
  one.join(1, "ARSLSP  -SALESPEOPLE", "SALESPERSON", 0);
  one.file(2, "ARJCLIN -JC_INV_SCR3");
  one.join(2, "JCCOST  -COST CODES", "COST CODE", 0);
  one.combined(1, "CITY LINE", false,
               {{"BILL TO CITY", 1, 20},
                {"', '", 1, 2},
                {"BILL TO STATE", 1, 2},
                {"'  '", 1, 2, false},
                {"BILL TO ZIP", 1, 10}});
  one.combined(1, "BILL TO BLOCK", true,
               {{"BILL TO NAME", 1, 30},
                {"BILL TO ADDRESS 1", 1, 30},
                {"BILL TO ADDRESS 2", 1, 30},
                {"CITY LINE", 1, 34}});
  one.formula(1, "NET DUE", "[INVOICE TOTAL] - [RETAINAGE]", "-###,###,###.##");
  one.formula(2, "MARGIN", "[EXTENSION] - [COST EXTENSION]", "-###,###.##");
  one.formula(2, "MARKUP PCT", "([EXTENSION] - [COST EXTENSION]) / [COST EXTENSION] * 100",
              "-####.#");
  one.text(1, 1, "VALLEY RIDGE CONSTRUCTION INC.                               INVOICE");
  one.text(1, 2, "1250 QUARRY ROAD, CEDAR FALLS                                Number:");
  one.text(1, 3, "                                                             Date:");
  one.text(1, 4, "                                                             Page:");
  one.text(1, 5, "Bill to:                                 Customer:");
  one.text(1, 10, "Salesperson:                  Terms:                Ship via:");
  one.text(1, 11, "  Ln Item          Description            Qty    Price  Extension Cost code");
  one.element(1, 2, 70, "INVOICE NUMBER", 8);
  one.element(1, 3, 70, "@Date", 8);
  one.element(1, 4, 70, "@PgNo", 4);
  one.element(1, 5, 52, "CUSTOMER NAME", 25, "", 10);
  one.element(1, 6, 10, "BILL TO BLOCK", 30);
  one.element(1, 10, 14, "SALESPERSON NAME", 16);
  one.element(1, 10, 38, "@Terms", 15);
  one.element(1, 10, 63, "@ShipVia", 15);
  one.element(2, 1, 1, "LINE NUMBER", 4, "####");
  one.element(2, 1, 6, "ITEM NUMBER", 13);
  one.element(2, 1, 20, "DESCRIPTION", 20);
  one.element(2, 1, 41, "QUANTITY", 7, "-###.##");
  one.element(2, 1, 49, "UNIT PRICE", 8);
  // The totals test reads the extension from columns 58-67, finds item lines by the digit in
  // column 4, and reads the total from column 62. Moving these here or on page two means changing
  // that test too.
  one.element(2, 1, 58, "EXTENSION", 10, "-##,###.##", 20);
  one.element(2, 1, 69, "COST DESCRIPTION", 12);
  one.text(3, 2, "                                          Lines total:");
  one.text(3, 3, "                                          Margin:");
  one.text(3, 4, "                                          Sales tax:");
  one.text(3, 5, "                                          Retainage:");
  one.text(3, 6, "                                          Net due:");
  one.total(2, 62, "EXTENSION", 15, "-##,###,###.##");
  one.total(3, 66, "MARGIN", 11, "-###,###.##");
  one.element(3, 4, 62, "SALES TAX", 15, "-##,###,###.##");
  one.element(3, 5, 62, "RETAINAGE", 15);
  one.element(3, 6, 62, "NET DUE", 15, "-###,###,###.##", 10);
  one.S.WPRINT[3] = 0;
  one.S.PRTOPT = "\x01";
  one.store(name, 1);

  FormBuilder two(3, 3, 1, 66);
  // Copied only after one.store(), which assigns the number.
  two.S.FORMID = one.S.FORMID;
  two.file(1, "ARJCHDR -VANTORIX");
  two.file(2, "ARJCLIN -JC_INV_SCR3");
  two.text(1, 1, "INVOICE           continued                                 Page:");
  two.element(1, 1, 9, "INVOICE NUMBER", 8);
  two.element(1, 1, 70, "@PgNo", 4);
  two.element(2, 1, 1, "LINE NUMBER", 4, "####");
  two.element(2, 1, 6, "ITEM NUMBER", 13);
  two.element(2, 1, 20, "DESCRIPTION", 20);
  two.element(2, 1, 58, "EXTENSION", 10, "-##,###.##");
  two.text(3, 2, "                                          Lines total:");
  two.total(2, 62, "EXTENSION", 15, "-##,###,###.##");
  two.S.PRTOPT = "\x01";
  two.store(name, 2);
}

}  // namespace orv::testing
