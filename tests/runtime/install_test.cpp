/*
 * Tests reading the TOML installation file and mapping DOS paths to host paths through it.
 * readInstall parses a file into an Installation and throws InstallError on a fault, while
 * loadInstall makes the result current for the whole program and ends the program when the file is
 * missing. installTable and hostPath take no installation, so they answer from the one loaded
 * last.
 */
#include "runtime/install.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/dospath.h"
#include "runtime/installtable.h"
#include "tests/runtime/tmpdir.h"

namespace orv {

// The text ends inside [install], so a test can append further keys of that table directly, or
// start a new table.
const char* kMinimal = R"(
[install]
root = "C:\\ORVANE"
company = "CO1"
station = "ST4"
workdir = "WORK"
)";

// The input mixes letter case, colons and slashes to show how entries are normalised: "d:" becomes
// drive D, "/srv/data/" loses its last slash, LPT1 gains a colon and acctq turns into capitals.
TEST(Install, ReadsEveryTable) {
  TempDir t;
  std::string path = t.write("conf/orvane.toml", R"(
[install]
root = "c:\\ORVANE"
company = "CO1"
station = "W01.X"
workdir = "WORK"

[drives]
C = "root"
"d:" = "/srv/data/"

[modules]
ar = "D:"
ARW = "e:"
LOW = "C:"
JC = "D:"

[settings]
13 = 1
14 = -1

[printers]
LPT1 = { file = "out/lpt1.prn" }
"lpt2:" = { command = ["lp", "-d", "BACK OFFICE"] }

[queues]
acctq = { command = ["lp", "-d", "ACCT"] }

[posting]
COSTMETH = "F"
)");
  Installation in = readInstall(path);
  EXPECT_EQ(in.root, "C:\\ORVANE");
  EXPECT_EQ(in.station, "W01.X");
  // The file names no dictionary owner, so this is the default.
  EXPECT_EQ(in.dictionaryOwner, "..QZ.Y..");
  // Relative host paths start at the directory of the installation file, here conf, and not at the
  // working directory.
  EXPECT_EQ(in.drives.at('C'), t.path() + "/conf/root");
  EXPECT_EQ(in.drives.at('D'), "/srv/data");
  EXPECT_EQ(in.modules.at("AR"), "D:");
  EXPECT_EQ(in.modules.at("ARW"), "E:");
  // Without a modules list the order comes from the [modules] table; the three-letter entries ARW
  // and LOW stay out of it.
  EXPECT_EQ(in.moduleOrder, (std::vector<std::string>{"AR", "JC"}));
  EXPECT_EQ(in.settings, (std::vector<std::pair<int, int>>{{13, 1}, {14, -1}}));
  EXPECT_EQ(in.printers.at("LPT1:").file, t.path() + "/conf/out/lpt1.prn");
  EXPECT_EQ(in.printers.at("LPT2:").command, (std::vector<std::string>{"lp", "-d", "BACK OFFICE"}));
  EXPECT_EQ(in.queues.at("ACCTQ").command[2], "ACCT");

  loadInstall(path);
  const toml::table* posting = installTable("posting");
  ASSERT_NE(posting, nullptr);
  EXPECT_EQ((*posting)["COSTMETH"].value_or(std::string()), "F");
  EXPECT_EQ(installTable("nosuch"), nullptr);
}

TEST(Install, RecordBackendAndItsServer) {
  TempDir t;
  Installation in = readInstall(t.write("orvane.toml", std::string(kMinimal)));
  EXPECT_EQ(in.recordBackend, "sqlite");
  in = readInstall(t.write("orvane.toml", std::string(kMinimal) +
                                              "[recman]\nbackend = \"postgresql\"\n"
                                              "url = \"host=db.office dbname=orv user=clerk\"\n"));
  EXPECT_EQ(in.recordBackend, "postgresql");
  EXPECT_EQ(in.recordUrl, "host=db.office dbname=orv user=clerk");
}

// An explicit list sets the order as written, in capitals, and may name modules that have no drive
// entry, as all three here.
TEST(Install, ModuleOrderAndOwnerAsGiven) {
  TempDir t;
  Installation in = readInstall(t.write("orvane.toml", std::string(kMinimal) +
                                                           "modules = [\"jc\", \"IV\", \"AR\"]\n"
                                                           "dictionary_owner = \"SECRET12\"\n"));
  EXPECT_EQ(in.moduleOrder, (std::vector<std::string>{"JC", "IV", "AR"}));
  EXPECT_EQ(in.dictionaryOwner, "SECRET12");
}

