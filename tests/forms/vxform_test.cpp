// Forms as text: vxform on the demo installation, and a form saved by the editor's page writer
// carried through a document into a copy.
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/pad.h"
#include "editor-shared/canvas_windows.h"
#include "editor-shared/dictionary.h"
#include "editor-shared/form.h"
#include "editor/form_storage.h"
#include "forms/combined.h"
#include "forms/element.h"
#include "forms/join.h"
#include "overlay2/formulas.h"
#include "recman/btrv.h"
#include "runtime/install.h"
#include "tests/runtime/tmpdir.h"
#include "tests/runtime/toolrun.h"
#include "tests/screen/fixture.h"
#include "tools/formdoc.h"
#include "tools/formstore.h"

namespace orv {
namespace {

using testing::bin;
using testing::Output;
using testing::quote;

// The committed document serves both as the expected export and as the sound text that the damage
// cases alter.
const std::string kDemoDoc = testing::source("setupdata/forms/JOBINVOICE.toml");

class Vxform : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so dir_ must stay declared above
  // demo_, which is built inside it.
  Vxform() : demo_(testing::makeDemo(dir_)) {}
  Output vxform(const std::string& args) const {
    // The tool runs as a process of its own and finds the installation through ORV_CONFIG. The
    // arguments go to the shell as given, so a caller quotes names with spaces and may add a
    // redirection.
    return testing::run("ORV_CONFIG=" + quote(demo_ + "/orvane.toml") + " " + quote(bin("vxform")) +
                        " " + args);
  }
  // Every record of both form files, as recutil dumps them.
  std::string formFiles() const {
    // Tests take this text before and after a command; equal dumps show that no title or
    // definition record changed.
    std::string all;
    for (const char* f : {"ARVXTITL", "ARVXDEFN"})
      all += testing::run("ORV_CONFIG=" + quote(demo_ + "/orvane.toml") + " " +
                          quote(bin("recutil")) + " dump 'D:\\ORVANE\\CO1\\" + f + "'")
                 .out;
    return all;
  }
  std::string write(const std::string& name, const std::string& text) const {
    return dir_.write(name, text);
  }

  TempDir dir_;
  std::string demo_;
};

TEST_F(Vxform, DemoFormExportsAsTheCommittedDocumentAndComesBackTheSame) {
  Output list = vxform("list");
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, "1\tJOB COST INVOICE\n");
  Output doc = vxform("export 'JOB COST INVOICE'");
  ASSERT_EQ(doc.status, 0) << doc.out;
  EXPECT_EQ(doc.out, readText(kDemoDoc));

  const std::string file = write("invoice.toml", doc.out);
  Output copy = vxform("import " + quote(file) + " --as COPY");
  ASSERT_EQ(copy.status, 0) << copy.out;
  // The list follows the titles and not the form numbers: COPY comes first although it is form 2.
  EXPECT_EQ(vxform("list").out, "2\tCOPY\n1\tJOB COST INVOICE\n");
  Output again = vxform("export COPY -o " + quote(dir_.path() + "/copy.toml"));
  ASSERT_EQ(again.status, 0) << again.out;
  // The form's name is the one difference allowed between the two documents.
  EXPECT_EQ(
      readText(dir_ / "copy.toml"),
      std::regex_replace(doc.out, std::regex("form = \"JOB COST INVOICE\""), "form = \"COPY\""));

  // A form of that name is replaced only when asked, and keeps its number.
  const std::string before = formFiles();
  Output refused = vxform("import " + quote(file) + " --as COPY");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("vxform: a form named \"COPY\" exists"), std::string::npos)
      << refused.out;
  EXPECT_EQ(formFiles(), before);
  Output replaced = vxform("import " + quote(file) + " --as COPY --replace");
  EXPECT_EQ(replaced.status, 0) << replaced.out;
  // The dump holds the form numbers too, so equality here proves that the replaced form kept
  // number 2 and got the same records again.
  EXPECT_EQ(formFiles(), before);
}

