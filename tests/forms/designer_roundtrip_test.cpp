// A form made in the designer as a user makes one (headless keys through vxedit and its
// overlays), exported with vxform, imported into a fresh company and exported again: the
// documents and every stored record are the same, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/editor/vxrun.h"
#include "tests/runtime/toolrun.h"
#include "tests/screen/fixture.h"

namespace orv {
namespace {

using testing::bin;
using testing::Output;
using testing::quote;

// An item of a pick list by type-ahead: Alt and its first letter, then the rest typed.
std::string pick(const std::string& name) {
  return "{A-" + std::string(1, static_cast<char>(std::tolower(name[0]))) + "}" + name.substr(1) +
         "{Enter}";
}

// A part of a combined field from a field of the group: start and length as typed ("" keeps
// what the dialog offers), cut as its first letter ("" keeps Yes), a format.
std::string part(const std::string& field, const std::string& start = "",
                 const std::string& length = "", const std::string& cut = "",
                 const std::string& format = "") {
  return "d" + pick(field) + start + "{Enter}" + length + "{Enter}" +
         (cut.empty() ? "{Enter}" : cut) + format + "{Enter}";
}
std::string text(const std::string& t, const std::string& cut = "") {
  return "t" + t + "{Enter}" + (cut.empty() ? "{Enter}" : cut);
}

// Data / Combine Fields: a new field of the current window's group, saved.
std::string combine(const std::string& name, bool vertical, bool groupHasOne,
                    const std::string& parts) {
  return "{A-d}{Down}{Enter}" + std::string(groupHasOne ? "{Down}{Enter}" : "") + name + "{Enter}" +
         (vertical ? "{Down}{Enter}" : "{Enter}") + parts + "{Esc}{Enter}{Esc}";
}

// Data / Formula: a new formula of the current window's group, saved.
std::string formula(const std::string& name, const std::string& format,
                    const std::string& expression, bool groupHasOne) {
  return "{A-d}{Down}{Down}{Down}{Enter}" + std::string(groupHasOne ? "{Down}{Enter}" : "") + name +
         "{Enter}" + format + "{Enter}" + expression + "{Enter}{Enter}{Esc}";
}

// Data / Join File: file by a field of the group, through the index keyIndex steps down the list.
std::string join(const std::string& file, const std::string& field, int keyIndex = 0) {
  return "{A-d}{Down}{Down}{Enter}" + pick(file) + pick(field) + repeat("{Down}", keyIndex) +
         "{Enter}{Enter}";
}

// Data / Data Field: the field carried at the cursor.
std::string place(const std::string& field) {
  return "{A-d}{Enter}" + pick(field);
}

// The designer's keys for the form ROUND TRIP: on page one a header, line-item and footer
// window with text, tab stops, data fields, system fields, formulas over formulas, combined
// fields inside combined fields (horizontal ones as parts of horizontal and vertical ones),
// joins (one by a combined field into a key of two segments), totals, print attributes, tags,
// the pages an element prints on, a printer's codes edited on the way; page two with a style
// sheet, a combined field and elements of its own.
std::string designKeys() {
  std::string k;
  k += "{A-o}d{Enter}{Enter}";                              // style sheet INVOICE.STY
  k += "{A-l}{Enter}{Enter}10{Enter}{Enter}3{Esc}{Enter}";  // header 10 lines, 3 a record
  // The header group.
  k += join("ARC", "CUSTOMER NUMBER");
  k += combine("JOBKEY", false, false,
               part("CUSTOMER NUMBER", "", "", "n") + part("JOB NUMBER", "11"));
  k += join("JCJ", "JOBKEY", 1);  // [CUSTOMER NUMBER]+[JOB SUFFIX]
  k += combine("CSZ", false, true,
               part("CITY") + text(", ") + part("STATE") + text("  ", "n") + part("ZIP", "", "5"));
  k += combine("NAMECSZ", false, true, part("CUSTOMER NA", "", "20") + text(" / ") + part("CSZ"));
  k += combine("BLOCK", true, true,
               part("CUSTOMER NA") + part("ADDRESS 1") + part("ADDRESS 2", "", "", "n") +
                   part("CSZ") + part("NAMECSZ"));
  k += formula("DUE", "-###,###.##", "[INVOICE TOTAL]-[RETAINAGE]", false);
  // The header window: CP437 text, two tab stops, elements. Parameters: pitch, attribute,
  // tag, format, length (a text), pages, save; a letter chooses and moves on.
  k += "INVOICE {key:186} {key:228}{key:171}{Home}" + repeat("{Right}", 9) + "{A-l}t{Enter}" +
       repeat("{Right}", 31) + "{A-l}t{Enter}";
  k += "{Home}{Down}" + place("INVOICE N") + "{Enter}{F8}{Enter}{F8}{Enter}h{Enter}12{Enter}" +
       "{Enter}{Enter}{Esc}";
  k += repeat("{Right}", 40) + "{A-d}{Enter}{Home}{Enter}{Esc}";                 // @Date
  k += "{Down}{A-d}{Enter}{Home}{Down}{Enter}{Esc}";                             // @PgNo
  k += "{Home}{Down}" + place("BLOCK") + "{Enter}{Enter}{Enter}al{Enter}{Esc}";  // last page
  k += repeat("{Down}", 5) + place("NAMECSZ") + "{Esc}";
  k += repeat("{Right}", 59) + place("CSZ") + "{Enter}{Enter}{Enter}c{Enter}{Enter}{Esc}";
  k += "{Home}{Down}" + place("JOBKEY") + "{Enter}{Enter}{Enter}{Enter}c{Enter}{Esc}";
  k += repeat("{Right}", 29) + place("DUE") +
       "{Enter}{Enter}{F8}{F8}{Enter}{Enter}###,###.##-{Enter}n{Enter}{Esc}";
  // The line-item window and its group.
  k += "{Esc}" + join("IV", "ITEM N");
  k += formula("EXT", "-###,###.##", "[QUANTITY]*[UNIT PRICE]", false);
  k += formula("EXT2", "-###.##", "([EXT]+1)*-1.5", true);
  k += combine("ITEMDESC", false, false,
               part("ITEM NUMBER", "", "6") + text(" ", "n") + part("ITEM DESC"));
  k += combine("ITEMLINE", false, true, part("ITEMDESC") + text(" x ") + part("UNIT "));
  k += combine("ITEMBLOCK", true, true, part("ITEMLINE") + part("DESCRIPTION", "", "25", "n"));
  k += "{Home}" + place("QUANTITY") + "{Esc}" + repeat("{Right}", 11) + place("ITEMDESC") + "{Esc}";
  k += repeat("{Right}", 48) + place("EXT ") +
       "{Enter}{F8}{F8}{Enter}{Enter}i{Enter}{Enter}{Enter}{Esc}";
  k += "{Down}" + place("EXT2") + "{Esc}" + repeat("{Left}", 48) + place("ITEMBLOCK") + "{Esc}";
  // The footer window: text, totals of a formula and a field, a header formula.
  k += "{Esc}{Home}Total{Home}" + repeat("{Right}", 59) + "{A-d}{Up}{Enter}" + pick("EXT ") +
       "{Enter}{Enter}{Enter}{Enter}{Enter}l{Enter}{Esc}";
  k += "{Down}{A-d}{Up}{Enter}" + pick("QUANTITY") +
       "{Enter}{Enter}{Enter}{Enter}-###,###{Enter}c{Enter}{Esc}";
  k += "{Home}{Down}" + place("DUE") + "{Enter}{Enter}{Enter}f{Enter}l{Enter}{Esc}";
  // Print attributes of the three windows, a page break; a printer's start code.
  k += "{A-l}{Down}{Enter}{F8}{Enter}{F8}{Enter}h{F8}{F8}{Enter}{F8}{F8}{Enter}i{Enter}" +
       std::string("{F8}{F8}{F8}{Enter}ty{Enter}");
  k += "{A-o}{Down}{Enter}{Enter}27,69{Enter}{Esc}{Enter}{Esc}";
  k += "{A-f}s{Enter}ROUND TRIP{Enter}";
  // Page two.
  k += "{C-PgDn}{A-o}d{Enter}l{Enter}DETAIL {key:205}{key:205}{Home}{Down}";
  k += combine("P2", true, false, text("Page two") + part("INVOICE D", "3", "4", "", "XX/XX"));
  k += place("P2") + "{Esc}" + repeat("{Right}", 10) + place("INVOICE D") +
       "{Enter}{Enter}{Enter}s{Enter}{Enter}l{Enter}{Esc}";
  k += "{A-f}s{Enter}{A-f}q{Enter}";
  return k;
}

// "" when two record dumps are the same, else the first record (line) and hex digit they part at.
std::string difference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const size_t line = std::count(a.begin(), a.begin() + static_cast<long>(at), '\n');
  const size_t from = a.rfind('\n', at == 0 ? 0 : at - 1);
  return "record " + std::to_string(line + 1) + ", from character " +
         std::to_string(from == std::string::npos ? at : at - from - 1) + ": " + a.substr(at, 40) +
         " against " + b.substr(at, 40);
}

class DesignerRoundTrip : public ::testing::Test {
 protected:
  DesignerRoundTrip() : fresh_(testing::makeDemo(freshDir_)) {
    testing::emptyForms(vx_.demo());
    testing::emptyForms(fresh_);
  }
  static Output tool(const std::string& install, const std::string& args) {
    return testing::run("ORV_CONFIG=" + quote(install + "/orvane.toml") + " " + args);
  }
  // Every record of both form files of an installation, as recutil dumps them.
  static std::string formFiles(const std::string& install) {
    std::string all;
    for (const char* f : {"ARVXTITL", "ARVXDEFN"})
      all += tool(install, quote(bin("recutil")) + " dump 'D:\\ORVANE\\CO1\\" + f + "'").out;
    return all;
  }

