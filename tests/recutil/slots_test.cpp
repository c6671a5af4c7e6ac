/*
 * Checks where FPATH places a file by its name, and how the BT calls work on a table of numbered
 * slots. The installation is loaded before the tests of a suite, and each Slots test then creates
 * a record file of its own and opens it in a slot. From there the slot's buffers carry the data:
 * the caller fills BTDATA before an insert or update, a read fills it, and a read that finds
 * nothing empties it. Reads follow the key chosen for the slot, and update and delete act on the
 * record last read.
 */
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "base/text.h"
#include "editor-shared/file_slots.h"
#include "forms/file_path.h"
#include "runtime/dospath.h"
#include "runtime/install.h"
#include "tests/runtime/toolrun.h"
#include "tests/screen/fixture.h"
#include "tools/recio.h"

namespace orv {
namespace {

using namespace orv::testing;

// The installation of the file-path examples: root C:\ACCT, D: for AR, E: for the dictionary,
// F: for JC work files, G: for GL, company CO1, station ST4, work directory WORK.
// One installation for the whole program: the record manager keeps its station file beside
// the first file it touches.
class Installed : public ScreenTest {
 protected:
  // Slots inherits this function, so it runs again for that suite. The directory is a static
  // local: both runs use the same one, and it lasts until the program ends.
  static void SetUpTestSuite() {
    static TempDir dir;
    // No directory is made on G:, although the cases below expect paths there: they compare the
    // text of the path only.
    for (const char* d : {"c/ACCT/ST4", "d/ACCT/CO1", "e/ACCT/RESOURCE", "f/ACCT/WORK"})
      std::filesystem::create_directories(dir / d);
    writeText(dir / "orvane.toml",
              "[install]\nroot = 'C:\\ACCT'\ncompany = 'CO1'\nstation = 'ST4'\nworkdir = 'WORK'\n"
              "[drives]\nC = 'c'\nD = 'd'\nE = 'e'\nF = 'f'\nG = 'g'\n"
              "[modules]\nAR = 'D:'\nLOW = 'E:'\nJCW = 'F:'\nGL = 'G:'\n");
    loadInstall((dir / "orvane.toml").string());
  }
};

using Fpath = Installed;

TEST_F(Fpath, DirectoriesAndOwnerNames) {
  struct Case {
    const char* name;
    const char* owner;
    const char* dir;
    // The owner name comes back with a zero byte at its end, so the expected strings carry their
    // length: "pw" gives 3 bytes, and no owner gives 1.
    std::string ownerOut;
  } cases[] = {
      {"FIELD.DDF", "", "E:\\ACCT\\RESOURCE", std::string("..QZ.Y..\0", 9)},
      {"field.ddf", "mine", "E:\\ACCT\\RESOURCE", std::string("..QZ.Y..\0", 9)},
      {"UTPRNTR", "", "C:\\ACCT\\ST4", std::string(1, '\0')},
      {"ARVXTITL", "", "D:\\ACCT\\CO1", std::string(1, '\0')},
      {"arvxdefn", "pw", "D:\\ACCT\\CO1", std::string("pw\0", 3)},
      {"GLTRANS.DAT", "", "G:\\ACCT\\CO1", std::string(1, '\0')},
      {"GLTEMP.TMP", "", "G:\\ACCT\\WORK", std::string(1, '\0')},  // GL work files: GL's drive
      {"JCWORK.TMP", "", "F:\\ACCT\\WORK", std::string(1, '\0')},
      {"A:FILE.BTR", "", "", std::string(1, '\0')},
      {"LAYOUT.ZDF", "own", "E:\\ACCT\\RESOURCE",
       std::string("own\0", 4)},                                    // dictionary place, own owner
      {"UTPRNTR.DAT", "", "C:\\ACCT\\WORK", std::string(1, '\0')},  // UT with an extension: work
  };
  for (const Case& c : cases) {
    // Both strings are changed by the call. The junk shows that dir is overwritten even for
    // A:FILE.BTR, where it becomes empty. For the DDF file the owner passed in is replaced as
    // well.
    std::string dir = "junk", owner = c.owner;
    FPATH(c.name, 0, dir, owner);
    EXPECT_EQ(dir, c.dir) << c.name;
    EXPECT_EQ(owner, c.ownerOut) << c.name;
  }
}

class Slots : public Installed {
 protected:
  void SetUp() override {
    Installed::SetUp();
    RecDef def;
    def.reclen = 12;
    def.keys = {parseKeyDef("0:4:string"), parseKeyDef("4:2:int,dup")};
    // The directory outlives the single test, so a counter gives every test a file name not used
    // before. The AR at its start is what leads the bare name to D:\ACCT\CO1.
    static int n = 0;
    file_ = "ARTEST" + std::to_string(++n);
    createFile("D:\\ACCT\\CO1\\" + file_, def, "");
  }
  void TearDown() override {
    // Slots are closed first, while the fixture beneath is still in place.
    BTCLOSEALL(bt_);
    Installed::TearDown();
  }
  // Blanks first, then the code in bytes 0 to 3, n in 4 and 5 and the note in 6 to 11, matching
  // the keys defined in SetUp.
  static std::string rec(const std::string& code, int16_t n, const std::string& note = "") {
    std::string r(12, ' ');
    putText(r, 0, 4, code);
    putI16(r, 4, n);
    putText(r, 6, 6, note);
    return r;
  }
  // Works on slot 3, which has to be open, and overwrites the record in its buffer.
  Status insert(const std::string& code, int16_t n) {
    bt_.BTDATA[3] = rec(code, n);
    return BTINSERT(bt_, 3);
  }
  BtSlotTable bt_;
  std::string file_;
};

TEST_F(Slots, OpenReadsAndBuffers) {
  ASSERT_EQ(BTOPEN(bt_, 3, 0, file_, ""), Status::Ok);
  EXPECT_EQ(bt_.BTRECLEN[3], 12);
  // An open slot is marked with -1 and a closed one with 0, not with 1 and 0.
  EXPECT_EQ(bt_.BTISOPEN[3], -1);
  EXPECT_EQ(bt_.BTKEYNO[3], 0);
  EXPECT_EQ(BTGETFIRST(bt_, 3, Lock::None), Status::EndOfFile);  // empty file
  EXPECT_EQ(bt_.BTDATA[3], "");
  // Inserted neither in code order nor in the order of n, so the reads below can get their order
  // only from the keys: AAAA, BBBB, CCCC by key 0, and -3, 2, 7 by key 1.
  ASSERT_EQ(insert("BBBB", 2), Status::Ok);
  ASSERT_EQ(insert("AAAA", 7), Status::Ok);
  ASSERT_EQ(insert("CCCC", -3), Status::Ok);

  ASSERT_EQ(BTGETFIRST(bt_, 3, Lock::None), Status::Ok);
  EXPECT_EQ(bt_.BTDATA[3], rec("AAAA", 7));
  ASSERT_EQ(BTGETNEXT(bt_, 3, Lock::None), Status::Ok);
  EXPECT_EQ(bt_.BTDATA[3].substr(0, 4), "BBBB");
  ASSERT_EQ(BTGETLAST(bt_, 3, Lock::None), Status::Ok);
  EXPECT_EQ(bt_.BTDATA[3].substr(0, 4), "CCCC");
  EXPECT_NE(BTGETNEXT(bt_, 3, Lock::None), Status::Ok);  // past the end: empty buffer
  EXPECT_EQ(bt_.BTDATA[3], "");

  // Key 1 after BTSETKEY: integers in numeric order.
  BTSETKEY(bt_, 3, 1);
  ASSERT_EQ(BTGETFIRST(bt_, 3, Lock::None), Status::Ok);
  EXPECT_EQ(bt_.BTDATA[3].substr(0, 4), "CCCC");
  // The value searched for has the form it has in the record, here the two bytes of an integer.
  ASSERT_EQ(BTGETEQ(bt_, 3, mki(7), Lock::None), Status::Ok);
  EXPECT_EQ(bt_.BTDATA[3].substr(0, 4), "AAAA");
  // The next searches are by code, so the slot has to go back to key 0 first.
  BTSETKEY(bt_, 3, 0);
  EXPECT_NE(BTGETEQ(bt_, 3, "ZZZZ", Lock::None), Status::Ok);
  // No code is just "B"; the first one not below it is BBBB.
  ASSERT_EQ(BTGETGE(bt_, 3, "B", Lock::None), Status::Ok);
  EXPECT_EQ(bt_.BTDATA[3].substr(0, 4), "BBBB");

  // Update keeps the key buffer of the read; the position finds the record again.
  const std::string keyAfterRead = bt_.BTKEY[3];
  // Only the note changes, which belongs to neither key.
  bt_.BTDATA[3] = rec("BBBB", 2, "new");
  ASSERT_EQ(BTUPDATE(bt_, 3), Status::Ok);
  EXPECT_EQ(bt_.BTKEY[3], keyAfterRead);
  std::string pos;
  ASSERT_EQ(BTGETPOS(bt_, 3, pos), Status::Ok);
  EXPECT_EQ(pos.size(), 4u);
  // Moves away to AAAA, so that the read by position has to find BBBB again by itself.
  ASSERT_EQ(BTGETFIRST(bt_, 3, Lock::None), Status::Ok);
  ASSERT_EQ(BTGETDIR(bt_, 3, pos, Lock::None), Status::Ok);
  EXPECT_EQ(bt_.BTDATA[3], rec("BBBB", 2, "new"));

  // Deletes the record just read by its position.
  ASSERT_EQ(BTDELETE(bt_, 3), Status::Ok);
  EXPECT_EQ(bt_.BTDATA[3], "");
  EXPECT_EQ(BTGETEQ(bt_, 3, "BBBB", Lock::None), Status::KeyNotFound);
  // No read here took a lock; unlocking is still Ok.
  EXPECT_EQ(BTUNLOCK(bt_, 3), Status::Ok);

  EXPECT_EQ(BTCLOSE(bt_, 3), Status::Ok);
  EXPECT_EQ(bt_.BTISOPEN[3], 0);
  EXPECT_EQ(bt_.BTRECLEN[3], 0);
  EXPECT_EQ(bt_.BTKEY[3], "");
}

TEST_F(Slots, CloseOfAnUnopenedSlotClearsIt) {
  bt_.BTKEY[5] = "left over";
  bt_.BTKEYNO[5] = 2;
  // The status says that nothing was open, but the slot's leftovers are cleared all the same.
  EXPECT_NE(BTCLOSE(bt_, 5), Status::Ok);
  EXPECT_EQ(bt_.BTKEY[5], "");
  EXPECT_EQ(bt_.BTKEYNO[5], 0);
  ASSERT_EQ(BTOPEN(bt_, 1, 0, file_, ""), Status::Ok);
  // The same file is open in three slots at once, under its bare name, in small letters and with
  // its full path.
  ASSERT_EQ(BTOPEN(bt_, 30, 0, lower(file_), ""),
            Status::Ok);  // letter case of the name does not matter
  ASSERT_EQ(BTOPEN(bt_, 2, 0, "D:\\ACCT\\CO1\\" + file_, ""), Status::Ok);  // a name with its drive
  BTCLOSEALL(bt_);
  EXPECT_EQ(bt_.BTISOPEN[1], 0);
  EXPECT_EQ(bt_.BTISOPEN[30], 0);
  EXPECT_EQ(bt_.BTISOPEN[2], 0);
}

// The position is longer than the whole 2-byte record, so its size must not depend on the record
// length.
TEST_F(Slots, PositionOfShortRecordsHasFourBytes) {
  RecDef def;
  def.reclen = 2;
  def.keys = {parseKeyDef("0:2:int")};
  createFile("D:\\ACCT\\CO1\\ARSHORT", def, "");
  ASSERT_EQ(BTOPEN(bt_, 4, 0, "ARSHORT", ""), Status::Ok);
  bt_.BTDATA[4] = mki(1);
  ASSERT_EQ(BTINSERT(bt_, 4), Status::Ok);
  ASSERT_EQ(BTGETFIRST(bt_, 4, Lock::None), Status::Ok);
  std::string pos;
  ASSERT_EQ(BTGETPOS(bt_, 4, pos), Status::Ok);
  EXPECT_EQ(pos.size(), 4u);
  ASSERT_EQ(BTGETDIR(bt_, 4, pos, Lock::None), Status::Ok);
  EXPECT_EQ(bt_.BTDATA[4].substr(0, 2), mki(1));
}

TEST_F(Slots, OpenFailureMessage) {
  bt_.BTKEY[1] = "kept";
  // The message waits for a key, so the key has to be supplied before the open that fails.
  Recorder& r = record("{Esc}");
  EXPECT_EQ(BTOPEN(bt_, 1, 0, "FIELD.DDF", ""), Status::FileNotFound);
  ASSERT_EQ(r.waits.size(), 1u);
  std::vector<std::string> rows;
  // The screen is read as it stood during the wait; rows[0] is screen row 1.
  for (int row = 1; row <= 25; ++row) rows.push_back(text(r.waits[0].screen, row, 1, 80));
  // Gives the index of the first row that contains the text, or -1. The checks below use only
  // distances between rows, so the message may stand anywhere on the screen.
  auto rowOf = [&](const std::string& s) {
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].find(s) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  int first = rowOf(" Unable to open Btrieve file: ");
  ASSERT_GE(first, 0);
  EXPECT_EQ(rowOf("   FIELD.DDF "), first + 2);  // the bare name, indented by two blanks
  // 12 is the number of the FileNotFound status returned above.
  EXPECT_EQ(rowOf("   Btrieve error number 12 "), first + 4);
  EXPECT_EQ(bt_.BTKEY[1], "kept");  // slot untouched
  EXPECT_EQ(bt_.BTISOPEN[1], 0);
}

}  // namespace
}  // namespace orv
