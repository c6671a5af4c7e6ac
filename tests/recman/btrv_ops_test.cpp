/*
 * Checks the record manager's operations one call at a time against scratch files, looking at the
 * status, the record, the key buffer and the position each call leaves behind. Most tests go
 * through one fixture, which creates a small three-key file, opens it as file number 1 and runs
 * once on each backend. Records are built as raw bytes, loaded by a helper that reopens the file
 * to drop the position, and read back by single reads or by walks along a key. Position is the
 * state that links the calls: Next, Previous, Update, Delete and Get Position depend on what the
 * call before them left current. The last two tests stand outside the fixture and cover damaged
 * files and the watching of the SQL statements.
 */
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <vector>

#include "base/bytes.h"
#include "base/text.h"
#include "recman/recstore.h"
#include "tests/recman/peer.h"
#include "tests/recman/rectest.h"

namespace orv {
namespace {

using namespace rectest;
using enum Op;

// Records of 12 bytes: a signed id (key 0, unique), a name of 4 (key 1, duplicates, may
// change) and an unsigned number (key 2, duplicates, descending, may change), then filler.
constexpr int RL = 12;

// Keys 1 and 2 set the two flags that allow duplicates and changes, and key 0 leaves them at their
// defaults. The tests lean on that difference: a second id 1 gives DuplicateKey, and an update
// that turns id 1 into 9 gives KeyNotModifiable.
RecDef fixtureDef() {
  RecDef s;
  s.reclen = RL;
  s.keys.push_back(RecKey{{RecSeg{0, 2, SegType::Integer}}});
  s.keys.push_back(RecKey{{RecSeg{2, 4, SegType::String}}, true, true});
  s.keys.push_back(RecKey{{RecSeg{6, 2, SegType::Unsigned, true}}, true, true});
  return s;
}

// The name is padded with blanks to its four bytes, so "A" is stored as "A   ". The number goes
// through int16_t for its bit pattern: 65535 is written as -1, and key 2 reads the same two bytes
// as unsigned. Bytes 8 to 11 stay dots.
std::string rec(int16_t id, const std::string& name, uint16_t num = 0) {
  std::string r(RL, '.');
  putI16(r, 0, id);
  putText(r, 2, 4, name);
  putI16(r, 6, int16_t(num));
  return r;
}

// The outcome of one read, with the buffers as the call left them; after a failed read data still
// holds the blanks it went in with.
struct Read {
  Status status;
  std::string data, key;
};

class Ops : public ::testing::TestWithParam<Backend> {
 protected:
  ScratchDir dir;
  // Must stay declared after dir, because members are initialized in order of declaration and this
  // one is built from it.
  std::string path = dir / "FIX.DAT";

