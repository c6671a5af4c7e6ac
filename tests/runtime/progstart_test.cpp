/*
 * Runs small built programs in processes of their own and checks what one hands to another: block,
 * settings, screen, help state and pending keys. The fixture writes an install file and finds the
 * programs beside the test binary; run() starts one with a key script on standard input and reads
 * back the report it writes. The expected report is made in this process by makeState and
 * describeState, so both sides are compared as the same map of names and values. Other tests pass
 * damaged images or unsuitable descriptors through the environment and look for the refusal on
 * standard error.
 */
#include "runtime/progstart.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>

#include "tests/runtime/keyrun.h"
#include "tests/runtime/progstate.h"
#include "tests/runtime/tmpdir.h"

namespace orv {

struct ProgRun {
  int status = -1;  // exit status
  std::string err;  // standard error
  std::map<std::string, std::string> report;
};

class ProgStart : public testing::Test {
 protected:
  void SetUp() override {
    config_ = t_.write("orvane.toml",
                       "[install]\nroot = \"C:\\\\ORVANE\"\ncompany = \"CO1\"\nstation = \"ST1\"\n"
                       "workdir = \"WORK\"\n[drives]\nC = \".\"\n[settings]\n13 = 5\n");
    // The link names the running binary, so the programs are found whatever the current directory
    // is.
    dir_ = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  }

  // Runs a test program with the key script on its standard input; extra environment entries
  // as "NAME=value".
  ProgRun run(const std::string& prog, std::vector<std::string> args, const std::string& script,
              std::vector<std::string> env = {}) {
    std::string report = t_.path() + "/report", errPath = t_.path() + "/stderr";
    // Without this, a program that wrote no report could pass on the one left by an earlier run.
    std::filesystem::remove(report);
    // KeyFed drops inherited ORV_ entries, so the program sees just those given here and by the
    // caller.
    env.push_back("ORV_CONFIG=" + config_);
    env.push_back("ORV_TERM=headless");
    env.push_back("ORV_REPORT=" + report);
    ProgExit x = runWithKeys(dir_ + "/" + prog, std::move(args), env, script, errPath);
    // A negative status means that the program never started.
    EXPECT_GE(x.status, 0) << x.err;
    EXPECT_TRUE(x.fedAll);
    ProgRun r;
    r.status = x.status;
    r.err = x.err;
    r.report = parseState(readText(report));
    return r;
  }

  // What makeState leaves, as the receiving program describes it.
  std::map<std::string, std::string> expected(const std::optional<std::string>& block) {
    // makeState changes this process's own runtime, so it gets a display with an empty script
    // first.
    setDisplay(HeadlessDisplay::fromScript(""));
    makeState();
    auto m = parseState(describeState(block));
    // Drops the keys that makeState queued, which would otherwise be waiting for the next test.
    KEYFLUSH();
    return m;
  }

