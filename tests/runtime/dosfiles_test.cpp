/*
 * Checks file searches, head-record access and existence tests that take DOS paths and work on a
 * real temporary directory. The fixture writes a small tree of mixed-case names and an install
 * file that maps drive D to the directory d, so D:\ORVANE\CO1 leads to d/orvane/co1. A search
 * starts with FINDFIRST and goes on with FINDNEXT on the same transfer area, from which the tests
 * read results at fixed offsets.
 */
#include "runtime/dosfiles.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/bytes.h"
#include "runtime/install.h"
#include "tests/runtime/tmpdir.h"

namespace orv {

TEST(DosMatch, WildcardsAsDos) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.STY", "invoice.sty", true},
      {"*.sty", "INVOICE.STY", true},
      {"*.STY", "invoice.styx", false},
      {"*.STY", "sty", false},
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*", "README", true},
      {"*", "notes.txt", false},
      {"A?C.*", "abc.txt", true},
      {"A?C.*", "ac.txt", false},
      {"FILE????.TXT", "file1.txt", true},
      {"FILE?.TXT", "file12.txt", false},
      {"AR*TL", "ARVXTITL", true},
      {"AR*TL", "ARVXTITLE", false},
      {"*.", "README", true},
      {"*.", "read.me", false},
      {"INV*.ST?", "inv2.st", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dosMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

class DosFiles : public testing::Test {
 protected:
  void SetUp() override {
    t_.write("d/orvane/co1/Invoice.sty", "12345");
    t_.write("d/orvane/co1/basic.STY", "");
    t_.write("d/orvane/co1/notes.txt", "");
    t_.write("d/orvane/co1/.hidden.sty", "");
    t_.mkdir("d/orvane/co1/old.sty");  // a directory
    loadInstall(
        t_.write("orvane.toml",
                 "[install]\nroot = \"C:\\\\ORVANE\"\ncompany = \"CO1\"\nstation = \"ST1\"\n"
                 "workdir = \"WORK\"\n[drives]\nD = \"d\"\n"));
  }

  std::vector<std::string> search(int attr, const std::string& pattern) {
    std::vector<std::string> names;
    std::string area;
    for (int st = FINDFIRST(attr, area, pattern); st == 0; st = FINDNEXT(area)) {
      EXPECT_EQ(area.size(), 128u);
      // The name starts at byte 30 and ends at a NUL; building from c_str() stops there and leaves
      // out the padding.
      names.push_back(std::string(area.c_str() + 30));
    }
    // The area keeps its 128 bytes even when the search has failed or run out.
    EXPECT_EQ(area.size(), 128u);
    return names;
  }

  TempDir t_;
};

TEST_F(DosFiles, FindFirstAndNextListMatchesInUpperCase) {
  using V = std::vector<std::string>;
  EXPECT_EQ(search(0, "D:\\ORVANE\\CO1\\*.sty"), (V{"BASIC.STY", "INVOICE.STY"}));
  // Attribute bits widen a search: the directory joins the plain files and does not replace them.
  EXPECT_EQ(search(dosattr::Directory, "d:\\orvane\\co1\\*.STY"),
            (V{"BASIC.STY", "INVOICE.STY", "OLD.STY"}));
  EXPECT_EQ(search(dosattr::Hidden, "D:\\ORVANE\\CO1\\*.STY"),
            (V{".HIDDEN.STY", "BASIC.STY", "INVOICE.STY"}));
  // The pattern has 20 characters; length 22 adds the written NUL and the literal's own
  // terminator, and the search must stop at the first.
  EXPECT_EQ(search(0, std::string("D:\\ORVANE\\CO1\\INV*.*\0", 22)), (V{"INVOICE.STY"}));
  EXPECT_EQ(search(0, "D:\\ORVANE\\CO1\\*.DOC"), V{});
  EXPECT_EQ(search(0, "D:\\ORVANE\\NODIR\\*.*"), V{});
  EXPECT_EQ(search(0, "Q:\\*.*"), V{});
}

TEST_F(DosFiles, TransferAreaCarriesSizeAndAttributes) {
  std::string area;
  ASSERT_EQ(FINDFIRST(0, area, "D:\\ORVANE\\CO1\\INVOICE.STY"), 0);
  EXPECT_EQ(getI32(area, 26), 5);
  EXPECT_EQ(area[21] & dosattr::Directory, 0);
  EXPECT_NE(getI16(area, 24), 0);  // a DOS date
  EXPECT_EQ(FINDNEXT(area), 18);
  EXPECT_EQ(FINDNEXT(area), 18);  // stays at the end

  std::string two;
  // BASIC.STY comes first here, so INVOICE.STY below shows that the second search did not move
  // this one.
  ASSERT_EQ(FINDFIRST(0, area, "D:\\ORVANE\\CO1\\*.*"), 0);
  ASSERT_EQ(FINDFIRST(0, two, "D:\\ORVANE\\CO1\\*.TXT"), 0);  // a second search beside it
  EXPECT_EQ(FINDNEXT(area), 0);
  EXPECT_EQ(std::string(area.c_str() + 30), "INVOICE.STY");
  EXPECT_EQ(FINDNEXT(two), 18);

  std::string junk(128, '\xFF');  // an area no search filled
  EXPECT_EQ(FINDNEXT(junk), 18);
}

TEST_F(DosFiles, HeadRecordsAreReadAndWrittenInPlace) {
  EXPECT_EQ(readHead("D:\\ORVANE\\CO1\\INVOICE.STY", 3), "123");
  EXPECT_EQ(readHead("D:\\ORVANE\\CO1\\INVOICE.STY", 9), "12345");  // short file: what there is
  EXPECT_EQ(readHead("D:\\ORVANE\\CO1\\NONE.STY", 3), std::nullopt);
  EXPECT_EQ(readHead("Q:\\X", 3), std::nullopt);

  // Two bytes replace "12" and the file is not truncated.
  ASSERT_TRUE(writeHead("D:\\ORVANE\\CO1\\INVOICE.STY", "ab"));
  EXPECT_EQ(t_.read("d/orvane/co1/Invoice.sty"), "ab345");  // the rest stays
  ASSERT_TRUE(writeHead("D:\\ORVANE\\CO1\\NEW.CFG", std::string("x\0y", 3)));
  EXPECT_EQ(readHead("D:\\ORVANE\\CO1\\NEW.CFG", 9), std::string("x\0y", 3));
  // A missing file is created, as NEW.CFG was, but a missing directory is not.
  EXPECT_FALSE(writeHead("D:\\ORVANE\\CO1\\NO\\DIR.CFG", "x"));
  EXPECT_FALSE(writeHead("Q:\\X", "x"));
}

TEST_F(DosFiles, FexistFindsFilesInAnyCase) {
  EXPECT_EQ(FEXIST("D:\\ORVANE\\CO1\\INVOICE.STY"), 0);
  EXPECT_EQ(FEXIST("d:\\Orvane\\co1\\invoice.sty"), 0);
  EXPECT_NE(FEXIST("D:\\ORVANE\\CO1\\OLD.STY"), 0);  // a directory
  EXPECT_NE(FEXIST("D:\\ORVANE\\CO1\\NONE.STY"), 0);
  EXPECT_NE(FEXIST("Q:\\X"), 0);
}

}  // namespace orv
