// A fresh installation sets itself up from the menu: its company lines written into
// orvane.toml (comments and everything else kept), its first printer through file maintenance,
// its first form imported.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "tests/filemaint/station.h"
#include "tests/runtime/menu_keys.h"
#include "tests/matentry/fixture.h"
#include "tools/first_company.h"

namespace orv {
namespace {

using namespace orv::entrytest;
using stationtest::Station;

// Checks the company lines first as plain text in and text out, then in a real installation
// through the menu. The second test installs into a new directory, puts a form file there, and
// sends one menu session the keys for the company lines, a printer and the import. It reads the
// results back from the screen dump, the settings file and the printer records once the menu has
// ended.
TEST(CompanyLines, OnlyTheLinesChange) {
  struct Case {
    std::string toml, want;
  } cases[] = {
      {"[install]\nroot = 'C:'\n[posting]\nCOLINE1   = \"OLD\"  # name\nCOLINE2 = \"A\"\nCOLINE3=\"B\"\n"
       "[printers]\nCOLINE1 = \"not this one\"\n",
       "[install]\nroot = 'C:'\n[posting]\nCOLINE1   = \"A \\\"Q\\\" CO\"  # name\nCOLINE2   = \"1 "
       "MAIN\"\nCOLINE3   = \"\"\n[printers]\nCOLINE1 = \"not this one\"\n"},
      {"[posting]\nCOSTMETH = \"F\"\n",
       "[posting]\nCOLINE1   = \"A \\\"Q\\\" CO\"\nCOLINE2   = \"1 MAIN\"\nCOLINE3   = \"\"\nCOSTMETH = "
       "\"F\"\n"},
      {"[install]\n", "[install]\n\n[posting]\nCOLINE1   = \"A \\\"Q\\\" CO\"\nCOLINE2   = \"1 "
                      "MAIN\"\nCOLINE3   = \"\"\n"},
  };
  // The same three lines go into each text, so the quotes must come out escaped and the empty
  // third line must still be written as "". Existing lines are replaced in place, missing ones go
  // straight under [posting], and a missing section is added at the end.
  for (const Case& c : cases)
    EXPECT_EQ(withCompanyLines(c.toml, {"A \"Q\" CO", "1 MAIN", ""}), c.want) << c.toml;
}

TEST(FirstCompany, NameAPrinterAndAFormFromTheMenu) {
  TempDir tmp;
  const std::string dir = tmp.path() + "/co";
  ASSERT_EQ(run(quote(bin("orvsetup")) + " install " + quote(dir)).status, 0);
  std::string doc = readText(source("setupdata/forms/JOBINVOICE.toml"));
  // Only the first match is renamed; the import message checked below must show this new name.
  doc = std::regex_replace(doc, std::regex("JOB COST INVOICE"), "FIRST INVOICE",
                           std::regex_constants::format_first_only);
  // The temporary stream closes at the end of this statement, so the form is complete before the
  // menu starts. It lies in dir because the menu runs there and is given the bare file name.
  std::ofstream(dir + "/first.toml") << doc;
  Station menu(bin("orvmenu"), dir, "menu");
  // The company lines.
  ASSERT_TRUE(menu.send(menuKeys("Company name and address") +
                            "SMITH BUILDERS{Enter}{Enter}{Enter}{Enter}",
                        0));
  // Maintain files, Invoice printers, a new printer.
  ASSERT_TRUE(menu.send(menuKeys("Maintain files") +
                            "{End}{Enter}{Enter}2{Enter}OFFICE LASER{Enter}LPT2:{F10}{Esc}{Esc}",
                        0));
  // The earlier sends wait for no dump and just queue their keys; this one waits for the single
  // {dump} that follows the import.
  ASSERT_TRUE(
      menu.send(menuKeys("Import a form") + "first.toml{Enter}{dump}{Esc}" + menuKeys("Exit"), 1));
  EXPECT_EQ(menu.finish(), 0);
  EXPECT_TRUE(has(menu.screens()[0], "imported \"FIRST INVOICE\"")) << menu.screens()[0];
  const std::string toml = readText(dir + "/orvane.toml");
  EXPECT_NE(toml.find("COLINE1   = \"SMITH BUILDERS\""), std::string::npos) << toml;
  // The second line was passed with Enter alone, so it keeps the text it had.
  EXPECT_NE(toml.find("COLINE2   = \"ADDRESS LINE 1\""), std::string::npos) << toml;
  Output printers = run(inDir(dir, quote(bin("recutil")) + " dump 'C:\\ORVANE\\ST1\\UTPRNTR'"
                                   " --layout layouts/UTPRNTR.json"));
  EXPECT_NE(printers.out.find("{\"id\":2,\"name\":\"OFFICE LASER\",\"device\":\"LPT2:\""), std::string::npos)
      << printers.out;
}

}  // namespace
}  // namespace orv