  void SetUp() override {
    ORV_NEED_BACKEND(GetParam());
    useStation("ops", GetParam());
    ASSERT_EQ(create(path, fixtureDef()), Status::Ok);
    ASSERT_EQ(open(1, path), Status::Ok);
  }
  // Works on copies because the call may write to both buffers: Insert returns the new record's
  // key in the key buffer.
  Status insert(const std::string& r) {
    std::string key(64, ' '), data = r;
    return bt(Insert, 1, key, data);
  }
  // Inserts recs and opens the file afresh, with no position.
  void fill(const std::vector<std::string>& recs) {
    // An insert leaves the position on the new record, so without the close and open below a first
    // Get Next would go on from the last insert and not give InvalidPositioning. A failed ASSERT
    // here leaves this helper and not the test that called it.
    for (const auto& r : recs) ASSERT_EQ(insert(r), Status::Ok);
    ASSERT_EQ(bt(Close, 1), Status::Ok);
    ASSERT_EQ(open(1, path), Status::Ok);
  }
  // A read with key buffer key (blank-padded to 64 when shorter).
  Read get(OpCode op, int keyno, std::string key = "") {
    // Taking the larger size means that a key longer than 64 is not cut. The blanks matter for key
    // 1: a search for "BB" has to match the stored "BB  ".
    key.resize(std::max<size_t>(key.size(), 64), ' ');
    std::string data(RL, ' ');
    Status st = bt(op, 1, key, data, keyno);
    return {st, data, key};
  }
  // Ids met walking from the first read with op, then step, while the status is 0.
  std::vector<int> walk(Op first, Op step, int keyno) {
    // Each step gets the key buffer the read before it returned. The walk has to end in EndOfFile;
    // any other status is recorded as a failure and the ids met so far are still returned, so the
    // caller's comparison shows how far it came.
    std::vector<int> ids;
    Read r = get(first, keyno);
    while (r.status == Status::Ok) {
      ids.push_back(getI16(r.data, 0));
      r = get(step, keyno, r.key);
    }
    EXPECT_EQ(r.status, Status::EndOfFile);
    return ids;
  }
  std::string name(const Read& r) { return r.data.substr(2, 4); }
};

// The values are picked so that comparing raw bytes would fail: in either byte order 300 has a
// smaller first byte than -300 and would come before it.
TEST_P(Ops, IntegerKeyIsNumericWithNegativesFirst) {
  fill({rec(5, "a"), rec(-3, "b"), rec(300, "c"), rec(-300, "d"), rec(0, "e"), rec(1, "f")});
  EXPECT_EQ(walk(GetFirst, GetNext, 0), (std::vector<int>{-300, -3, 0, 1, 5, 300}));
  EXPECT_EQ(walk(GetLast, GetPrevious, 0), (std::vector<int>{300, 5, 1, 0, -3, -300}));
}

// Descending, the numbers run 65535, 256, 2, 1, which are ids 2, 3, 1, 4. Taken as signed, 65535
// would be -1 and id 2 would come last.
TEST_P(Ops, DescendingUnsignedKey) {
  fill({rec(1, "a", 2), rec(2, "b", 65535), rec(3, "c", 256), rec(4, "d", 1)});
  EXPECT_EQ(walk(GetFirst, GetNext, 2), (std::vector<int>{2, 3, 1, 4}));
}

// The groups are AA with id 2, BB with 1, 3 and 5, and CC with 4. Walking backwards has to give
// the exact mirror, so inside BB the newest record comes first.
TEST_P(Ops, DuplicatesComeInInsertionOrder) {
  fill({rec(1, "BB"), rec(2, "AA"), rec(3, "BB"), rec(4, "CC"), rec(5, "BB")});
  EXPECT_EQ(walk(GetFirst, GetNext, 1), (std::vector<int>{2, 1, 3, 5, 4}));
  EXPECT_EQ(walk(GetLast, GetPrevious, 1), (std::vector<int>{4, 5, 3, 1, 2}));
  // Equal and Greater or Equal find the first of the group, Less or Equal the last.
  struct Case {
    Op op;
    std::string key;
    int id;
  } cases[] = {{GetEqual, "BB", 1},       {GetGreaterOrEqual, "BB", 1}, {GetGreater, "AA", 1},
               {GetLessOrEqual, "BB", 5}, {GetLess, "CC", 5},           {GetGreater, "BB", 4}};
  // Get Greater on "BB" has to pass the whole group and reach id 4, while Get Less on "CC" lands
  // on the newest BB, id 5.
  for (const Case& c : cases) {
    Read r = get(c.op, 1, c.key);
    EXPECT_EQ(r.status, Status::Ok) << c.op << " " << c.key;
    EXPECT_EQ(getI16(r.data, 0), c.id) << c.op << " " << c.key;
  }
}

// A missing key gives KeyNotFound for Get Equal, while the range searches give EndOfFile when
// nothing lies on their side: 31 has no record at or above it, and 9 none at or below it. The
// search for -5 finds 10, so a negative search key also sorts below the positive ids.
TEST_P(Ops, SearchesAndTheirStatuses) {
  fill({rec(10, "a"), rec(20, "b"), rec(30, "c")});
  struct Case {
    Op op;
    int key;
    Status status;
    int id;
  } cases[] = {
      {GetEqual, 20, Status::Ok, 20},          {GetEqual, 25, Status::KeyNotFound, 0},
      {GetGreaterOrEqual, 25, Status::Ok, 30}, {GetGreaterOrEqual, 31, Status::EndOfFile, 0},
      {GetGreater, 20, Status::Ok, 30},        {GetGreater, 30, Status::EndOfFile, 0},
      {GetLessOrEqual, 25, Status::Ok, 20},    {GetLessOrEqual, 9, Status::EndOfFile, 0},
      {GetLess, 20, Status::Ok, 10},           {GetLess, 10, Status::EndOfFile, 0},
      {GetGreaterOrEqual, -5, Status::Ok, 10},
  };
  for (const Case& c : cases) {
    // The search value is the two raw bytes of the integer, which get then pads with blanks to 64;
    // key 0 uses the first two.
    Read r = get(c.op, 0, mki(int16_t(c.key)));
    EXPECT_EQ(r.status, c.status) << c.op << " " << c.key;
    if (c.status == Status::Ok) {
      EXPECT_EQ(getI16(r.data, 0), c.id) << c.op << " " << c.key;
      // The key buffer gets the record's raw key; the rest of it is left alone.
      EXPECT_EQ(r.key.substr(0, 2), mki(int16_t(c.id)));
      EXPECT_EQ(r.key.substr(2), std::string(62, ' '));
    } else {
      EXPECT_EQ(r.data, std::string(RL, ' ')) << "a failed read returns no record";
    }
  }
}

TEST_P(Ops, EmptyFileAndUnpositionedNext) {
  EXPECT_EQ(get(GetFirst, 0).status, Status::EndOfFile);
  EXPECT_EQ(get(GetLast, 1).status, Status::EndOfFile);
  fill({rec(1, "a")});
  EXPECT_EQ(get(GetNext, 0).status, Status::InvalidPositioning);
  EXPECT_EQ(get(GetFirst, 0).status, Status::Ok);
  // The position was made on key 0, so going on along key 1 is refused. The refusal leaves the
  // position alone: Get Previous on key 0 still starts from record 1 and meets the front of the
  // file.
  EXPECT_EQ(get(GetNext, 1).status, Status::KeyNumberChanged);
  EXPECT_EQ(get(GetPrevious, 0).status, Status::EndOfFile);
}

// The key number given to Insert selects both the key returned in the buffer and the path the
// position stands on. After 20 goes in on key 0 the next id is 30. After 25 goes in on key 1 it
// stands behind 20 in group b, so the next is 30 again; placed ahead of 20 it would have given 20.
TEST_P(Ops, InsertPositionsOnTheNewRecord) {
  fill({rec(10, "a"), rec(30, "c")});
  std::string key(64, ' '), data = rec(20, "b");
  ASSERT_EQ(bt(Insert, 1, key, data, 0), Status::Ok);
  EXPECT_EQ(key.substr(0, 2), mki(20));
  EXPECT_EQ(getI16(get(GetNext, 0).data, 0), 30);
  ASSERT_EQ(bt(Insert, 1, key, data = rec(25, "b"), 1), Status::Ok);
  EXPECT_EQ(key.substr(0, 4), "b   ");
  EXPECT_EQ(getI16(get(GetNext, 1).data, 0), 30) << "the newest of group b is last";
}

// A delete removes the current record but keeps its place on the path. With 2 gone, Next on key 0
// gives 3. On key 1, with 3 gone as well, Previous gives 1. Once 1 is deleted too, only record 4
// is left for the final walk.
TEST_P(Ops, NextAndPreviousAcrossDelete) {
  fill({rec(1, "x"), rec(2, "x"), rec(3, "x"), rec(4, "y")});
  Read r = get(GetEqual, 0, mki(2));
  ASSERT_EQ(r.status, Status::Ok);
  ASSERT_EQ(bt(Delete, 1), Status::Ok);
  EXPECT_EQ(getI16(get(GetNext, 0, r.key).data, 0), 3);
  ASSERT_EQ(get(GetEqual, 1, "x").status, Status::Ok);  // id 1, first of x
  ASSERT_EQ(get(GetNext, 1).status, Status::Ok);        // id 3
  ASSERT_EQ(bt(Delete, 1), Status::Ok);
  EXPECT_EQ(getI16(get(GetPrevious, 1).data, 0), 1);
  // After a delete there is no current record to change or locate.
  ASSERT_EQ(bt(Delete, 1), Status::Ok);
  std::string key(64, ' '), data = rec(1, "z");
  EXPECT_EQ(bt(Update, 1, key, data, 1), Status::InvalidPositioning);
  EXPECT_EQ(bt(Delete, 1), Status::InvalidPositioning);
  std::string pos(4, ' ');
  EXPECT_EQ(bt(GetPosition, 1, key, pos), Status::InvalidPositioning);
  EXPECT_EQ(walk(GetFirst, GetNext, 0), (std::vector<int>{4}));
}

TEST_P(Ops, UpdateThatChangesAKeyMovesTheRecord) {
  fill({rec(1, "A"), rec(2, "A"), rec(3, "B"), rec(4, "C")});
  ASSERT_EQ(get(GetEqual, 1, "A").status, Status::Ok);  // id 1
  // Filling the buffer with '#' shows how much Update writes: the four bytes of key 1's new value,
  // with the other 60 untouched.
  std::string key(64, '#'), data = rec(1, "B");
  ASSERT_EQ(bt(Update, 1, key, data, 1), Status::Ok);
  EXPECT_EQ(key.substr(0, 4), "B   ");
  EXPECT_EQ(key.substr(4), std::string(60, '#'));
  // It joined group B last, and Get Next continues from its new place.
  EXPECT_EQ(getI16(get(GetNext, 1).data, 0), 4);
  EXPECT_EQ(walk(GetFirst, GetNext, 1), (std::vector<int>{2, 3, 1, 4}));
  // An update that keeps the key keeps its place among duplicates.
  ASSERT_EQ(get(GetEqual, 0, mki(3)).status, Status::Ok);
  // The number changes from 0 to 9, so the record moves on key 2, but its name does not change and
  // it stays ahead of id 1 in group B. A place among duplicates is lost by a change of that same
  // key, not by the update as such.
  ASSERT_EQ(bt(Update, 1, key, data = rec(3, "B", 9), 0), Status::Ok);
  EXPECT_EQ(walk(GetFirst, GetNext, 1), (std::vector<int>{2, 3, 1, 4}));
}

// The first update fails because fill leaves no position. The three cases after Get Equal run with
// no read between them. The length has to match exactly: 13 bytes are refused with the same
// BufferTooShort as 11. The final read shows that the name is still the old one.
TEST_P(Ops, UpdateFailures) {
  fill({rec(1, "A"), rec(2, "B")});
  std::string key(64, ' '), data;
  EXPECT_EQ(bt(Update, 1, key, data = rec(1, "A"), 0), Status::InvalidPositioning);
  ASSERT_EQ(get(GetEqual, 0, mki(1)).status, Status::Ok);
  struct Case {
    std::string data;
    Status status;
  } cases[] = {
      {rec(9, "A"), Status::KeyNotModifiable},  // key 0 may not change
      {rec(1, "A").substr(0, RL - 1), Status::BufferTooShort},
      {rec(1, "A") + "x", Status::BufferTooShort},
  };
  for (const Case& c : cases) EXPECT_EQ(bt(Update, 1, key, data = c.data, 0), c.status);
  EXPECT_EQ(walk(GetFirst, GetNext, 0), (std::vector<int>{1, 2}));
  Read r = get(GetEqual, 0, mki(1));
  EXPECT_EQ(name(r), "A   ");
}

// Three reasons for refusal: id 1 is taken, 5 bytes is not a whole record, and key number 7 is
// beyond the file's keys 0 to 2. The walk afterwards finds record 1 alone, so a refused insert
// leaves nothing on key 0.
TEST_P(Ops, InsertFailuresChangeNothing) {
  fill({rec(1, "A")});
  std::string key(64, ' '), data;
  EXPECT_EQ(bt(Insert, 1, key, data = rec(1, "B")), Status::DuplicateKey);
  EXPECT_EQ(bt(Insert, 1, key, data = rec(2, "B").substr(0, 5)), Status::BufferTooShort);
  EXPECT_EQ(bt(Insert, 1, key, data = rec(2, "B"), 7), Status::InvalidKeyNumber);
  EXPECT_EQ(walk(GetFirst, GetNext, 0), (std::vector<int>{1}));
}

TEST_P(Ops, StatusOfMisuse) {
  fill({rec(1, "A")});
  // One byte less than the record. The read is refused without filling in part of it, which the
  // unchanged blanks show.
  std::string key(64, ' '), shortData(RL - 1, ' ');
  EXPECT_EQ(bt(GetFirst, 1, key, shortData), Status::BufferTooShort);
  EXPECT_EQ(shortData, std::string(RL - 1, ' '));
  EXPECT_EQ(get(GetFirst, 3).status, Status::InvalidKeyNumber);
  EXPECT_EQ(get(GetFirst, -1).status, Status::InvalidKeyNumber);
  EXPECT_EQ(bt(GetFirst, 2), Status::NotOpen);
  EXPECT_EQ(bt(Close, 2), Status::NotOpen);
  EXPECT_EQ(bt(OpCode::fromWord(77), 1), Status::InvalidOperation);
  EXPECT_EQ(open(2, dir / "NOSUCH"), Status::FileNotFound);
  EXPECT_EQ(bt(EndTransaction), Status::NoTransaction);
  EXPECT_EQ(bt(AbortTransaction), Status::NoTransaction);
  ASSERT_EQ(bt(BeginTransaction), Status::Ok);
  // A second Begin is refused but does not end the first transaction, which is why the Abort after
  // it still succeeds.
  EXPECT_EQ(bt(BeginTransaction), Status::TransactionActive);
  EXPECT_EQ(bt(AbortTransaction), Status::Ok);
  // With -1 an existing file is refused as FileExists, although it is also open here. Without that
  // argument, the test with two opens of one file gets FileLocked.
  EXPECT_EQ(create(path, fixtureDef(), -1), Status::FileExists);
  ASSERT_EQ(bt(Close, 1), Status::Ok);
  EXPECT_EQ(bt(GetFirst, 1), Status::NotOpen);
}

TEST_P(Ops, PositionAndDirect) {
  fill({rec(1, "B"), rec(2, "A"), rec(3, "C")});
  ASSERT_EQ(get(GetEqual, 0, mki(1)).status, Status::Ok);
  std::string key(64, ' '), pos(RL, ' ');
  ASSERT_EQ(bt(GetPosition, 1, key, pos), Status::Ok);
  // The buffer went in with 12 bytes and comes back cut to the 4 of the position. Get Direct takes
  // those 4 bytes from the front of a buffer that must have room for the record, hence the padding
  // to RL below.
  ASSERT_EQ(pos.size(), 4u);
  ASSERT_EQ(get(GetLast, 0).status, Status::Ok);
  // Get Direct on key 1 puts the position on that path: the next by name is C.
  std::string data = pos + std::string(RL - 4, ' ');
  ASSERT_EQ(bt(GetDirect, 1, key, data, 1), Status::Ok);
  EXPECT_EQ(getI16(data, 0), 1);
  EXPECT_EQ(key.substr(0, 4), "B   ");
  // By name the order is A (2), B (1), C (3), so 3 follows 1 here. On key 0 it would have been 2,
  // which tells the two paths apart.
  EXPECT_EQ(getI16(get(GetNext, 1, key).data, 0), 3);
  // A position that does not exist, or no longer does.
  ASSERT_EQ(get(GetEqual, 0, mki(1)).status, Status::Ok);
  ASSERT_EQ(bt(Delete, 1), Status::Ok);
  data = pos + std::string(RL - 4, ' ');
  EXPECT_EQ(bt(GetDirect, 1, key, data, 0), Status::InvalidPosition);
  // There is no current record here and the buffer is also shorter than the 4 bytes of a position;
  // the status expected is the one for the missing record.
  std::string tiny(2, ' ');
  EXPECT_EQ(bt(GetPosition, 1, key, tiny), Status::InvalidPositioning);
}

TEST_P(Ops, StatDescribesTheFile) {
  fill({rec(1, "A"), rec(2, "A"), rec(3, "B")});
  std::string key(255, ' '), data(400, ' ');
  ASSERT_EQ(bt(Stat, 1, key, data), Status::Ok);
  // A 16-byte header and 16 bytes for each of the three one-segment keys, 64 in all, so the
  // 40-byte buffer further down is too short. The 400-byte buffer is cut to the length used.
  ASSERT_EQ(data.size(), 16u + 3 * 16);
  EXPECT_EQ(getI16(data, 0), RL);
  EXPECT_EQ(data[4], 3);
  EXPECT_EQ(statRecords(data), 3u);
  // Key 1's entry starts at 16 + 16 = 32 and its count of distinct values lies 6 bytes in, at 38.
  // The names A, A, B make 2.
  EXPECT_EQ(getI32(data, 16 + 16 + 6), 2) << "distinct names";
  RecDef back;
  // Stat's buffer has the layout that Create takes, so parsing it must give back the definition
  // the file was made from.
  ASSERT_EQ(parseCreateBuffer(data, back), Status::Ok);
  EXPECT_EQ(createBuffer(back), createBuffer(fixtureDef()));
  std::string small(40, ' ');
  EXPECT_EQ(bt(Stat, 1, key, small), Status::BufferTooShort);
}

// The counts Stat reports are kept by the writes: after each step they match what a walk of
// every key finds, rolled-back and refused writes included.
TEST_P(Ops, StatCountsFollowEveryWrite) {
  // Returns the record count followed by the distinct values of keys 0, 1 and 2, in the same order
  // as walked, so the two vectors compare directly. It uses EXPECT because ASSERT cannot be used
  // in a function that returns a value.
  auto stat = [&] {
    std::string key(255, ' '), data(400, ' ');
    EXPECT_EQ(bt(Stat, 1, key, data), Status::Ok);
    std::vector<uint32_t> c = {statRecords(data)};
    for (int k = 0; k < 3; ++k) c.push_back(uint32_t(getI32(data, 16 + 16 * k + 6)));
    return c;
  };
  // Counts the same four numbers from the records themselves. The set holds the raw bytes of each
  // key, so duplicates fall together: names A, A, B leave 2.
  auto walked = [&] {
    std::vector<uint32_t> c = {uint32_t(walk(GetFirst, GetNext, 0).size())};
    for (int k = 0; k < 3; ++k) {
      std::set<std::string> values;
      for (Read r = get(GetFirst, k); r.status == Status::Ok; r = get(GetNext, k, r.key))
        values.insert(k == 1 ? name(r) : r.data.substr(k == 0 ? 0 : 6, 2));
      c.push_back(uint32_t(values.size()));
    }
    return c;
  };
  // Update changes the current record, so the Get Equal on the id has to come first. The id stays
  // the same, since key 0 cannot be modified.
  auto update = [&](int id, const std::string& to, uint16_t num) {
    Read r = get(GetEqual, 0, mki(int16_t(id)));
    ASSERT_EQ(r.status, Status::Ok);
    std::string d = rec(int16_t(id), to, num);
    ASSERT_EQ(bt(Update, 1, r.key, d), Status::Ok);
  };
  auto remove = [&](int id) {
    ASSERT_EQ(get(GetEqual, 0, mki(int16_t(id))).status, Status::Ok);
    ASSERT_EQ(bt(Delete, 1), Status::Ok);
  };
  // The steps run in order, each on what the last one left, so moving or removing one changes the
  // cases after it. After remove(3), for instance, records 1 and 2 remain, both with name C and
  // number 1, and the counts are 2, 2, 1, 1.
  std::vector<std::function<void()>> steps = {
      [&] {
        fill({rec(1, "A", 1), rec(2, "A", 1), rec(3, "B", 2)});
      },
      [&] { EXPECT_EQ(insert(rec(3, "C")), Status::DuplicateKey); },
      [&] { update(2, "C", 1); },  // a new group; A keeps one
      [&] { update(1, "C", 1); },  // A goes
      [&] { update(3, "B", 5); },  // B stays, number changes
      [&] { remove(3); },
      [&] {
        ASSERT_EQ(bt(BeginTransaction), Status::Ok);
        ASSERT_EQ(insert(rec(9, "Z", 9)), Status::Ok);
        remove(1);
        // At this point records 2 (C, 1) and 9 (Z, 9) are there, so all four counts are 2. The
        // abort has to bring the counts back along with the records.
        EXPECT_EQ(stat(), walked()) << "inside the transaction";
        ASSERT_EQ(bt(AbortTransaction), Status::Ok);
      },
      [&] { ASSERT_EQ(insert(rec(7, "C", 1)), Status::Ok); },
      // Z was had only inside the transaction rolled back: it is new again.
      [&] { ASSERT_EQ(insert(rec(8, "Z", 9)), Status::Ok); },
      // Another station takes the only Z away: Z is new once more.
      [&] {
        // The delete comes from a station other than the one that inserted Z, so this one cannot
        // learn of it from its own writes. Were Z still taken for a value in use, the insert of
        // record 10 would leave the distinct count one short.
        Peer other("other", nullptr, GetParam());
        ASSERT_EQ(other.call(Open, 1, path + '\0', std::string(1, '\0')).status, Status::Ok);
        std::string key = mki(8) + std::string(62, ' ');
        ASSERT_EQ(other.call(GetEqual, 1, key, std::string(RL, ' ')).status, Status::Ok);
        ASSERT_EQ(other.call(Delete, 1, key, std::string(RL, ' ')).status, Status::Ok);
        ASSERT_EQ(other.call(Close, 1, key, "").status, Status::Ok);
        EXPECT_EQ(stat(), walked()) << "after the other station's delete";
        ASSERT_EQ(insert(rec(10, "Z", 9)), Status::Ok);
      },
      // Within one transaction: a group emptied and taken again, a group left by one of two.
      [&] {
        ASSERT_EQ(bt(BeginTransaction), Status::Ok);
        // Z loses its last record, is taken again by 11 and is emptied once more when 11 becomes
        // Y, while C loses 7 but keeps 1 and 2. The counts come to 3 records, 3 ids, 2 names and 2
        // numbers.
        remove(10);
        ASSERT_EQ(insert(rec(11, "Z", 4)), Status::Ok);
        update(11, "Y", 4);
        remove(7);
        EXPECT_EQ(stat(), walked()) << "inside the transaction";
        ASSERT_EQ(bt(EndTransaction), Status::Ok);
      },
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i]();
    EXPECT_EQ(stat(), walked()) << "after step " << i;
  }
}

// Each case spoils a fresh copy of a good definition, so the status belongs to that one fault. The
// first moves a 2-byte segment to offset 11, where it would end at 13 in a record of 12.
TEST_P(Ops, CreateBufferFaults) {
  RecDef s = fixtureDef();
  struct Case {
    const char* what;
    void (*spoil)(RecDef&);
    Status status;
  } cases[] = {
      {"segment past the record", [](RecDef& d) { d.keys[0].segs[0].offset = RL - 1; },
       Status::BadKeyPosition},
      {"integer of 3 bytes", [](RecDef& d) { d.keys[0].segs[0].length = 3; }, Status::BadKeyLength},
      {"record length 0", [](RecDef& d) { d.reclen = 0; }, Status::BadRecordLength},
  };
  for (const Case& c : cases) {
    RecDef bad = s;
    c.spoil(bad);
    EXPECT_EQ(create(dir / "BAD", bad), c.status) << c.what;
  }
  std::string buf = createBuffer(s);
  buf[16 + 10] = 7;  // a type the record manager does not order by
  std::string key = dir / "BAD" + '\0';
  EXPECT_EQ(bt(Create, 0, key, buf), Status::BadKeyType);
  // Forty bytes hold the header and one and a half of the three key entries. The open after it
  // checks that none of the refused creates left a file called BAD.
  buf = createBuffer(s).substr(0, 40);
  EXPECT_EQ(bt(Create, 0, key, buf), Status::BufferTooShort);
  EXPECT_EQ(open(2, dir / "BAD"), Status::FileNotFound);
}

TEST_P(Ops, OwnerName) {
  fill({rec(1, "A")});
  std::string key = std::string("s3cr3tN") + '\0', data = key;
  // The name goes in both buffers, each with its closing zero byte.
  ASSERT_EQ(bt(SetOwner, 1, key, data, 1), Status::Ok);  // 1: reading allowed without the name
  EXPECT_EQ(bt(SetOwner, 1, key, data, 0), Status::OwnerAlreadySet);
  ASSERT_EQ(bt(Close, 1), Status::Ok);
  ASSERT_EQ(open(1, path), Status::Ok);
  EXPECT_EQ(get(GetFirst, 0).status, Status::Ok);
  // The file was opened without the name, so reading works but this insert is refused. Opening it
  // again with the name lifts the restriction.
  EXPECT_EQ(insert(rec(2, "B")), Status::OwnerWrong);
  ASSERT_EQ(bt(Close, 1), Status::Ok);
  ASSERT_EQ(open(1, path, "s3cr3tN"), Status::Ok);
  EXPECT_EQ(insert(rec(2, "B")), Status::Ok);
  ASSERT_EQ(bt(ClearOwner, 1), Status::Ok);
  key = std::string("other") + '\0';
  data = key;
  ASSERT_EQ(bt(SetOwner, 1, key, data, 0), Status::Ok);  // 0: the name is needed for any access
  ASSERT_EQ(bt(Close, 1), Status::Ok);
  // After the change of owner the former name counts as a wrong one, and with access flag 0 an
  // open that gives no name is refused as well, not just writing.
  EXPECT_EQ(open(1, path, "s3cr3tN"), Status::OwnerWrong);
  EXPECT_EQ(open(1, path), Status::OwnerWrong);
  ASSERT_EQ(open(1, path, "other"), Status::Ok);
  ASSERT_EQ(bt(Stop), Status::Ok);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.find("other"), std::string::npos) << "the owner name is stored in clear";
  EXPECT_EQ(bytes.find("s3cr3tN"), std::string::npos);
}