  TempDir t_;
  std::string config_, dir_;
};

TEST_F(ProgStart, BlockSettingsScreenAndKeysArriveIntact) {
  std::string block("blk\0\x01\xFF end", 10);
  // An argument ends at its first NUL, so the block passed is the three bytes "blk".
  ProgRun r = run("pstart", {"PREPORT.EXE", block.substr(0, 3)}, "{F2}x", {"ORV_READKEYS=4"});
  EXPECT_EQ(r.status, 0) << r.err;
  auto want = expected(block.substr(0, 3));
  // Four keys are read: a and b come from the state, F2 and x from the script.
  want["keys"] = "a b (0,60) x ";  // fed keys first, then the script goes on
  EXPECT_EQ(r.report, want);
  EXPECT_EQ(r.err, "");
}

TEST_F(ProgStart, MissingOrBrokenProgramIsReportedWithTheStateIntact) {
  std::string bad = dir_ + "/badprog" + std::to_string(::getpid());
  // The temporary stream closes at the end of this statement; Linux refuses to run a file that is
  // still open for writing.
  std::ofstream(bad) << "not a program\n";
  // With the execute bit set the start gets as far as the contents, and fails with a format error
  // instead of a permission one.
  std::filesystem::permissions(bad, std::filesystem::perms::owner_all);
  struct Case {
    std::string name, why;
  } cases[] = {
      {"NOSUCH.EXE", "nosuch: No such file or directory"},
      {"BADPROG" + std::to_string(::getpid()), "Exec format error"},
      {"..\\..\\bin\\sh", "/sh: No such file or directory"},  // only the name counts
      {"A/B", "/b: No such file or directory"},
      {"A;B", "not a program name"},
  };
  auto want = expected("blk");
  for (const Case& c : cases) {
    ProgRun r = run("pstart", {c.name, "blk"}, "");
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << c.name << ": " << r.err;
    // pstart is still running after the failed start and reports its own state, which must be
    // unchanged.
    EXPECT_EQ(r.report, want) << c.name;
  }
  std::filesystem::remove(bad);
}

// 32-bit FNV-1a: XOR the byte in, then multiply, wrapping modulo 2^32. It has to agree with the
// checksum in the state image, or the version case below would be refused for the wrong reason.
uint32_t fnv(std::string_view b) {
  uint32_t h = 2166136261u;
  for (unsigned char c : b) h = (h ^ c) * 16777619u;
  return h;
}

TEST_F(ProgStart, DamagedOrForeignImagesAreRefused) {
  setDisplay(HeadlessDisplay::fromScript(""));
  makeState();
  const std::string good = stateImage("TEST", "blk");
  KEYFLUSH();
  const std::string other = stateImage("OTHER", "blk");
  std::string flipped = good, truncated = good.substr(0, good.size() - 100), magic = good,
              version = good;
  // The stored checksum stays as it was, so one changed bit must show as a mismatch.
  flipped[2000] ^= 0x20;
  magic[0] = 'X';
  version[8] = 2;
  // The last four bytes are the old checksum. They are cut off and worked out again over the
  // changed bytes, so that the version is the one thing left to refuse.
  version.resize(version.size() - 4);
  uint32_t h = fnv(version);
  // Lowest byte first: 0x11223344 is appended as 44 33 22 11.
  for (int i = 0; i < 4; ++i) version += static_cast<char>((h >> (8 * i)) & 0xFF);

  struct Case {
    const char* what;
    std::string bytes;  // put in a state descriptor; empty: fd names something else
    std::string fdText;
    std::string message;
    // True when the runtime's part of the state is taken over although the program's block is
    // refused, as for an image of another kind.
    bool runtimeKept;
  } cases[] = {
      {"flipped byte", flipped, "", "checksum mismatch", false},
      {"truncated", truncated, "", "checksum mismatch", false},
      {"foreign magic", magic, "", "not a state image", false},
      {"newer version", version, "", "image version 2 is not supported", false},
      {"other kind", other, "", "of kind \"OTHER\", not \"TEST\"", true},
      {"standard input", "", "0", "names no state image", false},
      {"not a number", "", "3x", "names no state image", false},
      {"a plain file", "", "file", "does not hold a state image", false},
  };
  for (const Case& c : cases) {
    int fd = -1;
    std::string fdText = c.fdText;
    if (!c.bytes.empty()) {
      // Flags 0 leave out close-on-exec, so the started program inherits the descriptor under the
      // same number.
      fd = ::memfd_create("orvstate", 0);
      ASSERT_EQ(::write(fd, c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
      fdText = std::to_string(fd);
    } else if (fdText == "file") {
      fd = ::open(config_.c_str(), O_RDONLY);
      fdText = std::to_string(fd);
    }
    ProgRun r = run("preport", {}, "z", {"ORV_STATE_FD=" + fdText, "ORV_READKEYS=1"});
    if (fd >= 0) ::close(fd);
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find("state refused: "), std::string::npos) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(r.report["block"], "none") << c.what;
    EXPECT_EQ(r.report["keys"], "z ") << c.what;  // standard input untouched
    if (c.runtimeKept) {
      // -1 comes from the image; the install file would have given 5.
      EXPECT_EQ(r.report["s13"], "-1") << c.what;
      EXPECT_EQ(r.report["help"], "1,003b,C:\\ORVANE\\HELP\\VXHELP,17") << c.what;
    } else {
      EXPECT_EQ(r.report["s13"], "5") << c.what;  // afresh: the installation's settings
      EXPECT_EQ(r.report["row1"], std::string(80, ' ')) << c.what;
      EXPECT_EQ(r.report["help"], "0,,,0") << c.what;
    }
  }
}

// A return descriptor that names anything but a state descriptor (a database the program has
// open, a plain file, standard output) is refused, and nothing is written to it.
TEST_F(ProgStart, ReturnDescriptorNamingAFileIsRefusedAndLeftAlone) {
  const std::string victim = t_.write("victim.db", "records of the station\n");
  struct Case {
    const char* what;
    std::string fdText;  // "file": the victim opened for writing
  } cases[] = {{"a plain file", "file"}, {"standard output", "1"}, {"not a number", "4x"}};
  for (const Case& c : cases) {
    int fd = -1;
    std::string fdText = c.fdText;
    if (fdText == "file") {
      // Open for writing, so a write to it would succeed; the refusal has to come from what the
      // descriptor names.
      fd = ::open(victim.c_str(), O_RDWR);
      fdText = std::to_string(fd);
    }
    ProgRun r = run("preport", {}, "z", {"ORV_RETURN_FD=" + fdText, "ORV_READKEYS=1"});
    if (fd >= 0) ::close(fd);
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find("return descriptor refused: ORV_RETURN_FD=" + fdText), std::string::npos)
        << c.what << ": " << r.err;
    EXPECT_EQ(readText(victim), "records of the station\n") << c.what;
    EXPECT_EQ(r.report["keys"], "z ") << c.what;
  }
}

// A called program gets the state, leaves its settings and screen to its caller, and the key
// script goes on in the caller; keys running out inside the callee end both with status 3.
TEST_F(ProgStart, CalledProgramReturnsToItsCaller) {
  std::string dump = t_.path() + "/dump";
  // The callee reads a and the caller b from the same standard input, so the callee must not take
  // more than its own key.
  ProgRun r = run("pcall", {}, "ab", {"ORV_DUMP=" + dump});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.report["why"], "");
  EXPECT_EQ(r.report["s13"], "77");
  // "callee saw 5" has 12 characters and the report cuts the row at 16, hence the four spaces. The
  // 5 was set by the caller, and the 77 above by the callee.
  EXPECT_EQ(r.report["row1"], "callee saw 5    ");
  EXPECT_EQ(r.report["key"], "b");

