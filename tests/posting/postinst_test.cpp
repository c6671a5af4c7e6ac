/*
 * Writes a settings file into a scratch directory, loads it and checks the posting block built
 * from it: values given, defaults for those left out, text converted to CP437, and paths put
 * together from module drives, root and company. Then it rewrites the file with one bad option at
 * a time and expects building the block to be refused.
 */
#include "postdata/postinst.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "runtime/install.h"

namespace orv {
namespace {

TEST(PostInstall, TheMenuFillsTheBlockFromThePostingTable) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "postinstXXXXXX").string();
  std::string dir = mkdtemp(tmpl.data());
  std::ofstream(dir + "/orvane.toml") << R"([install]
root = 'C:\ORV'
company = 'CO2'
station = 'ST1'
workdir = 'WRK'
modules = ['JC', 'IV']
[drives]
C = '.'
D = '.'
E = '.'
[modules]
JC = 'D:'
JCW = 'E:'
IV = 'E:'
[posting]
COSTMETH = 'L'
IVHIST = 'Y'
LOCKTRIES = 4
LOCKDELAY = 250
HDRADDR = 1
COLINE1 = 'CAFÉ CO'
PGLENSCR = 23
[posting.SLOTNAME]
1 = 'JC'
2 = 'IVLOC'
10 = 'JCCTRL'
[posting.STATMSG]
84 = 'RECORD LOCKED ELSEWHERE'
[[posting.PRINTER]]
NAME = 'LASER'
DEVICE = 'LPT2:'
INIT = "\u001BE"
WIDE = "\u001B(s10H"
[[posting.PRINTER]]
NAME = 'DOTS'
DEVICE = 'LPT1:'
QUEUE = 'Q1'
PRTLEN = 72
)";
  loadInstall(dir + "/orvane.toml");
  PostBlock b = postBlockFromInstall();
  EXPECT_EQ(b.COSTMETH, "L");
  EXPECT_EQ(b.IVUSAGE, "");
  EXPECT_EQ(b.LOCKTRIES, 4);
  EXPECT_EQ(b.LOCKDELAY, 250);
  EXPECT_EQ(b.HDRADDR, 1);
  // The two UTF-8 bytes of the accented letter become one byte in the block.
  EXPECT_EQ(b.COLINE1, "CAF\x90 CO");  // CP437
  EXPECT_EQ(b.PGLENSCR, 23);
  EXPECT_EQ(b.PGLENDSK, 66);
  EXPECT_EQ(b.MODLIST, "JC,IV,");
  EXPECT_EQ(b.STATMSG[84], "RECORD LOCKED ELSEWHERE");
  EXPECT_EQ(b.STATMSG[4], "KEY VALUE NOT FOUND");
  EXPECT_EQ(b.NPRINTERS, 2);
  // PRTDEF takes the field first and the printer second, while PRTCODE and PRTLEN take the printer
  // first.
  EXPECT_EQ(b.PRTDEF[1][1], "LASER");
  EXPECT_EQ(b.PRTDEF[2][1], "LPT2:");
  // The literal is split because E is a hex digit and would otherwise be read as part of the \x1b
  // escape.
  EXPECT_EQ(b.PRTCODE[1][5],
            "\x1b"
            "E");
  EXPECT_EQ(b.PRTCODE[1][7], "\x1b(s10H");
  // The first printer gives no PRTLEN, so 66 applies.
  EXPECT_EQ(b.PRTLEN[1], 66);
  EXPECT_EQ(b.PRTDEF[0][2], "Q1");
  EXPECT_EQ(b.PRTLEN[2], 72);
  // The root is kept without its drive letter; the slot paths below put the module's drive in
  // front instead.
  EXPECT_EQ(b.ROOTDIR, "\\ORV");
  EXPECT_EQ(b.SUBDIR[0], "\\CO2");
  EXPECT_EQ(b.SUBDIR[1], "\\WRK");
  EXPECT_EQ(b.SLOTPATH[0], "E:");
  EXPECT_EQ(b.SLOTNAME[1], "JC");
  EXPECT_EQ(b.SLOTMODE[1], 0);
  // Each file's directory by its module's drive.
  EXPECT_EQ(b.SLOTPATH[2], "E:\\ORV\\CO2");
  EXPECT_EQ(b.SLOTPATH[10], "D:\\ORV\\CO2");
  EXPECT_EQ(b.SLOTMODE[2], 1);
  // Slot 3 has no name in the table, so it gets neither a mode nor a path.
  EXPECT_EQ(b.SLOTMODE[3], 0);
  EXPECT_EQ(b.SLOTPATH[3], "");

  // A wrong type or a value out of range stops the posting, naming the option, its value and
  // what it may be.
  const std::pair<const char*, const char*> bad[] = {
      {"IVHIST = true", "[posting] IVHIST = true: must be \"Y\" or \"N\""},
      {"LOCKTRIES = 'abc'", "[posting] LOCKTRIES = 'abc': must be an integer 0..32767"},
      {"LOCKDELAY = 100000", "[posting] LOCKDELAY = 100000: must be an integer 0..32767"},
      {"LOCKTRIES = -1", "[posting] LOCKTRIES = -1: must be an integer 0..32767"},
      {"COSTMETH = 5", "[posting] COSTMETH = 5: must be \"L\""},
      {"COSTMETH = 'f'", "[posting] COSTMETH = 'f': must be \"L\""},
      {"PGLENDSK = 1000000", "[posting] PGLENDSK = 1000000: must be an integer 12..255"},
      {"PGLENSCR = 2.5", "[posting] PGLENSCR = 2.5: must be an integer 12..255"},
      {"HDRADDR = 2", "[posting] HDRADDR = 2: must be an integer 0..1"},
      {"COLINE1 = 7", "[posting] COLINE1 = 7: must be a string"},
      {"[[posting.PRINTER]]\nPRTLEN = 0", "[posting] PRTLEN = 0: must be an integer 12..255"},
  };
  for (auto [option, said] : bad) {
    // Opening the file again truncates it, and the temporary stream closes at the end of the
    // statement, so the load reads this case alone and complete.
    std::ofstream(dir + "/orvane.toml")
        << "[install]\nroot = 'C:\\ORV'\ncompany = 'CO2'\nstation = 'ST1'\n"
           "workdir = 'WRK'\n[drives]\nC = '.'\n[posting]\n"
        << option << "\n";
    // Loading stands outside the try: a bad posting option must get through it and be refused only
    // when the block is built.
    loadInstall(dir + "/orvane.toml");
    try {
      postBlockFromInstall();
      ADD_FAILURE() << option << " was taken";
    } catch (const InstallError& e) {
      EXPECT_NE(e.message.find(said), std::string::npos) << e.message;
      EXPECT_NE(e.message.find("orvane.toml"), std::string::npos) << e.message;
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orv
