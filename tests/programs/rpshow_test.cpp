// The report viewer: the lines of a file found a screen at a time, its status line, and a file
// of a gigabyte shown at once in the memory a small one takes.
#include "tools/report_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/runtime/keyrun.h"
#include "tests/runtime/tmpdir.h"
#include "tests/runtime/toolrun.h"

namespace orv {
namespace {

constexpr size_t kCap = ReportFile::kMaxLine;

// The lines a viewer shows of text, the plain way: split at line ends, a longer line cut into
// pieces of kCap bytes, a carriage return before a line end dropped.
std::vector<std::string> expected(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    at = nl == std::string::npos ? text.size() : nl + 1;
    if (line.empty()) out.emplace_back();
    for (size_t p = 0; p < line.size(); p += kCap) out.push_back(line.substr(p, kCap));
  }
  for (std::string& l : out)
    if (!l.empty() && l.back() == '\r') l.pop_back();
  return out;
}

// Every window of lines, read in an order that jumps back and forth, equals the plain split;
// the count and the widest line come out the same whether counted first or while reading.
void expectPaged(const TempDir& dir, const std::string& text) {
  const std::string path = dir.write("report.txt", text);
  const std::vector<std::string> want = expected(text);
  for (const bool countFirst : {true, false}) {
    ReportFile f;
    std::string why;
    ASSERT_TRUE(f.open(path, why)) << why;
    if (countFirst) f.countAll();
    const long n = static_cast<long>(want.size());
    for (long first : {n / 2, 0L, n - 1, n / 3, std::max(0L, n - 24), n + 5, 511L, 512L, 1023L}) {
      const std::vector<std::string> got = f.lines(first, 24);
      const std::vector<std::string> exp(want.begin() + std::clamp(first, 0L, n),
                                         want.begin() + std::clamp(first + 24, 0L, n));
      ASSERT_EQ(got, exp) << "from line " << first;
    }
    f.countAll();
    EXPECT_EQ(f.known(), n);
    size_t widest = 0;
    for (const std::string& l : expected(text)) widest = std::max(widest, l.size());
    EXPECT_EQ(static_cast<size_t>(f.widest()), widest);
  }
}

TEST(ReportFile, LinesAsThePlainSplitGivesThem) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"one line, no line end", "total"},
      {"empty lines", "\n\n\nx\n\n"},
      {"carriage returns", "a\r\nb\r\n\r\n"},
      {"a line of exactly the cap", std::string(kCap, 'a') + "\nb\n"},
      {"one more than the cap", std::string(kCap + 1, 'a') + "\nb\n"},
      {"twice the cap, no line end", std::string(2 * kCap, 'z')},
      {"zeros without a line end", std::string(300 * kCap + 7, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    expectPaged(dir, c.text);
  }
  // Lines of every length around the cap and the chunk the file is read in.
  std::mt19937 rng(28);
  std::string text;
  while (text.size() < 400000) {
    const size_t len = rng() % 8 == 0 ? rng() % (3 * kCap) : rng() % 140;
    text += std::string(len, static_cast<char>('a' + rng() % 26)) + (rng() % 5 ? "\n" : "\r\n");
  }
  SCOPED_TRACE("random");
  TempDir dir;
  expectPaged(dir, text);
}

TEST(ReportFile, OnlyRegularFilesOpen) {
  TempDir dir;
  const struct {
    std::string path;
    const char* why;
  } cases[] = {{"/dev/zero", "is not a file"},
               {dir.path(), "is not a file"},
               {dir.path() + "/none.txt", "cannot be read"}};
  for (const auto& c : cases) {
    ReportFile f;
    std::string why;
    EXPECT_FALSE(f.open(c.path, why)) << c.path;
    EXPECT_EQ(why, c.why) << c.path;
  }
}

struct Screen {
  std::vector<std::string> rows;
};

// rpshow on path with a key script; the screens it dumped, and what it held at most.
struct Shown {
  ProgExit exit;
  std::vector<Screen> screens;
};
Shown rpshow(const TempDir& dir, const std::string& path, const std::string& keys) {
  static const TempDir install;
  static const std::string config = testing::makeDemo(install) + "/orvane.toml";
  const std::string dump = dir.path() + "/dump";
  ::unlink(dump.c_str());
  Shown s;
  s.exit = runWithKeys(testing::bin("rpshow"), {path}, {"ORV_TERM=headless", "ORV_DUMP=" + dump, "ORV_CONFIG=" + config},
                       keys, dir.path() + "/err");
  std::ifstream in(dump);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("--- screen ")) {
      s.screens.emplace_back();
    } else if (!s.screens.empty()) {
      s.screens.back().rows.push_back(line);
    }
  }
  return s;
}