TEST_P(Ops, SetDirectoryServesRelativeNames) {
  std::string key = dir.path + '\0', data;
  ASSERT_EQ(bt(SetDirectory, 0, key, data), Status::Ok);
  // The bare file name is looked up in the directory just set. The failing call below names a
  // directory that does not exist.
  EXPECT_EQ(open(2, "FIX.DAT"), Status::Ok);
  key = dir / "nowhere" + '\0';
  EXPECT_EQ(bt(SetDirectory, 0, key, data), Status::FileNotFound);
}

TEST_P(Ops, TransactionOverTwoFiles) {
  std::string other = dir / "OTHER.DAT";
  ASSERT_EQ(create(other, fixtureDef()), Status::Ok);
  ASSERT_EQ(open(2, other), Status::Ok);
  auto insertBoth = [&](int id) {
    std::string key(64, ' '), data = rec(int16_t(id), "t");
    ASSERT_EQ(bt(Insert, 1, key, data), Status::Ok);
    ASSERT_EQ(bt(Insert, 2, key, data), Status::Ok);
  };
  ASSERT_EQ(bt(BeginTransaction), Status::Ok);
  insertBoth(1);
  ASSERT_EQ(bt(AbortTransaction), Status::Ok);
  // The same two inserts run once under a plain Begin and Abort, then under a concurrent Begin and
  // End. Each file must end up with record 2 alone: record 1 turning up in either would mean that
  // the abort missed that file.
  ASSERT_EQ(bt(concurrently(BeginTransaction)), Status::Ok);
  insertBoth(2);
  ASSERT_EQ(bt(EndTransaction), Status::Ok);
  EXPECT_EQ(walk(GetFirst, GetNext, 0), (std::vector<int>{2}));
  std::string key(64, ' '), data(RL, ' ');
  ASSERT_EQ(bt(GetFirst, 2, key, data), Status::Ok);
  EXPECT_EQ(getI16(data, 0), 2);
  EXPECT_EQ(bt(GetNext, 2, key, data), Status::EndOfFile);
}