  VxRunner vx_;
  TempDir freshDir_;
  std::string fresh_;
};

TEST_F(DesignerRoundTrip, FormMadeInTheDesignerComesBackByteForByte) {
  const VxResult made = vx_.run(designKeys());
  ASSERT_EQ(made.status, 0) << made.err;  // quit with nothing left unsaved
  const Output doc = tool(vx_.demo(), quote(bin("vxform")) + " export 'ROUND TRIP'");
  ASSERT_EQ(doc.status, 0) << doc.out;

  // The document holds what the keys made (else the keys went astray and the test proves less).
  const std::vector<std::string> holds = {
      "tab_stops = [10, 41]",
      "page_break = true",
      "style = \"INVOICE.STY\"",
      "style = \"LETTER.STY\"",
      "\"INVOICE ║ Σ½\"",
      "\"DETAIL ══\"",
      "window = \"header\"\nattribute = \"BOLD\"\npitch = \"ELITE\"\ntag = \"Heading\"",
      "window = \"items\"\nattribute = \"UNDERLINE\"\npitch = \"COMPRESSED\"\ntag = \"Item Line\"",
      "window = \"footer\"\nattribute = \"ITALIC\"\npitch = \"PICA\"\ntag = \"Total Line\"",
      "name = \"INVOICE NUMBER\", type = \"field\", length = 12, attribute = \"BOLD\", pitch = "
      "\"ELITE\", tag = \"Heading\"",
      "name = \"@Date\", type = \"system\"",
      "name = \"BLOCK\", type = \"vertical\", length = 30, attribute = \"NORMAL\", pitch = "
      "\"PICA\", tag = \"Address Block\", format = \"\", pages = \"last\"",
      "name = \"JOBKEY\", type = \"horizontal\"",
      "format = \"###,###.##-\", pages = \"continuation-next\"",
      "name = \"EXT\", type = \"formula\", length = 11, attribute = \"NORMAL\", pitch = "
      "\"COMPRESSED\", tag = \"Item Line\"",
      "name = \"Σ(EXT)\", type = \"formula\"",
      "name = \"Σ(QUANTITY)\", type = \"field\", length = 8, attribute = \"NORMAL\", pitch = "
      "\"PICA\", tag = \"Body Text\", format = \"-###,###\", pages = \"continuation\"",
      "{ file = \"JCJOB   -JOB MASTER\", join_key = 1, join_field = \"JOBKEY\", join_index = "
      "\"[CUSTOMER NUMBER]+[JOB SUFFIX]\", after = \"JOBKEY\" }",
      "{ file = \"IVITEM  -ITEM MASTER\", join_key = 0, join_field = \"ITEM NUMBER\"",
      "{ name = \"EXT2\", expression = \"([EXT]+1)*-1.5\", format = \"-###.##\" }",
      "name = \"NAMECSZ\"\norientation = \"horizontal\"",
      "{ source = \"CSZ\", start = 1, length = 31, size = 31, cut = \"yes\", format = \"\" },\n]",
      "{ source = \"NAMECSZ\", start = 1, length = 54, size = 54",
      "name = \"ITEMBLOCK\"\norientation = \"vertical\"\nparts = [\n  { source = \"ITEMLINE\"",
      "{ source = \"'  '\", start = 1, length = 2, size = 2, cut = \"no\", format = \"constant\" }",
      "{ source = \"INVOICE DATE\", start = 3, length = 5, size = 6, cut = \"yes\", format = "
      "\"XX/XX\" }",
      "page = 2",
  };
  for (const std::string& what : holds)
    EXPECT_NE(doc.out.find(what), std::string::npos) << what << "\n" << doc.out;

  const std::string file = freshDir_.write("round.toml", doc.out);
  const Output imported = tool(fresh_, quote(bin("vxform")) + " import " + quote(file));
  ASSERT_EQ(imported.status, 0) << imported.out;
  const Output again = tool(fresh_, quote(bin("vxform")) + " export 'ROUND TRIP'");
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(again.out, doc.out);
  const std::string designed = formFiles(vx_.demo());
  EXPECT_EQ(std::count(designed.begin(), designed.end(), '\n'), 8);  // a title, 7 definitions
  EXPECT_EQ(difference(formFiles(fresh_), designed), "");

  // The designer loads the form and saves it as it found it: the saved places of the fields
  // come back.
  const VxResult resaved = vx_.run("{A-f}{Enter}{Enter}x{BS}{A-f}s{Enter}{A-f}q{Enter}");
  ASSERT_EQ(resaved.status, 0) << resaved.err;
  EXPECT_EQ(difference(formFiles(vx_.demo()), designed), "");
}

}  // namespace
}  // namespace orv
