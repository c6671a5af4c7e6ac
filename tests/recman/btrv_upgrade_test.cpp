// Record files of the earlier layout: refused until converted, then read as they were.
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "recman/upgrade.h"
#include "tests/recman/oldlayout.h"
#include "tests/recman/rectest.h"

namespace orv {
namespace {

using namespace rectest;
using enum Op;

// Records of 8 bytes: a unique id (key 0) and a group (key 1, duplicates).
RecDef def() {
  RecDef d;
  d.reclen = 8;
  d.keys.push_back(RecKey{{RecSeg{0, 2, SegType::Integer}}});
  d.keys.push_back(RecKey{{RecSeg{2, 2, SegType::String}}, true, true});
  return d;
}

std::string rec(int16_t id, const std::string& group) {
  std::string r(8, '.');
  putI16(r, 0, id);
  putText(r, 2, 2, group);
  return r;
}

TEST(Upgrade, OldFilesAreRefusedThenConvertedWithPositionsAndDuplicateOrder) {
  useStation("upgrade");
  ScratchDir dir;
  // Positions 4, 9, 12; in group "AA" the later position came first.
  ASSERT_TRUE(writeOldFile(dir / "OLD", def(),
                           {{4, rec(1, "AA"), 20}, {9, rec(2, "BB"), 21}, {12, rec(3, "AA"), 5}}));
  EXPECT_TRUE(holdsOldLayout(dir.path));
  EXPECT_EQ(open(1, dir / "OLD"), Status::NotRecordFile);

  std::vector<std::string> moved;
  ASSERT_EQ(upgradeDirectory(dir.path, moved), Status::Ok);
  EXPECT_EQ(moved, std::vector<std::string>{"OLD"});
  EXPECT_FALSE(holdsOldLayout(dir.path));
  EXPECT_EQ(upgradeDirectory(dir.path, moved), Status::Ok) << "nothing left to do";

  ASSERT_EQ(open(1, dir / "OLD"), Status::Ok);
  std::string key(64, ' '), data(255, ' ');
  ASSERT_EQ(bt(Stat, 1, key, data), Status::Ok);
  EXPECT_EQ(statRecords(data), 3u);
  EXPECT_EQ(uint32_t(getI32(data, 16 + 16 + 6)), 2u) << "two groups on key 1";
  std::vector<int> ids;
  key = "AA";
  data.assign(8, ' ');
  for (Status st = bt(GetEqual, 1, key, data, 1); st == Status::Ok;
       st = bt(GetNext, 1, key, data, 1))
    ids.push_back(getI16(data, 0));
  EXPECT_EQ(ids, (std::vector<int>{3, 1, 2}));
  data.assign(8, '\0');
  putI32(data, 0, 9);
  ASSERT_EQ(bt(GetDirect, 1, key, data, 0), Status::Ok);
  EXPECT_EQ(getI16(data, 0), 2);
  // A new record takes a position none had before.
  key.assign(64, ' ');
  data = rec(4, "AA");
  ASSERT_EQ(bt(Insert, 1, key, data), Status::Ok);
  ASSERT_EQ(bt(GetPosition, 1, key, data), Status::Ok);
  EXPECT_GT(getI32(data, 0), 12);
}

}  // namespace
}  // namespace orv
