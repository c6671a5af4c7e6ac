// The spill of fixed records: given back in the order of their keys, those of one key in the
// order added, whether they stayed in its room or went through many sorted runs on disk.
#include "reports/spill.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <random>
#include <string>
#include <vector>

namespace orv {
namespace {

// size-byte records: a key of keySize bytes from few values (many ties, bytes of every value,
// shared first bytes), then the number of the record.
std::vector<std::string> records(size_t count, size_t size, size_t keySize) {
  std::mt19937 rng(20270103);
  std::vector<std::string> recs;
  for (size_t n = 0; n < count; ++n) {
    std::string r(size, 'k');
    for (size_t i = keySize > 2 ? keySize - 2 : 0; i < keySize; ++i)
      r[i] = static_cast<char>(rng() % 3 == 0 ? 0xff : rng() % 7);
    const std::string no = std::to_string(n);
    std::copy(no.begin(), no.end(), r.end() - static_cast<std::ptrdiff_t>(no.size()));
    recs.push_back(r);
  }
  return recs;
}

TEST(Spill, GivesRecordsInKeyOrderStableAcrossRuns) {
  struct Case {
    size_t keySize, room;  // room of 40 records or fewer: written in many runs
  } cases[] = {{0, 40 * 30},  {3, 40 * 30},  {13, 40 * 30}, {16, 40 * 30},
               {24, 40 * 30}, {24, 1 << 20}, {3, 1 << 20},  {24, 30}};
  for (const Case& c : cases) {
    const std::vector<std::string> in = records(5000, 30, c.keySize);
    Spill spill(30, c.keySize, c.room);
    for (const std::string& r : in) spill.add(r);
    spill.finish();
    std::vector<std::string> want = in, got;
    std::stable_sort(want.begin(), want.end(), [&](const std::string& a, const std::string& b) {
      return a.compare(0, c.keySize, b, 0, c.keySize) < 0;
    });
    for (std::string_view r = spill.next(); !r.empty(); r = spill.next()) got.emplace_back(r);
    EXPECT_EQ(spill.error(), "");
    EXPECT_EQ(got, want) << "key " << c.keySize << " room " << c.room;
  }
  Spill empty(30, 5);
  empty.finish();
  EXPECT_TRUE(empty.next().empty());
}

// A temporary file that cannot take the runs is said, and no record is given as if all was well.
TEST(Spill, AFailedTemporaryFileIsTold) {
  rlimit was{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = was;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Spill spill(100, 8, 4096);
  for (const std::string& r : records(5000, 100, 8)) spill.add(r);
  spill.finish();
  const std::string_view first = spill.next();
  setrlimit(RLIMIT_FSIZE, &was);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_NE(spill.error().find("cannot write a temporary file"), std::string::npos)
      << spill.error();
  EXPECT_TRUE(first.empty());
}

}  // namespace
}  // namespace orv