// The status line fits its 80 columns whatever the name and the line numbers, and says what
// it shows.
TEST(Rpshow, StatusLineFits) {
  TempDir dir;
  std::string text;
  for (int i = 1; i <= 924; ++i) text += "line " + std::to_string(i) + std::string(130, '-') + "\n";
  const struct {
    std::string name;
    const char* keys;
    const char* where;
  } cases[] = {
      {"RECAP.TXT", "{End}{dump}", " RECAP.TXT   Line 901-924 of 924   Col 1"},
      {std::string(70, 'N') + ".TXT", "{End}{Right}{dump}", "   Line 901-924 of 924   Col 2"},
      {"R.TXT", "{End}{End}{Right}{Right}{Right}{dump}", " R.TXT   Line 901-924 of 924   Col 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write(c.name, text);
    Shown s = rpshow(dir, path, c.keys);
    EXPECT_EQ(s.exit.status, 3) << s.exit.err;
    ASSERT_GE(s.screens.size(), 1u);
    const std::string& status = s.screens[0].rows.at(24);
    EXPECT_NE(status.find(c.where), std::string::npos) << status;
    EXPECT_TRUE(status.ends_with("F1=Help Esc=Exit ")) << status;
  }
}

// A recap of a gigabyte (its middle a hole of zeros) shows its first and last pages at once,
// holding no more memory than the viewer on a page of text; a device is refused.
TEST(Rpshow, GigabyteInTheMemoryOfAPage) {
  TempDir dir;
  const std::string small = dir.write("small.txt", "SESSION RECAP\nlast line\n");
  const std::string big = dir.path() + "/big.txt";
  {
    std::ofstream f(big, std::ios::binary);
    f << "SESSION RECAP\n";
    f.seekp((1L << 30) - 20);
    f << "\nTOTAL 1,234.56\nEND\n";
  }
  const Shown base = rpshow(dir, small, "{End}{dump}");
  ASSERT_EQ(base.exit.status, 3) << base.exit.err;
  const Shown s = rpshow(dir, big, "{dump}{End}{dump}{PgUp}{Home}{dump}");
  ASSERT_EQ(s.exit.status, 3) << s.exit.err;
  ASSERT_GE(s.screens.size(), 3u);
  EXPECT_EQ(s.screens[0].rows.at(0).substr(0, 13), "SESSION RECAP");
  const Screen& end = s.screens[1];
  EXPECT_EQ(end.rows.at(22).substr(0, 14), "TOTAL 1,234.56");
  EXPECT_EQ(end.rows.at(23).substr(0, 3), "END");
  EXPECT_NE(end.rows.at(24).find(" of 1048579 "), std::string::npos) << end.rows.at(24);
  EXPECT_EQ(s.screens[2].rows.at(0).substr(0, 13), "SESSION RECAP");
  EXPECT_LT(s.exit.maxRssKb, base.exit.maxRssKb + 4096)
      << "the viewer held " << s.exit.maxRssKb << " KB for the gigabyte, " << base.exit.maxRssKb
      << " KB for a page";

  const Shown dev = rpshow(dir, "/dev/zero", "{dump}");
  ASSERT_GE(dev.screens.size(), 1u);
  EXPECT_EQ(dev.screens[0].rows.at(1), "  Report file /dev/zero is not a file." +
                                           std::string(80 - 38, ' '));
  EXPECT_LT(dev.exit.maxRssKb, base.exit.maxRssKb + 4096);
}

// A preview scrolls right only as far as its page's widest line as it shows: its attribute
// codes take no columns, and a line below the screen counts.
TEST(Rpshow, PreviewPageWidth) {
  TempDir dir;
  std::string narrow = "\x1bpreview\n\f\n";
  for (int i = 0; i < 20; ++i)
    narrow +=
        "\x1b"
        "1B\x1b"
        "0n\x1b"
        "2u\x1b"
        "0" +
        std::string(74, 'x') + "\n";
  std::string wide = narrow;
  for (int i = 0; i < 10; ++i) wide += "\n";
  wide += std::string(85, 'w') + "\n";
  const struct {
    const char* name;
    std::string text;
    const char* col;
  } cases[] = {
      {"NARROW", narrow, "   Col 1   "},
      {"WIDE", wide, "   Col 4   "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Shown s = rpshow(dir, dir.write(c.name, c.text), "{Right}{Right}{Right}{dump}");
    ASSERT_GE(s.screens.size(), 1u) << s.exit.err;
    const std::string& status = s.screens[0].rows.at(24);
    EXPECT_NE(status.find(std::string(" ") + c.name + "   Page 1 of 1   Line 1-"),
              std::string::npos)
        << status;
    EXPECT_NE(status.find(c.col), std::string::npos) << status;
  }
}

}  // namespace
}  // namespace orv