TEST_P(Ops, TwoOpensOfOneFileHaveTheirOwnPositions) {
  fill({rec(1, "A"), rec(2, "B"), rec(3, "C")});
  ASSERT_EQ(open(2, path), Status::Ok);
  std::string k1(64, ' '), k2(64, ' '), d1(RL, ' '), d2(RL, ' ');
  ASSERT_EQ(bt(GetFirst, 1, k1, d1), Status::Ok);
  ASSERT_EQ(bt(GetLast, 2, k2, d2), Status::Ok);
  ASSERT_EQ(bt(GetNext, 1, k1, d1), Status::Ok);
  EXPECT_EQ(getI16(d1, 0), 2);
  ASSERT_EQ(bt(GetPrevious, 2, k2, d2), Status::Ok);
  EXPECT_EQ(getI16(d2, 0), 2);
  // The file is open here: Create does not replace it under the positions.
  EXPECT_EQ(create(path, fixtureDef()), Status::FileLocked);
  // File number 1 still stands on record 2, whatever number 2 read and despite the refused Create,
  // so its next record is 3.
  ASSERT_EQ(bt(GetNext, 1, k1, d1), Status::Ok);
  EXPECT_EQ(getI16(d1, 0), 3);
}

TEST_P(Ops, NullKeysStayOutOfTheirPath) {
  RecDef s = fixtureDef();
  s.keys[1].nullAll = true;
  s.keys[1].nullValue = ' ';
  std::string p = dir / "NULLS.DAT";
  ASSERT_EQ(create(p, s), Status::Ok);
  ASSERT_EQ(open(2, p), Status::Ok);
  // Record 2 has an empty name, stored as four blanks. Every byte of its key 1 is then the null
  // value, and the record is left off that path. The loop takes copies because the call needs
  // buffers it can write to.
  for (auto r : {rec(1, "A"), rec(2, ""), rec(3, "B")}) {
    std::string k(64, ' ');
    ASSERT_EQ(bt(Insert, 2, k, r), Status::Ok);
  }
  std::vector<int> ids;
  std::string k(64, ' '), d(RL, ' ');
  for (Status st = bt(GetFirst, 2, k, d, 1); st == Status::Ok; st = bt(GetNext, 2, k, d, 1))
    ids.push_back(getI16(d, 0));
  EXPECT_EQ(ids, (std::vector<int>{1, 3}));
  k = mki(2);
  EXPECT_EQ(bt(GetEqual, 2, k, d, 0), Status::Ok) << "the record is there on its other keys";
}

