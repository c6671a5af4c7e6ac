/*
 * Loads a small installation file before each test and checks what the run-time system makes of
 * it: names and paths, the drive of a module, the configuration area read by segment and offset,
 * and the settings applied at start.
 */
#include "runtime/system.h"

#include <gtest/gtest.h>

#include "runtime/install.h"
#include "runtime/settings.h"
#include "tests/runtime/tmpdir.h"

namespace orv {

class System : public testing::Test {
 protected:
  void SetUp() override {
    loadInstall(t_.write("orvane.toml", R"(
[install]
root = "C:\\ORVANE"
company = "CO1"
station = "W01.X"
workdir = "WORK"
modules = ["JC", "IV", "AR"]
[drives]
C = "c"
[modules]
AR = "D:"
ARW = "E:"
IV = "F:"
LOW = "G:"
[settings]
13 = 1
14 = -1
)"));
  }
  TempDir t_;
};

TEST_F(System, InstallationValues) {
  EXPECT_EQ(SYSROOT(), "C:\\ORVANE");
  EXPECT_EQ(COMPANY(), "CO1");
  EXPECT_EQ(STATION(), "W01.X");
  EXPECT_EQ(WORKDIR(), "WORK");
  EXPECT_EQ(dictionaryOwner(), "..QZ.Y..");
  // IVW has no entry and takes the drive of IV; LOW has its own; GL and GLW have none and get the
  // root's drive, C:.
  struct Case {
    const char* key;
    const char* drive;
  } cases[] = {{"AR", "D:"},  {"ar", "D:"}, {"ARW", "E:"}, {"IVW", "F:"},
               {"LOW", "G:"}, {"GL", "C:"}, {"GLW", "C:"}};
  for (const Case& c : cases) EXPECT_EQ(MODDRIVE(c.key), c.drive) << c.key;
}

TEST_F(System, ConfigurationAreaHoldsTheDriveTableInModuleOrder) {
  CfgLocation at = CFGAREA();
  // JC: root drive twice; IV: F, F; AR: D, E.
  std::string table;
  for (int i = 0; i < 6; ++i) table += static_cast<char>(cfgPeek(at.segment, at.offset + i));
  EXPECT_EQ(table, "CCFFDE");
  // Past the six table bytes, in another segment or at an offset out of range, a peek gives 0.
  EXPECT_EQ(cfgPeek(at.segment, at.offset + 6), 0);
  EXPECT_EQ(cfgPeek(at.segment + 1, at.offset), 0);
  EXPECT_EQ(cfgPeek(at.segment, -1), 0);
  EXPECT_EQ(cfgPeek(at.segment, 100000), 0);
}

TEST_F(System, FirstStartAppliesTheInstallationSettings) {
  // Cleared first, so that the values below can only come from RTINIT.
  SYSPUT(13, 0);
  SYSPUT(14, 0);
  RTINIT();
  EXPECT_EQ(SYSGET(13), 1);
  EXPECT_EQ(SYSGET(14), -1);
}

}  // namespace orv
