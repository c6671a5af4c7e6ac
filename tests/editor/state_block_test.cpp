/*
 * Turns a VxState into a byte image with saveState and back with loadState, and pins the layout: a
 * fixed part with 16-bit integers and 32-bit string lengths at set offsets, then the texts one
 * after another. loadState returns an empty optional for an image whose size and lengths disagree,
 * while saveState throws for a number that does not fit. The last two tests cover the element
 * record, a 20-byte head followed by name, format and tag, whose reader cuts bad lengths instead
 * of refusing them.
 */
#include "editor-shared/state_block.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/bytes.h"
#include "forms/element.h"

namespace orv {
namespace {

TEST(StateBlock, ZeroedBlockIsTheFixedPartOfZeros) {
  std::string img = saveState(VxState{});
  // Empty strings take a zero length and no text, and an unused history adds nothing, so the image
  // is the fixed part alone.
  ASSERT_EQ(img.size(), static_cast<size_t>(kStateFixedSize));
  EXPECT_EQ(img.find_first_not_of('\0'), std::string::npos);
  auto back = loadState(img);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->CURWIN, 0);
}

// Integers sit at the offsets the four programs share; two-dimensional arrays run with the
// first index fastest.
TEST(StateBlock, IntegerMembersAtTheirOffsets) {
  VxState s;
  // For WPOS(i, j) the offset is 1132 + 2 * ((i - 1) + 3 * (j - 1)); WPOS(3, 2) gives 1132 + 2 * 5
  // = 1142.
  struct Case {
    int* member;
    int offset;
  } cases[] = {
      {&s.BT.BTRECLEN[1], 240}, {&s.BT.BTKEYNO[30], 418}, {&s.FORMID, 420},
      {&s.PAGE, 426},           {&s.ELEMCNT[1], 1052},    {&s.ELEMCNT[3], 1056},
      {&s.ACTIVE, 1058},        {&s.RESWIN, 1092},        {&s.HIDEDATA, 1098},
      {&s.HDRLINES, 1100},      {&s.ITEMLINES, 1106},     {&s.WINROW[1], 1108},
      {&s.WINLEN[3], 1124},     {&s.LEFTCOL, 1126},       {&s.VIEWW, 1130},
      {&s.WPOS(1, 1), 1132},    {&s.WPOS(2, 1), 1134},    {&s.WPOS(1, 2), 1138},
      {&s.WPOS(3, 2), 1142},    {&s.HPOS[2], 1146},       {&s.WSTATE[1], 1148},
      {&s.CURWIN, 1978},        {&s.FUNC, 1982},          {&s.CFCOUNT[1], 2144},
      {&s.WGNFLD[2], 6150},     {&s.WGNFILE[1], 6232},    {&s.FORMCNT[2], 6398},
      {&s.WPRINT[3], 6404},     {&s.DIRTY, 6426},         {&s.CANTOTAL, 6428},
      {&s.INSMODE, 6430},
  };
  // The members get different values, so two exchanged offsets would show; the second loop counts
  // in the same order.
  int v = 100;
  for (auto& c : cases) *c.member = v++;
  std::string img = saveState(s);
  v = 100;
  for (auto& c : cases) EXPECT_EQ(getI16(img, c.offset), v++) << "offset " << c.offset;
}

// The members are the program's int and the image holds 16 bits of each: the limits go and
// come back whole; a member no 16-bit field can hold refuses the image rather than be cut.
TEST(StateBlock, MembersOutsideSixteenBitsRefuseTheImage) {
  VxState s;
  s.WPOS(3, 2) = -32768, s.FORMID = 32767;
  auto back = loadState(saveState(s));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->WPOS(3, 2), -32768);
  EXPECT_EQ(back->FORMID, 32767);
  for (int v : {70000, -40000}) {
    VxState t;
    t.INSMODE = v;
    EXPECT_THROW(saveState(t), std::out_of_range) << v;
  }
}

TEST(StateBlock, StringSlotsHoldLengthsAndTextsFollowInOrder) {
  VxState s;
  s.FORMNAME = "Untitled";
  s.ELEM(2, 1) = "abc";
  s.TEXT(1, 2) = std::string(140, ' ');
  s.PICKLIST[1] = "P";
  s.TAGLIST[128] = "last tag";
  std::string img = saveState(s);
  EXPECT_EQ(getI32(img, 422), 8);
  EXPECT_EQ(getI32(img, 456), 3);     // ELEM(2, 1)
  EXPECT_EQ(getI32(img, 1178), 140);  // TEXT(1, 2)
  EXPECT_EQ(getI32(img, 6432), 1);
  EXPECT_EQ(getI32(img, 7940), 8);
  // Nothing separates the texts; a reader splits the 8 + 3 + 140 + 1 + 8 = 160 bytes by the
  // lengths alone.
  EXPECT_EQ(img.substr(kStateFixedSize), "Untitledabc" + std::string(140, ' ') + "Plast tag");
}