  // With no keys the callee stops in its GETKEY, and the caller must end with it and write no
  // second screen.
  r = run("pcall", {}, "", {"ORV_DUMP=" + dump});
  EXPECT_EQ(r.status, 3);
  const std::string screens = readText(dump);
  EXPECT_NE(screens.find("--- screen 1 "), std::string::npos);
  EXPECT_EQ(screens.find("--- screen 2 "), std::string::npos) << "the caller dumped again";

  // A call that cannot start gives its reason as text, and the caller carries on with its screen
  // and keys.
  r = run("pcall", {"NOSUCH"}, "x");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.report["why"].find("Cannot start NOSUCH"), std::string::npos);
  EXPECT_EQ(r.report["row1"], "caller          ");
  EXPECT_EQ(r.report["key"], "x");
}

// Directory and extension are dropped and the name goes to lower case; MENU and ARSHELL map to
// names of their own. What follows the first blanks is the argument, trimmed at both ends but with
// inner blanks kept, so "C:\A B" stays whole. A name that cannot be used gives an empty exe.
TEST(ProgramName, DosNamesMapToSiblingPrograms) {
  struct Case {
    const char* dos;
    const char* exe;
    const char* arg;
  } cases[] = {
      {"VXOVL2.EXE", "vxovl2", ""},
      {"VXEDIT.EXE", "vxedit", ""},
      {"C:\\ORVANE\\PROG\\MENU", "orvmenu", ""},
      {"ARSHELL", "orvshell", ""},
      {"RPSHOW D:\\ORVANE\\WORK\\SCRN.TMP", "rpshow", "D:\\ORVANE\\WORK\\SCRN.TMP"},
      {"  rpshow   C:\\A B  ", "rpshow", "C:\\A B"},
      {"matxfer", "matxfer", ""},
      {"", "", ""},
      {"..", "", ""},
      {"A;B", "", ""},
  };
  for (const Case& c : cases) {
    ProgramName p = programFor(c.dos);
    EXPECT_EQ(p.exe, c.exe) << c.dos;
    EXPECT_EQ(p.arg, c.arg) << c.dos;
  }
}

}  // namespace orv
