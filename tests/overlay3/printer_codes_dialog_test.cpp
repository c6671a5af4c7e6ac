#include "overlay3/printer_codes_dialog.h"
#include "base/pad.h"

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "editor-shared/editor_colors.h"
#include "editor-shared/file_slots.h"
#include "runtime/install.h"
#include "tests/runtime/toolrun.h"
#include "tests/screen/fixture.h"

namespace orv {
namespace {

using namespace orv::testing;

// The demo's printers: 1 OFFICE LASER and 3 ACCOUNTING NETWORK (\\ACCTSRV\LASER2) without
// codes, 2 WAREHOUSE DOT MATRIX with codes. One installation for the whole program: the record
// manager keeps its station file beside the first file it touches.
class Printers : public ScreenTest {
 protected:
  static void SetUpTestSuite() {
    static TempDir d;
    loadInstall(makeDemo(d) + "/orvane.toml");
  }
  void SetUp() override {
    ScreenTest::SetUp();
    CLRSTD();
  }
  // Puts the codes of printer id back as the demo has them (none for 1 and 3).
  void TearDown() override {
    for (int16_t id : {1, 3}) {
      if (BTOPEN(S.BT, kPrinterSlot, 0, "UTVXPRNT", "") != Status::Ok) continue;
      if (BTGETEQ(S.BT, kPrinterSlot, mki(id), Lock::None) == Status::Ok)
        (void)BTDELETE(S.BT, kPrinterSlot);
      (void)BTCLOSE(S.BT, kPrinterSlot);
    }
    ScreenTest::TearDown();
  }
  PrnCodes codesOf(int16_t id) {
    PrnCodes codes = blankCodes();
    codes[1] = "untouched";
    CODEREAD(S.BT, mki(id), codes);
    return codes;
  }
  int codeRecords() {
    int n = 0;
    EXPECT_EQ(BTOPEN(S.BT, kPrinterSlot, 0, "UTVXPRNT", ""), Status::Ok);
    for (Status st = BTGETFIRST(S.BT, kPrinterSlot, Lock::None); st == Status::Ok;
         st = BTGETNEXT(S.BT, kPrinterSlot, Lock::None))
      ++n;
    (void)BTCLOSE(S.BT, kPrinterSlot);
    return n;
  }
  // The dialog over the keys; they must end it (Esc at the printer list).
  void dialog(const std::string& script) {
    keys(script);
    ASSERT_NO_THROW(PRNCODES(S)) << script;
    for (int slot = 1; slot <= kBtSlots; ++slot) EXPECT_EQ(S.BT.BTISOPEN[slot], 0) << slot;
  }
  VxState S;
};

std::string code(const std::string& typed) {
  return PADR(typed, kCodeLen);
}

TEST_F(Printers, ListAndReads) {
  PrnList list = PRNLIST(S.BT);
  EXPECT_EQ(list.name[1], "OFFICE LASER");
  EXPECT_EQ(list.name[2], "WAREHOUSE DOT MATRIX");
  EXPECT_EQ(list.name[3], "ACCOUNTING NETWORK");
  EXPECT_EQ(list.name[4], "");
  EXPECT_EQ(list.id[3], mki(3));

  std::string p1 = "x", p2 = "y";
  PrnCodes codes = blankCodes();
  PRNREAD(S.BT, mki(3), p1, p2, codes);
  EXPECT_EQ(p1, "ACCTSRV");
  EXPECT_EQ(p2, "LASER2");
  EXPECT_EQ(codes[1], code(""));
  PRNREAD(S.BT, mki(2), p1, p2, codes);
  EXPECT_EQ(p1, "");
  EXPECT_EQ(codes[1], code("27,64"));
  EXPECT_EQ(codes[19], code("27,53"));
  PRNREAD(S.BT, mki(9), p1, p2, codes);  // no such printer
  EXPECT_EQ(p1 + p2, "");
  EXPECT_EQ(codes[1], code(""));
}

TEST_F(Printers, SaveInsertsThenUpdates) {
  PrnCodes codes = blankCodes();
  codes[1] = code("27,69");
  codes[19] = std::string(45, 'x');  // cut to 40
  ASSERT_EQ(CODESAVE(S.BT, mki(1), codes), Status::Ok);
  EXPECT_EQ(codeRecords(), 2);
  EXPECT_EQ(codesOf(1)[1], code("27,69"));
  EXPECT_EQ(codesOf(1)[19], std::string(40, 'x'));
  codes[1] = code("H1B");
  ASSERT_EQ(CODESAVE(S.BT, mki(1), codes), Status::Ok);
  EXPECT_EQ(codeRecords(), 2);
  EXPECT_EQ(codesOf(1)[1], code("H1B"));
  // The record: the id, three blanks, the codes.
  ASSERT_EQ(BTOPEN(S.BT, kPrinterSlot, 0, "UTVXPRNT", ""), Status::Ok);
  ASSERT_EQ(BTGETEQ(S.BT, kPrinterSlot, mki(1), Lock::None), Status::Ok);
  EXPECT_EQ(S.BT.BTDATA[kPrinterSlot].size(), 765u);
  EXPECT_EQ(S.BT.BTDATA[kPrinterSlot].substr(0, 8), mki(1) + "   H1B");
  (void)BTCLOSE(S.BT, kPrinterSlot);
}

TEST_F(Printers, TypedCodesAreSavedOrDropped) {
  // OFFICE LASER: start print, then the Elite terminate code (Down to it), Esc, save.
  dialog("{Enter}27,69{Enter}" + repeat("{Down}", 5) + "'E'{Enter}{Esc}{Enter}{Esc}");
  EXPECT_EQ(codesOf(1)[1], code("27,69"));
  EXPECT_EQ(codesOf(1)[7], code("'E'"));
  // Up goes back a field; cancel drops what was typed.
  dialog("{Enter}{Enter}{Up}12{Enter}{Esc}{Down}{Enter}{Esc}");
  EXPECT_EQ(codesOf(1)[1], code("27,69"));
  dialog("{Enter}{Enter}{Up}12{Enter}{Esc}{Enter}{Esc}");
  EXPECT_EQ(codesOf(1)[1], code("12"));
  EXPECT_EQ(codesOf(1)[2], code(""));
}

TEST_F(Printers, AFaultyCodeKeepsItsField) {
  // 256 is refused (message closed with Esc), Esc and Down do not leave, then 255 passes and
  // Enter goes on to the next field.
  dialog("{Enter}256{Enter}{Esc}{Esc}{Esc}{Down}{Esc}255{Enter}7{Enter}{Esc}{Enter}{Esc}");
  EXPECT_EQ(codesOf(1)[1], code("255"));
  EXPECT_EQ(codesOf(1)[2], code("7"));
}

TEST_F(Printers, ClearAndCopy) {
  // F2 blanks every code of the printer; cancelled, the file is as it was.
  dialog("{Down}{Enter}{F2}{Esc}{Down}{Enter}{Esc}");
  EXPECT_EQ(codesOf(2)[3], code("12"));
  // F4 takes the codes of WAREHOUSE DOT MATRIX for OFFICE LASER; saved.
  dialog("{Enter}{F4}{Down}{Enter}{Esc}{Enter}{Esc}");
  for (int n = 1; n <= kCodes; ++n) EXPECT_EQ(codesOf(1)[n], codesOf(2)[n]) << n;
  // F2 and save blanks them in the file; Esc at the copy list keeps the codes.
  dialog("{Enter}{F4}{Esc}{F2}{Esc}{Enter}{Esc}");
  for (int n = 1; n <= kCodes; ++n) EXPECT_EQ(codesOf(1)[n], code("")) << n;
}

TEST_F(Printers, TheScreen) {
  // The screen while the first field waits for its first key.
  auto inField = [](const Recorder& rec) {
    for (const Recorder::Wait& w : rec.waits)
      if (text(w.screen, 24, 1, 80).find("Clear Screen") != std::string::npos) return w.screen;
    ADD_FAILURE() << "no wait in a code field";
    return ScreenState{};
  };
  Recorder& rec = record("{Down}{Down}{Enter}{Esc}{Down}{Enter}{Esc}");
  PRNCODES(S);
  const ScreenState shown = inField(rec);
  const std::string path = "\\\\ACCTSRV\\LASER2";
  EXPECT_EQ(text(shown, 1, 1, 80),
            "╔═════════════════════════════╡ Edit Printer Codes ╞═══════════════════════════╗");
  EXPECT_EQ(text(shown, 2, 1, 80),
            "║ Printer: ACCOUNTING NETWORK  " + std::string(12, ' ') + PADR(path, 35) + " ║");
  EXPECT_NE(text(shown, 24, 1, 80).find("F1=Help │ F2=Clear Screen │ F4=Copy Codes │ Esc=Done"),
            std::string::npos);

  Recorder& rec2 = record("{Down}{Enter}{Esc}{Down}{Enter}{Esc}");
  PRNCODES(S);
  const ScreenState codes = inField(rec2);
  EXPECT_EQ(text(codes, 7, 1, 80), "║ End print    │  12" + std::string(59, ' ') + "║");
  EXPECT_EQ(text(codes, 11, 1, 80),
            "╟──────────────┼───────────────────────────────┼───────────────────────────────╢");
  EXPECT_EQ(text(codes, 13, 1, 80),
            "║ Elite        │  27,77                        │  27,80                        ║");
  EXPECT_EQ(text(codes, 22, 1, 80),
            "║ Italic       │  27,52                        │  27,53                        ║");
  EXPECT_EQ(text(codes, 25, 1, 80), "╚" + repeat("═", 78) + "╝");
}

}  // namespace
}  // namespace orv