TEST_F(Vxform, CommandLineConventions) {
  struct Case {
    std::string args;
    int status;
    std::string out;
  };
  // Status 2 stands for a command line that cannot be understood, and 1 for a sound command that
  // failed. The text need only occur somewhere in the output.
  const std::vector<Case> cases = {
      {"--version", 0, ""},
      {"", 2, "vxform: "},
      {"export", 2, "vxform: "},
      {"frobnicate", 2, "vxform: "},
      {"export NOSUCHFORM", 1, "vxform: no form named \"NOSUCHFORM\""},
      {"import /nonexistent.toml", 1, "vxform: cannot read /nonexistent.toml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Output r = vxform(c.args);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
  }
  EXPECT_NE(vxform("--help").out.find("import"), std::string::npos);
}

// An export or list whose output cannot be written fails and says so; a file given with -o
// keeps what it held.
TEST_F(Vxform, OutputThatCannotBeWrittenFailsAndKeepsTheOldFile) {
  const std::string file = write("old.toml", "the form as it was\n");
  struct Case {
    std::string args;
    std::string said;
  } cases[] = {
      {"list >/dev/full", "cannot write standard output"},
      {"export 'JOB COST INVOICE' >/dev/full", "cannot write standard output"},
      {"export 'JOB COST INVOICE' -o /dev/full", "cannot write /dev/full"},
      // A full disk: the file may not grow past a block.
      {"export 'JOB COST INVOICE' -o " + quote(file), "cannot write " + file + ": File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // The size limit makes a write past the first block fail. Ignoring the XFSZ signal is needed
    // as well, because by default it would kill the tool before it could report the error; a child
    // process inherits both settings. The parentheses keep a redirection in args with the tool.
    Output r = testing::run("trap '' XFSZ; ulimit -f 1; (ORV_CONFIG=" +
                            quote(demo_ + "/orvane.toml") + " " + quote(bin("vxform")) + " " +
                            c.args + ")");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    // The old text must survive in every case, including the last, where this file is itself the
    // export's target.
    EXPECT_EQ(readText(file), "the form as it was\n");
  }
  // A temporary file named after the target would share its prefix, so any count above one means
  // that something was left beside it.
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
    entries += e.path().filename().string().starts_with("old.toml");
  EXPECT_EQ(entries, 1u) << "a part-written copy was left";
}

TEST_F(Vxform, DamagedFormExportsWhatCanBeReadAndFails) {
  // The demo form's page one loses its second record.
  const std::string env = "ORV_CONFIG=" + quote(demo_ + "/orvane.toml") + " ";
  // The single quotes keep the shell from treating the backslashes of the path as escapes.
  const std::string defn = "'D:\\ORVANE\\CO1\\ARVXDEFN'";
  std::string kept, lost;
  std::istringstream dump(testing::run(env + quote(bin("recutil")) + " dump " + defn).out);
  // The hex of a record starts with two 16-bit numbers, low byte first: 0100 is form 1 and 0200 is
  // the 2 that marks the record to drop. All other lines are kept as they are.
  for (std::string line; std::getline(dump, line);)
    (line.starts_with("{\"hex\":\"01000200") ? lost : kept) += line + "\n";
  // Without this guard a change in the dump's layout would drop nothing, and the test would run on
  // an undamaged form.
  ASSERT_FALSE(lost.empty());
  const std::string records = write("kept.jsonl", kept);
  ASSERT_EQ(testing::run(env + quote(bin("recutil")) + " load " + defn + " " + quote(records) +
                         " --replace")
                .status,
            0);
  // The export fails by its status but still writes the text it could recover, so both are checked
  // on the same run.
  Output doc = vxform("export 'JOB COST INVOICE'");
  EXPECT_EQ(doc.status, 1);
  EXPECT_NE(doc.out.find("vxform: form \"JOB COST INVOICE\", page 1 could not be read whole"),
            std::string::npos)
      << doc.out;
  EXPECT_NE(doc.out.find("I N V O I C E"), std::string::npos);  // the first record's text
}

// The 1-based line of the first occurrence of what in text.
int lineOf(const std::string& text, const std::string& what) {
  const size_t at = text.find(what);
  return at == std::string::npos
             ? -1
             : 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

TEST_F(Vxform, DamagedDocumentIsRefusedWithItsLineAndNothingWritten) {
  const std::string good = readText(kDemoDoc);
  // These 51 elements go in front of the window's own, so the one in column 51 is the first past
  // the limit of 50, and its line is the one the message must name.
  std::string many = "elements = [\n";
  for (int i = 1; i <= 51; ++i)
    many += "  { line = 1, column = " + std::to_string(i) +
            ", name = \"QUANTITY\", type = \"field\", length = 1, attribute = \"NORMAL\", pitch = "
            "\"PICA\", tag = \"\", format = \"\" },\n";
  struct Case {
    // The first occurrence of from is replaced by to; at is a text whose first occurrence in the
    // damaged document marks the line to be reported.
    std::string what, from, to, at, message;
  };
  // The numbers in the messages follow from the edits. A header of 60 and a footer of 9 need 69
  // lines of 63, and 15, 9 and 50 need 74. SHIP VIA moved to column 130 ends in column 144, so it
  // is 15 wide. The last case has an empty message, so only its file and line are checked.
  const std::vector<Case> cases = {
      {"unknown field", "name = \"PO NUMBER\"", "name = \"PO NUMBR\"", "PO NUMBR",
       "unknown field \"PO NUMBR\""},
      {"formula that does not parse", "expression = \"[QUANTITY]*[UNIT PRICE]\"",
       "expression = \"[QUANTITY]*(\"", "[QUANTITY]*(", "formula \"EXTENDED AMOUNT\""},
      {"formula over a missing field", "expression = \"[QUANTITY]*[UNIT PRICE]\"",
       "expression = \"[QUANTITY]*[UNIT COUNT]\"", "[UNIT COUNT]",
       "formula \"EXTENDED AMOUNT\": unknown field [UNIT COUNT]"},
      {"51 elements in a window", "elements = [\n  { line = 1, column = 3, name = \"ITEM NUMBER\"",
       many + "  { line = 1, column = 3, name = \"ITEM NUMBER\"", "column = 51,",
       "more than 50 elements in the items window"},
      {"element past column 140", "column = 61, name = \"SHIP VIA\"",
       "column = 141, name = \"SHIP VIA\"", "column = 141", "column 141 is outside 1..140"},
      {"element below its window", "{ line = 12, column = 5", "{ line = 16, column = 5",
       "line = 16", "line 16 is outside 1..15"},
      {"join to a file not in the dictionary", "\"JCJOB   -JOB MASTER\"", "\"JCJOBS  -JOB MASTER\"",
       "JCJOBS", "file \"JCJOBS  -JOB MASTER\" is not in the dictionary"},
      {"duplicate name", "formulas = [\n  { name = \"EXTENDED AMOUNT\"",
       "formulas = [\n  { name = \"EXTENSION\"", "name = \"EXTENSION\"",
       "duplicate field name \"EXTENSION\""},
      {"misspelt key", "tab_stops = [3,", "tab_stop = [3,", "tab_stop", "unknown key \"tab_stop\""},
      {"footer over the header", "header_lines = 15", "header_lines = 60", "[[page]]",
       "header 60 and footer 9 lines do not fit a page of 63"},
      {"line items taller than the room left", "item_lines = 1", "item_lines = 50", "[[page]]",
       "header 15, footer 9 and line-item 50 lines do not fit a page of 63"},
      {"element running past column 140", "column = 61, name = \"SHIP VIA\"",
       "column = 130, name = \"SHIP VIA\"", "column = 130",
       "the header window's element SHIP VIA runs to column 144, past 140"},
      {"formula over itself", "expression = \"[QUANTITY]*[UNIT PRICE]\"",
       "expression = \"[QUANTITY]*[EXTENDED AMOUNT]\"", "[QUANTITY]*[EXTENDED AMOUNT]",
       "formula \"EXTENDED AMOUNT\" refers to itself"},
      {"a page break as a number", "page_break = true", "page_break = 1", "page_break = 1",
       "page_break must be true or false"},
      {"a style sheet outside the company directory", "style = \"INVOICE.STY\"",
       "style = \"../INV.STY\"", "../INV.STY",
       "style \"../INV.STY\" must be the name of a style sheet"},
      {"unknown pages of an element", "name = \"SHIP VIA\", type = \"field\"",
       "name = \"SHIP VIA\", pages = \"first\", type = \"field\"", "pages = \"first\"",
       "unknown pages \"first\""},
      {"a file after what the group does not have", "join_index = \"[JOB NUMBER]\" }",
       "join_index = \"[JOB NUMBER]\", after = \"NO SUCH\" }", "after = \"NO SUCH\"",
       "after \"NO SUCH\" names no combined field or formula of the group"},
      {"a file after less than the file before it",
       "join_index = \"[JOB NUMBER]\" },\n  { file = \"ARSLSP  -SALESPEOPLE\", join_key = 0, "
       "join_field = \"SALESPERSON\", join_index = \"[SALESPERSON]\" }",
       "join_index = \"[JOB NUMBER]\", after = \"JOB LEVELS\" },\n  { file = \"ARSLSP  "
       "-SALESPEOPLE\", join_key = 0, join_field = \"SALESPERSON\", join_index = \"[SALESPERSON]\", "
       "after = \"CITY STATE ZIP\" }",
       "after = \"CITY STATE ZIP\"",
       "after \"CITY STATE ZIP\" comes before what an earlier file follows"},
      {"not TOML", "page = 2\n", "page = = 2\n", "page = = 2", ""},
  };
  const std::string before = formFiles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages a new copy, so just one fault is present at a time.
    std::string doc = good;
    const size_t at = doc.find(c.from);
    // If the committed document changes so that from no longer occurs, the test stops here instead
    // of importing an undamaged form.
    ASSERT_NE(at, std::string::npos);
    doc.replace(at, c.from.size(), c.to);
    const std::string file = write("damaged.toml", doc);
    Output r = vxform("import " + quote(file) + " --as DAMAGED");
    EXPECT_EQ(r.status, 1) << r.out;
    const std::string expected = file + ":" + std::to_string(lineOf(doc, c.at)) + ": " + c.message;
    EXPECT_NE(r.out.find(expected), std::string::npos) << "expected " << expected << "\n" << r.out;
    EXPECT_NE(r.out.find("nothing imported"), std::string::npos) << r.out;
  }
  // One comparison after the loop covers all the cases: a refused import must leave both files
  // untouched, even where the fault comes late in the document.
  EXPECT_EQ(formFiles(), before);
}

// A form designed and saved in the editor's block: a document of it stored as a copy gives
// the same records.
class EditorSave : public ScreenTest {
 protected:
  // The form files are emptied before the install is loaded, so the first form saved can take
  // number 1 and its copy number 2.
  void SetUp() override {
    ScreenTest::SetUp();
    const std::string demo = testing::makeDemo(dir_);
    testing::emptyForms(demo);
    loadInstall(demo + "/orvane.toml");
  }
  void TearDown() override {
    // The stop request goes out while the temporary directory still exists, since dir_ is removed
    // only after TearDown, when the fixture is destroyed.
    std::string k(64, ' '), d(128, ' ');
    Status st = Status::Ok;
    BTRV(Op::Stop, st, k, 0, d, 0, 1);
    ScreenTest::TearDown();
  }
  // Field numbers start at 1, so 0 is free to mean that the group has no field of that name.
  static int field(const VxState& S, int g, const std::string& name) {
    for (int n = 1; n <= S.WGNFLD[g]; ++n)
      if (S.WGFLD(g, n) == name) return n;
    return 0;
  }
  static void place(VxState& S, int w, int line, int col, const std::string& name, int code = 0,
                    const std::string& format = "", const std::string& tag = "") {
    // The header and footer windows share field group 1; only the line-item window uses group 2.
    const int g = w == kItemWin ? 2 : 1;
    Elem e;
    e.line = line, e.col = col, e.name = name, e.printCode = code, e.format = format, e.tag = tag;
    // A total is written as \xe4, the sigma of code page 437, with the field in parentheses. For
    // "\xe4(EXT)", six bytes long, substr(2, 3) gives EXT. It is looked up in group 2 even when
    // the element stands in the footer, because it sums a line-item field.
    const bool total = name.starts_with("\xe4(");
    const int n = field(S, total ? 2 : g, total ? name.substr(2, name.size() - 3) : name);
    e.type = getText(S.WGDESC(total ? 2 : g, n), 12, 2);
    e.fieldNo = n;
    // An element of a combined field stores the field's place in the CF list and not in the
    // group's field list: CSZ becomes 1, BLOCK 2 and CSZ NAME 3.
    if (e.type[0] == 'C')
      for (int k = 1; k <= S.CFCOUNT[g]; ++k)
        if (S.CF(g, k) == name) e.fieldNo = k;
    // An element with a format is as wide as the format, so "-###.##" prints in 7 columns; the
    // others get 10.
    e.printLen = format.empty() ? 10 : static_cast<int>(format.size());
    S.ELEM(w, ++S.ELEMCNT[w]) = elemRecord(e);
  }
  // Every definition record of a form, without its form number.
  static std::vector<std::string> records(BtSlotTable& bt, int form) {
    std::vector<std::string> out;
    EXPECT_EQ(BTOPEN(bt, 20, 0, "ARVXDEFN", ""), Status::Ok);
    // The scan covers the whole file and picks the form by the number in the first two bytes.
    // Cutting those off lets the records of two forms compare as equal.
    for (Status st = BTGETFIRST(bt, 20, Lock::None); st == Status::Ok;
         st = BTGETNEXT(bt, 20, Lock::None))
      if (getI16(bt.BTDATA[20], 0) == form) out.push_back(bt.BTDATA[20].substr(2));
    (void)BTCLOSE(bt, 20);
    return out;
  }
  // The designer's block as a first start leaves it: the form files named, an empty page.
  static VxState editorBlock() {
    VxState S;
    const FormFiles forms = designerForms();
    S.MODCODE = forms.module, S.PROGID = forms.program;
    S.TITLFILE = forms.titles, S.DEFNFILE = forms.definitions;
    S.FORMNAME = "Untitled", S.PAGE = 1;
    // The geometry is set before the page is cleared; the test keeps that order when it sets its
    // own line counts and clears again.
    DEFGEOM(S);
    CLEARFORM(S);
    return S;
  }
  TempDir dir_;
};

TEST_F(EditorSave, ImportStoresTheRecordsOfTheEditorsSave) {
  VxState S = editorBlock();
  S.HDRLINES = 8, S.ITEMLINES = 2, S.FTRLINES = 4, S.PAGELINES = 60;
  CLEARFORM(S);
  // The order of the loads gives each file its number in the group, and the joins below use it:
  // the customers are file 2 and the jobs file 3.
  ASSERT_EQ(DDFLOAD(S, "ARJCHDR -VANTORIX", 1), 0);
  ASSERT_EQ(DDFLOAD(S, "ARCUST  -CUSTOMERS", 1), 0);
  S.WGMARK(1, 2) = JOINDEF(0, "ARCUST  -CUSTOMERS", "CUSTOMER NUMBER", "[CUSTOMER NUMBER]");
  // A file joined by a combined field of the group.
  ASSERT_EQ(DDFLOAD(S, "JCJOB   -JOB MASTER", 1), 0);
  // The join holds CSZ as a name only, so it can be set here before the combined field is added to
  // the group below.
  S.WGMARK(1, 3) = JOINDEF(0, "JCJOB   -JOB MASTER", "CSZ", "[CSZ]");
  ASSERT_EQ(DDFLOAD(S, "ARJCLIN -JC_INV_SCR3", 2), 0);
  CfParts parts;
  parts[1] = partRecord({1, 20, 20, kCutYes, "CITY", ""});
  parts[2] = partRecord({1, 2, 2, kCutNo, "', '", "constant"});
  parts[3] = partRecord({1, 2, 2, kCutYes, "STATE", ""});
  // Both fields have the same parts and differ only in direction. Each goes into the CF list and
  // also into the group's field list, where place looks it up.
  for (auto [name, orient] : {std::pair{"CSZ", kHorizontal}, std::pair{"BLOCK", kVertical}}) {
    const int n = ++S.CFCOUNT[1];
    S.CF(1, n) = name, S.CF(3, n) = cfDefinition(orient, parts);
    S.WGFLD(1, ++S.WGNFLD[1]) = name, S.WGDESC(1, S.WGNFLD[1]) = cfDescriptor(S.CF(3, n));
  }
  // A combined field with a combined field as one of its parts.
  CfParts outer;
  // The 24 is the full width of CSZ laid out in a row: 20 for the city, 2 for the comma and blank,
  // 2 for the state.
  outer[1] = partRecord({1, 24, 24, kCutYes, "CSZ", ""});
  outer[2] = partRecord({1, 20, 20, kCutYes, "CUSTOMER NAME", ""});
  S.CF(1, ++S.CFCOUNT[1]) = "CSZ NAME", S.CF(3, S.CFCOUNT[1]) = cfDefinition(kHorizontal, outer);
  S.WGFLD(1, ++S.WGNFLD[1]) = "CSZ NAME", S.WGDESC(1, S.WGNFLD[1]) = cfDescriptor(S.CF(3, S.CFCOUNT[1]));
  FORMSAVE(S, 2, 0, "EXT", "-###,###.##", "([QUANTITY] + 1) * [UNIT PRICE] / 2");
  // EXT2 refers to EXT, so EXT is saved first.
  FORMSAVE(S, 2, 0, "EXT2", "-###.##", "[EXT]*-1.5");
  // The box line, the sigma and the half sign lie outside ASCII, so this line tests that the
  // document carries code page 437 text there and back.
  S.TEXT(1, 2) = PADR(cp437("INVOICE ║ Σ ½"), kMaxCol);
  // The bar lands in column 140, the last one a document allows, and the line is the ninth, below
  // a header of 8 lines.
  S.TEXT(1, 9) = PADR(std::string(139, '-') + "|", kMaxCol);
  S.TEXT(3, 3) = PADR("  Total", kMaxCol);
  // The ruler counts from 0, so these tab stops are in columns 10 and 140.
  S.RULER[1][9] = kTabStop, S.RULER[1][139] = kTabStop;
  S.WPRINT[1] = 12, S.WPRINT[3] = 31, S.WTAG[2] = "Item Line";
  S.PRTOPT = "\x01", S.STYLE = "INVOICE.STY";
  place(S, 1, 1, 60, "INVOICE NUMBER", 10, "", "Heading");
  place(S, 1, 3, 5, "@Date");
  place(S, 1, 4, 5, "CUSTOMER NAME");
  place(S, 1, 5, 5, "BLOCK", 0, "", "Address Block");
  place(S, 1, 8, 5, "CSZ");
  place(S, 1, 7, 5, "CSZ NAME");
  place(S, 2, 2, 70, "EXT2", 3, "-###.##");
  place(S, 2, 1, 1, "QUANTITY", 0, "###.##");
  place(S, 3, 2, 70, "\xe4(EXT)", 0, "-###,###.##");
  place(S, 3, 2, 50, "\xe4(QUANTITY)", 0, "-###,###");

  ASSERT_EQ(BTOPEN(S.BT, kTitleSlot, 0, "ARVXTITL", ""), Status::Ok);
  // The title record ties the name EDITED to form number 1, under which both pages are saved
  // below.
  S.BT.BTDATA[kTitleSlot] = titleKey(S, "EDITED") + mki(1);
  ASSERT_EQ(BTINSERT(S.BT, kTitleSlot), Status::Ok);
  (void)BTCLOSE(S.BT, kTitleSlot);
  S.PAGE = 1;
  ASSERT_TRUE(SAVEPAGE(S, 1));
  // Page two starts from a block of its own, so nothing of page one can reach its records.
  VxState two = editorBlock();
  two.PAGE = 2, two.TEXT(2, 2) = PADR("detail", kMaxCol);
  ASSERT_TRUE(SAVEPAGE(two, 1));

  FormStore store;
  const std::string doc = FORMTEXT("EDITED", FORMPAGES(store, 1));
  // The document is read against the dictionary from the same store, which supplies the fields
  // that its files and elements name.
  const FormDoc read = FORMREADDOC(doc, DICTLOAD(store));
  for (const DocProblem& p : read.problems)
    ADD_FAILURE() << p.line << ": " << p.text << "\n" << doc;
  ASSERT_EQ(read.pages.size(), 2u);
  // The copy gets the next free number, 2, which the two checks below rely on.
  EXPECT_EQ(FORMSTORE(store, "COPY", read.pages, false), 2);
  EXPECT_EQ(records(store.bt, 2), records(store.bt, 1));
  EXPECT_EQ(records(store.bt, 1).size(), 5u);  // four records of page one, one of page two
  // The copy is written out under the name EDITED, so the two documents can be compared without
  // allowing for a changed name.
  EXPECT_EQ(FORMTEXT("EDITED", FORMPAGES(store, 2)), doc);
}

TEST(FormCheck, Expressions) {
  auto isField = [](const std::string& n) { return n == "A" || n == "B C"; };
  struct Case {
    std::string expr, why;
  };
  // Positions count from 1, and something missing at the end is reported one past the last
  // character: "[A] +" has 5, so the operand is missing at 6. An unclosed bracket is reported
  // where it opens, hence 1 for "[A".
  const std::vector<Case> cases = {
      {"[A]", ""},
      {"-([A] + 2.5) * [B C] / (3)", ""},
      {"", "the expression is empty"},
      {"[A] +", "an operand is missing at character 6"},
      {"[A] [B C]", "unexpected \"[\" at character 5"},
      {"([A]", "\")\" is missing at character 5"},
      {"[A", "\"]\" is missing at character 1"},
      {"[D] * 2", "unknown field [D] at character 1"},
      {"2 ^ 3", "unexpected \"^\" at character 3"},
      {".", "unexpected \".\" at character 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(FORMCHECK(c.expr, isField), c.why) << c.expr;
}

}  // namespace
}  // namespace orv