TEST_P(Ops, ManyOpenDirectoriesShareOneConnection) {
  // More directories than SQLite attaches at once: idle ones leave and come back.
  for (int f = 2; f <= 16; ++f) {
    std::filesystem::create_directory(dir / ("D" + std::to_string(f)));
    std::string p = dir / ("D" + std::to_string(f) + "/F");
    ASSERT_EQ(create(p, fixtureDef()), Status::Ok);
    ASSERT_EQ(open(f, p), Status::Ok);
    std::string key(64, ' '), data = rec(int16_t(f), "m");
    ASSERT_EQ(bt(Insert, f, key, data), Status::Ok);
  }
  // Going round again in the same order reaches directories that had to give up their place to
  // later ones. With the fixture's own there are sixteen in use.
  for (int f = 2; f <= 16; ++f) {
    std::string key(64, ' '), data(RL, ' ');
    ASSERT_EQ(bt(GetFirst, f, key, data), Status::Ok) << f;
    EXPECT_EQ(getI16(data, 0), f);
  }
  // A transaction holds every directory it uses: SQLite's ten are the limit, a server has none.
  if (GetParam() == Backend::Postgres) {
    ASSERT_EQ(bt(BeginTransaction), Status::Ok);
    for (int f = 2; f <= 16; ++f) {
      std::string key(64, ' '), data = rec(int16_t(100 + f), "t");
      ASSERT_EQ(bt(Insert, f, key, data), Status::Ok) << f;
    }
    ASSERT_EQ(bt(EndTransaction), Status::Ok);
    return;
  }
  // The plain Begin is refused at once with sixteen directories open. The concurrent one starts,
  // and meets the limit when the inserts have brought in too many.
  EXPECT_EQ(bt(BeginTransaction), Status::TransactionMaxFiles);
  ASSERT_EQ(bt(concurrently(BeginTransaction)), Status::Ok);
  // Files 2 to 11 take up the ten directories, so the insert into file 12 asks for an eleventh.
  // That refusal does not end the transaction: it still commits, and the same insert then works by
  // itself.
  for (int f = 2; f <= 11; ++f) {
    std::string key(64, ' '), data = rec(int16_t(100 + f), "t");
    ASSERT_EQ(bt(Insert, f, key, data), Status::Ok) << f;
  }
  std::string key(64, ' '), data = rec(112, "t");
  EXPECT_EQ(bt(Insert, 12, key, data), Status::TransactionMaxFiles);
  ASSERT_EQ(bt(EndTransaction), Status::Ok);
  EXPECT_EQ(bt(Insert, 12, key, data), Status::Ok);
}

