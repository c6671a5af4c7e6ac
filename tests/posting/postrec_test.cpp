/*
 * Checks fixed-width posting records and the serialised PostBlock at the level of single bytes.
 * Records are built from typed values and compared at literal offsets, and several are also read
 * back, so a builder and a reader that shifted together would still fail. The last test turns file
 * names into directories through a drive table that a callback serves one character at a time.
 */
#include "postdata/postrec.h"

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "postdata/postblock.h"

namespace orv {
namespace {

// Item, location and job are shorter than their fields, so the record has to show its padding; the
// quantity already fills its ten columns, right-justified.
IvjcTxn sample() {
  return {"WIDGET-100", "STEEL WIDGET", "MAIN",    "       2.5", "052391", "10045PH1C07",
          "M",          "14000000",     "50001000"};
}

TEST(Records, PendingTransactionRoundTrip) {
  std::string r = ivjcRecord(sample());
  ASSERT_EQ(r.size(), kIvjcLen);
  EXPECT_EQ(r.substr(0, 19), "WIDGET-100        S");
  EXPECT_EQ(r.substr(48, 5), "MAIN ");
  EXPECT_EQ(r.substr(53, 16), "       2.5052391");
  EXPECT_EQ(r.substr(89, 17), "M1400000050001000");
  IvjcTxn t = readIvjc(r);
  // Reading keeps the padding: the ten characters given come back as the full 18-column field.
  EXPECT_EQ(t.item, "WIDGET-100        ");
  EXPECT_EQ(t.job, "10045PH1C07         ");
  EXPECT_EQ(t.dbacct, "50001000");
}

TEST(Records, JobCostAndDistributionByteForByte) {
  IvjcTxn t = readIvjc(ivjcRecord(sample()));
  std::string r = jcTrnRecord(t, 2.5, 11.25);
  std::string expect = "10045PH1C07         052391M  STEEL WIDGET                  IVTRNS      " +
                       std::string(16, '\0') + "7" + std::string(22, ' ');
  // The doubles overwrite the 16 NUL bytes, which start at 20 + 6 + 1 + 2 + 30 + 12 = 71.
  putF64(expect, 71, 2.5), putF64(expect, 79, 11.25);
  EXPECT_EQ(r, expect);

  std::string d = distRecord(t.cracct, t.date, "10045 PH1 C07", -11.25);
  std::string de = "14000000052391" + std::string("10045 PH1 C07") + std::string(17, ' ') +
                   std::string(8, '\0') + std::string(8, ' ');
  putF64(de, 44, -11.25);
  EXPECT_EQ(d, de);
}

TEST(Records, HistoryLayerAndSegments) {
  std::string h = histRecord("WIDGET-100        ", "MAIN ", "052391", 5, 2.25);
  ASSERT_EQ(h.size(), kHistLen);
  EXPECT_EQ(h.substr(0, 35), "WIDGET-100        MAIN 052391SJCTRN");
  EXPECT_DOUBLE_EQ(getF64(h, 35), 5);
  EXPECT_DOUBLE_EQ(getF64(h, 43), 2.25);
  EXPECT_DOUBLE_EQ(getF64(h, 51), 2.25);

  std::string l = layerRecord("WIDGET-100        MAIN ", {"900101", 7, 3.5});
  Layer back = readLayer(l);
  EXPECT_EQ(l.substr(0, 29), "WIDGET-100        MAIN 900101");
  EXPECT_EQ(back.qty, 7);
  EXPECT_EQ(back.cost, 3.5);

  JobSegments s;
  // Segments count from 1 and lie 32 bytes apart, so the widths of the first two are at 2 and 34.
  // A width left unset reads back as 0.
  s.width[1] = 5, s.width[2] = 3, s.width[3] = 3;
  s.name[1] = "JOB", s.name[2] = "PHASE", s.name[3] = "COST";
  std::string r2 = r2Record(s);
  EXPECT_EQ(getI16(r2, 2), 5);
  EXPECT_EQ(r2.substr(4, 10), "JOB       ");
  EXPECT_EQ(getI16(r2, 34), 3);
  EXPECT_EQ(r2.substr(36, 10), "PHASE     ");
  JobSegments back2 = readR2(r2);
  EXPECT_EQ(back2.width[3], 3);
  EXPECT_EQ(back2.name[3], "COST      ");
  EXPECT_EQ(back2.width[5], 0);

  std::string jc(40, ' ');
  jc[19] = 'I';
  EXPECT_EQ(controlRefOption(jc), 'I');
}

TEST(PostBlock, SerialiserRoundTripAndRefusals) {
  PostBlock b;
  b.CFGSEG = 1.5f, b.NORMBG = 1, b.LOCKTRIES = 3, b.LOCKDELAY = 500, b.MODLIST = "JC,IV,";
  b.STATMSG[84] = "RECORD LOCKED", b.SLOTNAME[17] = "IVJC", b.SLOTMODE[2] = 1;
  // The explicit length keeps the leading NUL, which would otherwise end the string at once.
  b.SLOTREC[2] = std::string("\0\x01 x", 4), b.PRTDEF[2][1] = "LPT1:", b.PRTCODE[1][5] = "\x1b@";
  b.PRTLEN[1] = 66, b.SLOTLEN[40] = 158, b.COSTMETH = "F";
  std::string img = serialise(b);
  auto back = deserialisePostBlock(img);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, b);
  EXPECT_FALSE(deserialisePostBlock(img.substr(0, img.size() - 1)));
  EXPECT_FALSE(deserialisePostBlock(img + "x"));
  EXPECT_FALSE(deserialisePostBlock("VXEDIT" + img.substr(6)));
  // A length field reaching far past the end of the image must be refused, not followed.
  std::string bad = img;
  putI32(bad, 8 + 4 + 2, 0x7fffffff);  // the length of PAGEPRE
  EXPECT_FALSE(deserialisePostBlock(bad));
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST(PostBlock, SlotDirectoryFromTheModuleDriveTable) {
  PostBlock b;
  b.MODLIST = "JC,IV,AR,", b.ROOTDIR = "\\ACCT";
  b.SUBDIR = {"\\CO1", "\\WORK", "\\JCX"};
  b.DRVBASE = 1, b.DRVOFS = 2;
  // The table starts at DRVBASE + DRVOFS = 3 with two letters per module in MODLIST order. IV is
  // second, so its data letter is at 3 + 2 = 5, G; the work letter of AR is at 3 + 4 + 1 = 8, J.
  // An unlisted module gets the first letter, D, and so does the lone "I", although that letter
  // occurs inside "IV".
  std::string area = "...DFGHIJ";  // from offset 3: JC data/work, IV data/work, AR data/work
  CfgPeek peek = [&](long off) { return off < long(area.size()) ? area[off] : 0; };
  struct Case {
    const char* name;
    const char* dir;
  } cases[] = {{"IVJC", "G:\\ACCT\\CO1"},        {"JCONE", "D:\\ACCT\\CO1"},
               {"ARDATA.TMP", "J:\\ACCT\\WORK"}, {"JCWORK.TMP", "F:\\ACCT\\JCX"},
               {"XXFILE", "D:\\ACCT\\CO1"},      {"I", "D:\\ACCT\\CO1"}};
  for (auto c : cases) EXPECT_EQ(slotDir(b, c.name, peek), c.dir) << c.name;
}

}  // namespace
}  // namespace orv