// Each message must hold the path of the file as well as the fault. Numbers are checked by range
// and by type: setting 13 rejects 40000, which does not fit 16 bits, and also the string "1".
TEST(Install, ErrorsNameTheFileAndTheFault) {
  struct Case {
    std::string text;
    std::string expect;
  } cases[] = {
      {"[install]\nroot = \"C:\\\\X\"\n", "missing [install] company"},
      {"[drives]\nC = \"x\"\n", "missing table [install]"},
      {"[install\nroot=1", ":1:"},  // parse error with its line
      {"[install]\nroot = \"C:\\\\X\"\ncompany = 3\n", "[install] company must be a string"},
      {"[install]\nroot = \"ORVANE\"\ncompany=\"\"\nstation=\"\"\nworkdir=\"\"\n", "root must be"},
      {std::string(kMinimal) + "[drives]\nCC = \"x\"\n", "not a drive letter"},
      {std::string(kMinimal) + "[drives]\nC = 3\n", "must be a host directory"},
      {std::string(kMinimal) + "[modules]\nAR = \"D\"\n", "[modules] AR must be a drive"},
      {std::string(kMinimal) + "[settings]\nx = 1\n", "not an entry number"},
      {std::string(kMinimal) + "[settings]\n2000 = 1\n", "not an entry number"},
      {std::string(kMinimal) + "[settings]\n13 = 40000\n", "-32768..32767"},
      {std::string(kMinimal) + "[settings]\n13 = \"1\"\n", "-32768..32767"},
      {std::string(kMinimal) + "[printers]\nLPT1 = { }\n", "exactly one of file and command"},
      {std::string(kMinimal) + "[printers]\nLPT1 = { command = [] }\n", "non-empty list"},
      {std::string(kMinimal) + "[printers]\nLPT1 = { command = [\"lp\", 1] }\n", "list of strings"},
      {std::string(kMinimal) + "[queues]\nQ = \"lp\"\n", "[queues] Q must be a table"},
      {std::string(kMinimal) + "modules = \"AR\"\n", "[install] modules must be a list"},
      {std::string(kMinimal) + "[recman]\nbackend = \"mysql\"\n", "[recman] backend must be"},
      {std::string(kMinimal) + "[recman]\nbackend = \"postgresql\"\n", "needs url"},
      {std::string(kMinimal) +
           "[recman]\nbackend = \"postgresql\"\nurl = \"host=db password=pw\"\n",
       "carries a password"},
  };
  for (const Case& c : cases) {
    TempDir t;
    std::string path = t.write("orvane.toml", c.text);
    try {
      readInstall(path);
      // Reached only if readInstall did not throw, so a faulty file that is accepted fails the
      // test.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const InstallError& e) {
      EXPECT_NE(e.message.find(path), std::string::npos) << e.message;
      EXPECT_NE(e.message.find(c.expect), std::string::npos) << c.text << " -> " << e.message;
    }
  }
}

TEST(InstallDeathTest, MissingFileEndsTheProgramWithAMessage) {
  TempDir t;
  std::string path = t.path() + "/none.toml";
  // The statement runs in a child process, so neither the exit nor the changed ORV_CONFIG reaches
  // the other tests. The pattern is matched against what the child writes to stderr.
  EXPECT_EXIT(
      {
        ::setenv("ORV_CONFIG", path.c_str(), 1);
        loadInstall(installPath());
      },
      testing::ExitedWithCode(1), "orvane.toml: .*none.toml: installation file not found");
}

class HostPath : public testing::Test {
 protected:
  // The host names mix letter case, and drive D is given with a small letter and a trailing slash,
  // so the expected paths show what the mapping evens out.
  void SetUp() override {
    t_.mkdir("c/Orvane/co1");
    t_.write("c/Orvane/co1/ArVxTitl", "");
    t_.mkdir("d");
    loadInstall(t_.write("orvane.toml", std::string(kMinimal) + "[drives]\nC = \"c\"\nd = \"" +
                                            t_.path() + "/d/\"\n"));
  }
  TempDir t_;
};

TEST_F(HostPath, MapsDrivesAndIgnoresLetterCase) {
  const std::string c = t_.path() + "/c", d = t_.path() + "/d";
  // Parts that exist take the host's spelling, parts that do not keep the caller's: ORVANE becomes
  // Orvane, while NoDir stays. Going up stops at the drive, so C:\..\..\etc\passwd remains below
  // the directory of C. The path ends at a NUL, here after 22 of 27 bytes. A path without a drive
  // lands on C:, an unmapped drive gives no path, and a host path passes unchanged.
  struct Case {
    std::string dos;
    std::optional<std::string> host;
  } cases[] = {
      {"C:\\ORVANE\\CO1\\ARVXTITL", c + "/Orvane/co1/ArVxTitl"},
      {"c:\\orvane\\CO1\\arvxtitl", c + "/Orvane/co1/ArVxTitl"},
      {"C:/ORVANE/co1/ARVXTITL", c + "/Orvane/co1/ArVxTitl"},
      {std::string("C:\\ORVANE\\CO1\\ARVXTITL\0junk", 27), c + "/Orvane/co1/ArVxTitl"},
      {"C:\\ORVANE\\CO1\\NEW.OUT", c + "/Orvane/co1/NEW.OUT"},
      {"C:\\ORVANE\\NoDir\\Sub\\File", c + "/Orvane/NoDir/Sub/File"},
      {"C:\\ORVANE\\.\\CO1\\..\\co1", c + "/Orvane/co1"},
      {"C:\\..\\..\\etc\\passwd", c + "/etc/passwd"},
      {"C:", c},
      {"\\ORVANE", c + "/Orvane"},
      {"D:\\X", d + "/X"},
      {"E:\\ORVANE", std::nullopt},
      {"/tmp/x", "/tmp/x"},
  };
  for (const Case& k : cases) EXPECT_EQ(hostPath(k.dos), k.host) << k.dos;
}

TEST_F(HostPath, CaseVariantsChooseTheSameEntryEveryTime) {
  // Needs a host file system that tells CO1 from co1. Co1 equals neither, so the choice must not
  // depend on the order in which the directory happens to be listed.
  t_.mkdir("c/Orvane/CO1");  // a second variant of co1
  EXPECT_EQ(hostPath("C:\\ORVANE\\Co1"), t_.path() + "/c/Orvane/CO1");
  EXPECT_EQ(hostPath("C:\\ORVANE\\co1"), t_.path() + "/c/Orvane/co1");  // exact wins
}

}  // namespace orv
