// Headless journeys through the whole chain: the menu, the posting, the module shell, the
// report viewer and back to the menu, on installations made by orvsetup.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/recman/rectest.h"
#include "tests/runtime/menu_keys.h"
#include "tests/runtime/tmpdir.h"

namespace {

using orv::readText;
using orv::testing::menuKeys;
using orv::rectest::Backend;

std::string bin(const std::string& name) {
  return std::string(getenv("ORV_BIN")) + "/" + name;
}

// Runs argv in dir with stdin from input; returns the exit status and standard output.
int run(const std::vector<std::string>& argv, const std::string& dir, const std::string& input,
        std::string* out = nullptr) {
  std::string in = dir + "/.keys", o = dir + "/.out";
  std::ofstream(in) << input;
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    if (!freopen(in.c_str(), "r", stdin) || !freopen(o.c_str(), "w", stdout)) _exit(122);
    setenv("ORV_CONFIG", (dir + "/orvane.toml").c_str(), 1);
    setenv("ORV_TERM", "headless", 1);
    setenv("ORV_DUMP", (dir + "/dump.txt").c_str(), 1);
    std::vector<char*> a;
    for (auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    execv(a[0], a.data());
    _exit(121);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  if (out) *out = readText(o);
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

// Each journey on an installation whose record files are in SQLite, and on one whose files
// are on a PostgreSQL server.
struct Journey : testing::TestWithParam<Backend> {
  std::string root, dir;  // dir moves into the installation; root is what is removed
  void SetUp() override {
    ORV_NEED_BACKEND(GetParam());
    std::string tmpl = (std::filesystem::temp_directory_path() / "journeyXXXXXX").string();
    dir = root = mkdtemp(tmpl.data());
  }
  void TearDown() override {
    if (!root.empty()) std::filesystem::remove_all(root);
  }
  void setup(const char* kind) {
    std::vector<std::string> argv{bin("orvsetup"), kind, dir + "/inst"};
    if (GetParam() == Backend::Postgres)
      argv.insert(argv.end(), {"--backend", "postgresql", "--url", orv::rectest::testServer()});
    ASSERT_EQ(run(argv, dir, ""), 0);
    dir += "/inst";
  }
  size_t count(const std::string& file) {
    std::string out;
    EXPECT_EQ(run({bin("recutil"), "dump", "D:\\ORVANE\\CO1\\" + file}, dir, "", &out), 0);
    return static_cast<size_t>(std::count(out.begin(), out.end(), '\n'));
  }
  // The screens dumped so far, each 25 lines.
  std::vector<std::string> screens() {
    std::vector<std::string> s;
    std::string d = readText(dir + "/dump.txt");
    for (size_t at = d.find("--- screen"); at != std::string::npos;) {
      size_t next = d.find("\n--- screen", at + 1);
      s.push_back(d.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at));
      at = next == std::string::npos ? next : next + 1;
    }
    return s;
  }
};

bool has(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

TEST_P(Journey, PostToDiskViewTheRecapBackToTheMenu) {
  setup("demo");
  size_t pending = count("IVJC"), posted = count("JCCURTRN");
  ASSERT_GT(pending, 0u);
  // The posting looks for Esc after each transaction and drops other keys: one "x" each.
  // ".." is refused as a bad file name; Enter goes back to the device list.
  std::string keys = menuKeys("Post inventory to job cost") +
                     "{Down}{Down}{Enter}..{Enter}{dump}{Enter}{Down}{Down}{Enter}REPORT{Enter}" +
                     std::string(pending, 'x') + "{dump}{PgDn}{dump}{Esc}{dump}" + menuKeys("Exit");
  EXPECT_EQ(run({bin("orvmenu")}, dir, keys), 0);
  auto s = screens();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_TRUE(has(s[0], "Run-time error 64: Bad file name")) << s[0];
  EXPECT_TRUE(has(s[0], "..: no directory; files go to the work directory")) << s[0];
  EXPECT_TRUE(has(s[1], "INVENTORY TO JOB COST POSTING SESSION")) << s[1];
  EXPECT_TRUE(has(s[1], "REPORT.OUT   Line 1-24 of")) << s[1];
  EXPECT_TRUE(has(s[2], "REPORT.OUT   Line 25-48 of")) << s[2];
  EXPECT_TRUE(has(s[3], "MAIN MENU")) << s[3];
  EXPECT_EQ(count("IVJC"), 0u);
  EXPECT_EQ(count("JCCURTRN"), posted + pending);
  std::string report = readText(dir + "/drives/F/ORVANE/WORK/REPORT.OUT");
  EXPECT_EQ(static_cast<size_t>(std::count(report.begin(), report.end(), '\n')) % 66, 0u);
  EXPECT_FALSE(std::filesystem::exists(dir + "/drives/F/ORVANE/..OUT"));
}

TEST_P(Journey, NothingToPost) {
  setup("install");
  ASSERT_EQ(count("IVJC"), 0u);
  EXPECT_EQ(run({bin("orvmenu")}, dir,
                menuKeys("Post inventory to job cost") + "{dump}{Esc}{dump}" + menuKeys("Exit")),
            0);
  auto s = screens();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_TRUE(has(s[0], "NO TRANSACTIONS TO PROCESS")) << s[0];
  EXPECT_TRUE(has(s[0], "<Esc> = Return to Menu")) << s[0];
  EXPECT_TRUE(has(s[1], "MAIN MENU")) << s[1];
}

TEST_P(Journey, EscInTheDeviceListPostsNothing) {
  setup("demo");
  size_t pending = count("IVJC"), posted = count("JCCURTRN");
  EXPECT_EQ(run({bin("orvmenu")}, dir,
                menuKeys("Post inventory to job cost") + "{dump}{Esc}{dump}" + menuKeys("Exit")),
            0);
  auto s = screens();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_TRUE(has(s[0], "OUTPUT SELECTION (Wide):")) << s[0];
  EXPECT_TRUE(has(s[1], "MAIN MENU")) << s[1];
  EXPECT_EQ(count("IVJC"), pending);
  EXPECT_EQ(count("JCCURTRN"), posted);
}

INSTANTIATE_TEST_SUITE_P(Backends, Journey, testing::Values(Backend::Sqlite, Backend::Postgres),
                         orv::rectest::backendName);

}  // namespace
