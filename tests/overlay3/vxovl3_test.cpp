// The overlay program through the real chain: vxedit starts vxovl3 with the function in the
// block, vxovl3 starts vxedit again.
#include <gtest/gtest.h>

#include "tests/editor/vxrun.h"
#include "tests/runtime/toolrun.h"

namespace orv {
namespace {

using namespace orv::testing;

// The host path of a record file of the demo installation, found by its name in the
// directories that hold record files.
std::string recordFile(const VxRunner& vx, const std::string& name) {
  for (const auto& e : std::filesystem::recursive_directory_iterator(vx.demo() + "/drives")) {
    if (e.path().filename() != "records.db") continue;
    std::string path = (e.path().parent_path() / name).string();
    if (run(quote(bin("recutil")) + " stat " + quote(path)).status == 0) return path;
  }
  return {};
}

constexpr const char* kPrintAttributes = "{A-l}{Down}{Enter}";
constexpr const char* kPrinterCodes = "{A-o}{Down}{Enter}";
constexpr const char* kQuit = "{A-f}{Up}{Enter}";

TEST(Vxovl3, PrintAttributesSurviveTheRoundTrips) {
  VxRunner vx;
  // Header pitch to ELITE and save; back in the editor; open the dialog again; cancel; quit.
  VxResult r = vx.run(std::string(kPrintAttributes) + "{F8}{Esc}{Enter}{dump}" + kPrintAttributes +
                      "{dump}" + "{Esc}{Down}{Enter}{dump}" + kQuit + "{dump}");
  EXPECT_EQ(r.status, 3) << r.err;
  ASSERT_EQ(r.dumps.size(), 5u) << r.err;
  EXPECT_EQ(r.dumps[0].row(25), " Untitled, page 1" + std::string(49, ' ') + "(J/C Invoice) ");
  EXPECT_TRUE(shows(r.dumps[0], "Header = 6 lines"));
  EXPECT_TRUE(shows(r.dumps[1], "║│ Print pitch:       ELITE "));
  EXPECT_TRUE(shows(r.dumps[1], "║│ Send page break?   No "));
  EXPECT_TRUE(shows(r.dumps[2], "Header = 6 lines"));
  // The save marked the page changed, and the editor kept the mark.
  EXPECT_TRUE(shows(r.dumps[3], "The current page is not saved"));
}

TEST(Vxovl3, PrinterCodesAreKeptAndTheFormIsNotTouched) {
  VxRunner vx;
  // OFFICE LASER: a faulty start code corrected, saved; the dialog again shows it (in the
  // active field); quit.
  VxResult r = vx.run(std::string(kPrinterCodes) +
                      "{Enter}27, 69{Enter}{dump}{Esc}27,69{Enter}{Esc}{Enter}{Esc}" + "{dump}" +
                      kPrinterCodes + "{Enter}{dump}{Esc}{Down}{Enter}{Esc}" + kQuit);
  EXPECT_EQ(r.status, 0) << r.err;  // quit without the unsaved-page question
  ASSERT_EQ(r.dumps.size(), 3u) << r.err;
  EXPECT_TRUE(shows(r.dumps[0], "Printer code error: Illegal character in decimal code."));
  EXPECT_EQ(r.dumps[1].row(25), " Untitled, page 1" + std::string(49, ' ') + "(J/C Invoice) ");
  EXPECT_TRUE(r.dumps[2].row(2).starts_with("║ Printer: OFFICE LASER         "))
      << r.dumps[2].row(2);
  EXPECT_TRUE(r.dumps[2].row(6).starts_with("║ Start print  │  27,69▒")) << r.dumps[2].row(6);
}

TEST(Vxovl3, NoPrintersDefined) {
  VxRunner vx;
  const std::string printers = recordFile(vx, "UTPRNTR");
  ASSERT_FALSE(printers.empty());
  Output emptied = run(quote(bin("recutil")) + " load " + quote(printers) + " /dev/null --replace");
  ASSERT_EQ(emptied.status, 0) << emptied.out;
  VxResult r = vx.run(std::string(kPrinterCodes) + "{dump}{Esc}{dump}");
  EXPECT_EQ(r.status, 3) << r.err;
  ASSERT_EQ(r.dumps.size(), 3u) << r.err;
  EXPECT_TRUE(shows(r.dumps[0], "No Orvane printers are defined."));
  EXPECT_TRUE(shows(r.dumps[0], "Please set up a printer using the System Manager."));
  EXPECT_TRUE(shows(r.dumps[1], "Header = 6 lines"));
}

// Started on its own, with no form handed over, it does nothing and the editor starts afresh.
TEST(Vxovl3, StartedAloneHandsOverToAFreshEditor) {
  VxRunner vx;
  VxResult r = vx.run("{dump}", std::getenv("ORV_BIN"), "vxovl3");
  EXPECT_EQ(r.status, 3) << r.err;
  ASSERT_EQ(r.dumps.size(), 2u) << r.err;
  EXPECT_EQ(r.dumps[0].row(25), " Untitled, page 1" + std::string(49, ' ') + "(J/C Invoice) ");
  EXPECT_TRUE(shows(r.dumps[0], "Header = 6 lines"));
}

}  // namespace
}  // namespace orv