TEST(StateBlock, RoundTripKeepsEveryMember) {
  VxState s;
  s.BT.BTDATA[1] = std::string(52, 'x');
  s.BT.BTISOPEN[16] = -1;
  s.FORMID = 7;
  s.FORMNAME = "Invoice";
  s.PAGE = 2;
  s.MODCODE = "AR";
  Elem date;
  date.line = 2, date.col = 9, date.printLen = 6, date.name = "@Date";
  s.ELEM(3, 50) = elemRecord(date);
  s.ELEMCNT[3] = 50;
  s.SCRBUF = std::string(4000, '\xb1');
  for (int w = 1; w <= kWindows; ++w)
    for (int i = 2; i <= 67; ++i) s.TEXT(w, i) = std::string(140, static_cast<char>('a' + w));
  s.RULER[1] = std::string(140, '\xc2');
  s.WGFLD(2, 250) = "LAST";
  // The length 4 is given because the literal holds zero bytes.
  s.WGDESC(1, 1) = std::string("\x01\x00\x02\x00", 4) + "..........";
  s.CF(4, 10) = "def";
  s.FORMULA(3, 1) = "f";
  s.WTAG[2] = "Body Text";
  s.PRTOPT = "\x02";
  s.DIRTY = -1;
  s.TAGLIST[1] = "Body Text";
  auto back = loadState(saveState(s));
  ASSERT_TRUE(back);
  EXPECT_EQ(saveState(*back), saveState(s));
  EXPECT_EQ(back->TEXT(3, 67), s.TEXT(3, 67));
  EXPECT_EQ(back->BT.BTISOPEN[16], -1);
}

TEST(StateBlock, DamagedImagesAreRefused) {
  VxState s;
  s.FORMNAME = "Invoice";
  std::string good = saveState(s);
  // 7000 is still inside the fixed part, which has a length slot at 7940.
  std::string shortImg = good.substr(0, 7000);
  std::string longLen = good;
  // FORMNAME claims 1000 bytes where 7 follow.
  putI32(longLen, 422, 1000);
  std::string negLen = good;
  putI32(negLen, 422, -5);
  std::string trailing = good + "zz";
  for (const std::string* img : {&shortImg, &longLen, &negLen, &trailing})
    EXPECT_FALSE(loadState(*img));
  EXPECT_TRUE(loadState(good));
}

// Whatever arrives on the descriptor, reading it neither crashes nor reads out of bounds; an
// image it accepts is one that writes back to the same bytes (but for the reserved end).
TEST(StateBlock, RandomDamageIsRefusedOrReadWhole) {
  VxState s;
  s.FORMNAME = "Invoice";
  for (int i = 2; i <= 67; ++i) s.TEXT(1, i) = std::string(140, 'x');
  s.TAGLIST[1] = "Body Text";
  const std::string good = saveState(s);
  uint32_t seed = 12345;
  // The shift drops the low bits, which repeat soon in such a generator, and leaves numbers below
  // 2^24. The fixed seed makes each run the same.
  auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  int accepted = 0, refused = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string img = good;
    switch (next() % 3) {
      case 0:
        img.resize(next() % good.size());
        break;
      case 1:
        img[next() % kStateFixedSize] = static_cast<char>(next());
        break;
      case 2:
        // Steps of 4 do not line up with every member: offset 420 overwrites FORMID and the first
        // two bytes of FORMNAME's length at 422.
        putI32(img, 4 * (next() % (kStateFixedSize / 4)), static_cast<int32_t>(next()));
        break;
    }
    if (auto back = loadState(img)) {
      std::string again = saveState(*back);
      // Drops the reserved last 12 bytes of the fixed part, which a load and save need not give
      // back; the texts behind them stay in the comparison.
      auto members = [](std::string i) { return i.erase(kStateFixedSize - 12, 12); };
      EXPECT_TRUE(members(again) == members(img)) << "round " << round;
      ++accepted;
    } else {
      ++refused;
    }
  }
  EXPECT_GT(accepted, 50);  // both ways were taken
  EXPECT_GT(refused, 50);
}

TEST(ElementRecord, LayoutAndRoundTrip) {
  Elem e{3, 135, 10, 12, "CV", 4, "CUSTNAME", "!", "Heading"};
  std::string rec = elemRecord(e);
  ASSERT_EQ(rec.size(), 20u + 8 + 1 + 7);
  EXPECT_EQ(getI16(rec, 2), 135);
  EXPECT_EQ(rec.substr(10, 2), "CV");
  EXPECT_EQ(getI16(rec, 16), 0);
  EXPECT_EQ(rec.substr(20), "CUSTNAME!Heading");
  EXPECT_EQ(parseElem(rec), e);
  EXPECT_TRUE(elemCombined(rec));
  Elem date;
  date.name = "@Date";
  EXPECT_EQ(elemRecord(date).size(), 25u);  // empty format and tag: 20 + N
  setElemPos(rec, 5, 1);
  EXPECT_EQ(elemLine(rec), 5);
  EXPECT_EQ(elemCol(rec), 1);
}

TEST(ElementRecord, LengthsPastTheEndAreCut) {
  Elem named;
  named.name = "NAME", named.format = "##";
  std::string rec = elemRecord(named);
  putI16(rec, 4, 30000);  // name length past the end
  Elem e = parseElem(rec);
  // The name takes the 6 bytes there are, NAME and ##, and leaves none for the format.
  EXPECT_EQ(e.name, "NAME##");
  EXPECT_EQ(e.format, "");
  putI16(rec, 4, -3);
  EXPECT_EQ(parseElem(rec).name, "");
  EXPECT_EQ(parseElem("ab").name, "");  // a record shorter than its head
}

}  // namespace
}  // namespace orv