// Fifteen files are more than the ten directories a SQLite transaction can hold, but they share
// one directory, so no insert meets the limit. The abort has to empty all of them.
TEST_P(Ops, ManyFilesOfOneDirectoryInOneTransaction) {
  for (int f = 2; f <= 16; ++f) {
    std::string p = dir / ("F" + std::to_string(f));
    ASSERT_EQ(create(p, fixtureDef()), Status::Ok);
    ASSERT_EQ(open(f, p), Status::Ok);
  }
  ASSERT_EQ(bt(BeginTransaction), Status::Ok);
  for (int f = 2; f <= 16; ++f) {
    std::string key(64, ' '), data = rec(int16_t(f), "t");
    ASSERT_EQ(bt(Insert, f, key, data), Status::Ok) << f;
  }
  ASSERT_EQ(bt(AbortTransaction), Status::Ok);
  for (int f = 2; f <= 16; ++f) EXPECT_EQ(bt(GetFirst, f), Status::EndOfFile) << f;
}

// Reads made while reads are held give what the same reads give without a hold, on every key
// path and in both directions, with this process's own writes among them: a seeded script of
// reads and writes run on two copies of one file, plain on the first and held on the second.
TEST_P(Ops, HeldReadsGiveWhatPlainReadsGive) {
  const std::string other = dir / "FIX2.DAT";
  ASSERT_EQ(create(other, fixtureDef()), Status::Ok);
  ASSERT_EQ(open(2, other), Status::Ok);
  const char* names[] = {"AA", "BB", "CC", "DD"};
  ASSERT_EQ(bt(BeginTransaction), Status::Ok);
  // Ids run from 0 to 897 in threes, names repeat every 4 records and numbers every 7, so keys 1
  // and 2 have long groups of duplicates. Both files get the same records in the same order, which
  // the order inside those groups depends on.
  for (int i = 0; i < 300; ++i)
    for (int f = 1; f <= 2; ++f) {
      std::string key(64, ' '), data = rec(int16_t(i * 3), names[i % 4], uint16_t(i % 7 * 1000));
      ASSERT_EQ(bt(Insert, f, key, data), Status::Ok);
    }
  ASSERT_EQ(bt(EndTransaction), Status::Ok);
  // One step of the script on file f: its status, record and key buffer (Stat's buffer with
  // the counts). Next and Previous go on along the key path of the file's last other read.
  int keyPath[3] = {0, 0, 0};  // by file
  auto step = [&](int f, unsigned r) {
    // One random number gives the whole step: the operation, then the id, then the key. For
    // example 16566 gives pick 6, id 0 and key 1, a Get Equal for "AA". Ids go up to 919, so some
    // searches miss and some run past the last seeded record.
    const int pick = int(r % 18), id = int(r / 18 % 920);
    const int keyno = int(r / 18 / 920 % 3);
    std::string key(64, ' '), data(RL, ' ');
    if (keyno == 0) key.replace(0, 2, mki(int16_t(id)));
    if (keyno == 1) key.replace(0, 4, std::string(names[id % 4]) + "  ");
    if (keyno == 2) key.replace(0, 2, mki(int16_t(id % 7 * 1000)));
    // Picks 0 to 5 continue from the position and 6 to 12 are searches that set a new one. The
    // order of the entries matters, since the tests on pick below divide the array at 6 and 13.
    const Op reads[] = {GetNext, GetNext, GetNext, GetNext, GetPrevious, GetPrevious, GetEqual,
                        GetGreater, GetGreaterOrEqual, GetLess, GetLessOrEqual, GetFirst, GetLast};
    Status st;
    if (pick < 6) {
      st = bt(reads[pick], f, key, data, keyPath[f]);
    } else if (pick < 13) {
      keyPath[f] = keyno;
      st = bt(reads[pick], f, key, data, keyno);
    } else if (pick == 13) {
      // New ids lie between 1000 and 5999, clear of the seeded ones. They can repeat, and the
      // DuplicateKey that follows is compared like any other result.
      st = bt(Insert, f, key, data = rec(int16_t(1000 + r % 5000), names[r % 4], uint16_t(r)),
              keyPath[f]);
    } else if (pick == 14) {
      st = bt(Delete, f, key, data);
    } else if (pick == 16) {
      // Closed and opened again: no position; the counts after.
      st = bt(Close, f);
      if (st == Status::Ok) st = open(f, f == 1 ? path : other);
      if (st == Status::Ok) st = bt(Stat, f, key, data = std::string(128, ' '));
    } else if (pick == 17) {
      st = bt(Stat, f, key, data = std::string(128, ' '));
    } else {
      // The update finds its record by id, so the file's path becomes key 0 for the steps after
      // it. When the id is not in the file, the status of the failed read stands as the result.
      keyPath[f] = 0;
      key.replace(0, 2, mki(int16_t(id)));
      st = bt(GetEqual, f, key, data, 0);
      if (st == Status::Ok)
        st = bt(Update, f, key, data = rec(int16_t(id), names[r % 4], uint16_t(r)), 0);
    }
    return std::to_string(statusNumber(st)) + " " + data + " " + key;
  };
  unsigned seed = 12345;
  std::vector<unsigned> script;
  // Unsigned arithmetic wraps around by definition, so the fixed seed gives the same 1500 steps on
  // each run and a failing step number can be reproduced.
  for (int i = 0; i < 1500; ++i) script.push_back(seed = seed * 1103515245 + 12345);
  std::vector<std::string> plain, held;
  for (unsigned r : script) plain.push_back(step(1, r));
  {
    // The inner block ends the hold before the results are compared. The refresh comes after steps
    // 499, 999 and 1499, so reads stay held over 500 steps with writes among them.
    HeldReads hold;
    for (size_t i = 0; i < script.size(); ++i) {
      held.push_back(step(2, script[i]));
      if (i % 500 == 499) hold.refresh();
    }
  }
  ASSERT_EQ(plain.size(), held.size());
  // Stops at the first difference, because later steps start from the position and records that
  // step left.
  for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(held[i], plain[i]) << "step " << i;
}

INSTANTIATE_TEST_SUITE_P(Backends, Ops, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

// Files that are not record files, or are damaged, give a status and never crash.
TEST(Damaged, ForeignAndBrokenFiles) {
  useStation("damaged");
  ScratchDir dir;
  {
    // The length is given because the literal has a zero byte inside, where a plain C string would
    // end.
    std::ofstream(dir / "RANDOM", std::ios::binary)
        << std::string("\x13\x37garbage\xff\x00xx", 13) << std::string(5000, 'Q');
    std::ofstream(dir / "EMPTY");
    std::filesystem::create_directory(dir / "ADIR");
    sqlite3* db;
    for (const char* name : {"FOREIGN", "FOREIGND/records.db"}) {
      // Has to come before the open, as SQLite does not create directories. On the second pass the
      // directory is already there, which is no error.
      std::filesystem::create_directory(dir / "FOREIGND");
      sqlite3_open((dir / name).c_str(), &db);
      sqlite3_exec(db, "CREATE TABLE t(a); INSERT INTO t VALUES(1)", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
    // A foreign one with tables of our names and odd contents.
    sqlite3_open((dir / "LOOKALIKE").c_str(), &db);
    sqlite3_exec(
        db,
        "CREATE TABLE meta(k, v); INSERT INTO meta VALUES(NULL, NULL), ('magic', 'orvane-recman');"
        "CREATE TABLE keyseg(keyno, segno, pos, len, flags, type, nullval, acs);"
        "INSERT INTO keyseg VALUES(300, 0, -5, 99999, 'x', NULL, 0, 0)",
        nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // A directory of ours, filled and then cut short.
    std::filesystem::create_directory(dir / "CUTD");
    // The records of a directory lie in its records.db, so each file to be damaged gets a
    // directory of its own and the damage stays out of the other cases.
    ASSERT_EQ(create(dir / "CUTD/CUT", fixtureDef()), Status::Ok);
    ASSERT_EQ(open(1, dir / "CUTD/CUT"), Status::Ok);
    ASSERT_EQ(bt(BeginTransaction), Status::Ok);
    for (int i = 0; i < 400; ++i) {
      std::string key(64, ' '), data = rec(int16_t(i), "cut", uint16_t(i));
      ASSERT_EQ(bt(Insert, 1, key, data), Status::Ok);
    }
    ASSERT_EQ(bt(EndTransaction), Status::Ok);
    // Stop closes the file before its database is cut from outside; the same goes for the one
    // overwritten below.
    ASSERT_EQ(bt(Stop), Status::Ok);
    std::filesystem::resize_file(dir / "CUTD/records.db", 3 * 4096);
    // One with some pages of its records overwritten.
    std::filesystem::create_directory(dir / "SMASHD");
    ASSERT_EQ(create(dir / "SMASHD/SMASHED", fixtureDef()), Status::Ok);
    ASSERT_EQ(open(1, dir / "SMASHD/SMASHED"), Status::Ok);
    ASSERT_EQ(bt(BeginTransaction), Status::Ok);
    for (int i = 0; i < 400; ++i) {
      std::string key(64, ' '), data = rec(int16_t(i), "smsh", uint16_t(i));
      ASSERT_EQ(bt(Insert, 1, key, data), Status::Ok);
    }
    ASSERT_EQ(bt(EndTransaction), Status::Ok);
    ASSERT_EQ(bt(Stop), Status::Ok);
    std::fstream f(dir / "SMASHD/records.db", std::ios::in | std::ios::out | std::ios::binary);
    // Overwrites four blocks of 4096 bytes, numbers 8, 11, 14 and 17, and leaves those between
    // them as they were. The stream closes with the enclosing block, so the bytes are written out
    // before the file is opened below.
    for (int page = 8; page < 18; page += 3) {
      f.seekp(page * 4096);
      f << std::string(4096, '\xA5');
    }
  }
  // The two damaged files may open or fail, depending on whether the open already touches a bad
  // part. For the others one exact status is required.
  struct Case {
    const char* name;
    std::vector<Status> statuses;
  } cases[] = {
      {"RANDOM", {Status::NotRecordFile}},
      {"EMPTY", {Status::NotRecordFile}},
      {"FOREIGN", {Status::NotRecordFile}},
      {"LOOKALIKE", {Status::NotRecordFile}},
      {"ADIR", {Status::FileNotFound}},
      {"FOREIGND/X", {Status::NotRecordFile}},
      {"CUTD/CUT", {Status::Ok, Status::IoError}},
      {"SMASHD/SMASHED", {Status::Ok, Status::IoError}},
  };
  for (const Case& c : cases) {
    Status st = open(1, dir / c.name);
    EXPECT_TRUE(std::find(c.statuses.begin(), c.statuses.end(), st) != c.statuses.end())
        << c.name << " gave " << st;
    if (st != Status::Ok) continue;
    // Opened: reading every record must end in a status, and writing must not crash.
    std::string key(64, ' '), data(RL, ' ');
    int steps = 0;
    // The file had 400 records, so the limit of 1000 steps ends a walk that damage has sent in
    // circles; the status would then still be Ok and the check below would fail.
    st = bt(GetFirst, 1, key, data, 2);
    while (st == Status::Ok && ++steps < 1000) st = bt(GetNext, 1, key, data, 2);
    EXPECT_TRUE(st == Status::IoError || st == Status::EndOfFile) << c.name << " gave " << st;
    // Id 1000 was not among the ids 0 to 399, so DuplicateKey is not an accepted answer here.
    data = rec(1000, "new");
    st = bt(Insert, 1, key, data);
    EXPECT_TRUE(st == Status::Ok || st == Status::IoError) << c.name << " gave " << st;
    (void)bt(Close, 1);
  }
}

// A statement watcher sees a transaction's statements in order, each with its values bound and
// ended once; unset, it sees nothing more.
TEST(StatementWatch, SeesATransactionsStatementsWithTheirValues) {
  // running goes up at each start and down at each end, so it returns to 0 when there have been as
  // many ends as starts.
  struct Seen : StatementWatcher {
    std::vector<std::string> sql, expanded;
    long running = 0, rows = 0;
    void began(const void*, const char* s, const char* e) override {
      sql.push_back(s), expanded.push_back(e), ++running;
    }
    void row(const void*) override { ++rows; }
    void ended(const void*, bool) override { --running; }
  } seen;
  ScratchDir dir;
  useStation("watch");
  const std::string path = dir / "FIX.DAT";
  ASSERT_EQ(create(path, fixtureDef()), Status::Ok);
  ASSERT_EQ(open(1, path), Status::Ok);
  const std::string r = rec(7, "ANNA", 3);
  std::string key(64, ' '), data = r;
  // Set after the create and open, so that the first statement seen is the transaction's BEGIN and
  // not one of theirs.
  watchStatements(&seen);
  ASSERT_EQ(bt(BeginTransaction, 1), Status::Ok);
  ASSERT_EQ(bt(Insert, 1, key, data), Status::Ok);
  ASSERT_EQ(bt(EndTransaction, 1), Status::Ok);
  watchStatements(nullptr);
  // Runs with the watcher unset; the last loop looks for this record's bytes among the statements
  // seen and must not find them.
  key.assign(64, ' '), data = rec(8, "BERT");
  ASSERT_EQ(bt(Insert, 1, key, data), Status::Ok);

  ASSERT_FALSE(seen.sql.empty());
  EXPECT_EQ(seen.sql.front().rfind("BEGIN", 0), 0u) << seen.sql.front();
  EXPECT_EQ(seen.sql.back(), "COMMIT");
  EXPECT_EQ(seen.running, 0);
  // The record goes in as a bound value: the text has a parameter, its expansion the bytes.
  const std::string bytes = "x'" + hex(r) + "'";
  // Lets the hex digits match in either case. The cast is needed because tolower is undefined for
  // negative char values.
  auto lower = [](std::string t) {
    for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  // Counts the INSERT statements whose expanded text holds the whole record, and checks that their
  // unexpanded text does not. Exactly one is expected, so inserts that do not carry the record are
  // left out of the count.
  size_t inserts = 0;
  for (size_t i = 0; i < seen.sql.size(); ++i)
    if (seen.sql[i].rfind("INSERT", 0) == 0 &&
        lower(seen.expanded[i]).find(lower(bytes)) != std::string::npos) {
      ++inserts;
      EXPECT_EQ(seen.sql[i].find(hex(r)), std::string::npos);
    }
  EXPECT_EQ(inserts, 1u);
  for (const std::string& e : seen.expanded)
    EXPECT_EQ(lower(e).find(lower(hex(rec(8, "BERT")))), std::string::npos);
}

}  // namespace
}  // namespace orv
