/*
 * Checks the parsing of key definitions and the conversion between JSON and fixed-length records
 * in this process, then runs the recutil program itself on real record files. The fixture creates
 * one file of 40-byte records whose keys match kLayout. The tests send lines through load, which
 * writes them to a temporary file for the program, and compare what dump prints with the text they
 * expect. Since dump prints in key order and in one fixed spelling, an input already in that form
 * can be compared whole. The fixture's tests run once on each backend.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/recman/rectest.h"
#include "tests/runtime/toolrun.h"
#include "records/reclayout.h"

namespace orv {
namespace {

using namespace orv::testing;

// Reading and writing cancel out only for text in the form the writer itself uses, such as flags
// in the order dup, mod, desc, so a new case has to be spelt that way.
TEST(KeyDef, ReadAndWrittenBack) {
  const char* cases[] = {"0:2:int", "2:20:string,dup", "0:18:string+18:5:string", "4:4:uint,mod",
                         "0:4:int+4:10:string,dup,mod,desc"};
  for (const char* c : cases) EXPECT_EQ(keyDefText(parseKeyDef(c)), c) << c;
  // The flag stands after the last segment but counts for the whole key, so the first segment is
  // expected to be descending too.
  RecKey k = parseKeyDef("0:2:int+2:8:string,desc");
  ASSERT_EQ(k.segs.size(), 2u);
  EXPECT_EQ(k.segs[0].type, SegType::Integer);
  EXPECT_EQ(k.segs[1].offset, 2);
  EXPECT_TRUE(k.segs[0].desc && k.segs[1].desc);
}

// Each text breaks one rule: nothing at all, a missing type, a part too many, an offset that is no
// number, size 0, an integer of 3 bytes, an unknown type, an unknown flag, a negative offset.
TEST(KeyDef, Refused) {
  for (const char* c : {"", "0:2", "0:2:int:x", "a:2:int", "0:0:string", "0:3:int", "0:2:float",
                        "0:2:int,unique", "-1:2:string"})
    EXPECT_THROW(parseKeyDef(c), RecError) << c;
}

// The fields follow one another without gaps, and the last ends at 28 + 12 = 40, the record
// length. The two keys are the ones the fixture passes to create; change them together.
const char* kLayout =
    R"({"record": "t", "file": "T", "length": 40, "keys": ["0:6:string", "6:2:int,dup"],
  "fields": [{"name": "code", "offset": 0, "size": 6, "type": "text"},
             {"name": "n", "offset": 6, "size": 2, "type": "int16"},
             {"name": "big", "offset": 8, "size": 4, "type": "int32"},
             {"name": "b", "offset": 12, "size": 1, "type": "uint8"},
             {"name": "f", "offset": 13, "size": 4, "type": "float32"},
             {"name": "d", "offset": 17, "size": 8, "type": "float64"},
             {"name": "raw", "offset": 25, "size": 3, "type": "bytes"},
             {"name": "name", "offset": 28, "size": 12, "type": "text"}]})";

TEST(Layout, RecordImagesBothWays) {
  Layout l = parseLayout(kLayout);
  // The numbers 1.5 and -0.125 are exact in binary, so they come back from 4 and 8 bytes as the
  // same values and the comparison below needs no tolerance.
  Json j = Json::parse(
      R"({"code":"AB","n":-2,"big":70000,"b":200,"f":1.5,"d":-0.125,"raw":"00ff41","name":"Größe"})");
  std::string rec = recordFromJson(&l, j, 40);
  ASSERT_EQ(rec.size(), 40u);
  EXPECT_EQ(rec.substr(0, 6), "AB    ");
  // -2 is FFFE in 16 bits and is stored low byte first. The length is given to the string so that
  // bytes are compared as they are.
  EXPECT_EQ(rec.substr(6, 2), std::string("\xfe\xff", 2));
  // Without the explicit length the string would end at its first byte, which is zero.
  EXPECT_EQ(rec.substr(25, 3), std::string("\x00\xff\x41", 3));
  // The literal is split because a hex escape takes in every hex digit after it: written in one
  // piece, the final e would become part of the escape. Five characters take five bytes here,
  // though the JSON text needs seven in UTF-8.
  EXPECT_EQ(rec.substr(28, 5),
            "Gr\x94\xe1"
            "e");  // CP437 bytes in the record
  // The blanks that fill up a text field are dropped on the way back: the six bytes of code give
  // "AB" again.
  EXPECT_EQ(recordToJson(&l, rec), j);
  // Fields not given: blank text, zero numbers.
  std::string partial = recordFromJson(&l, Json::parse(R"({"code":"X"})"), 40);
  EXPECT_EQ(recordToJson(&l, partial)["n"], 0);
  EXPECT_EQ(partial.substr(28), std::string(12, ' '));
  // Without a layout: the whole image as hex.
  EXPECT_EQ(recordFromJson(nullptr, recordToJson(nullptr, rec), 40), rec);
}

// The whole message is compared, not a part, so a change of wording in the conversion has to be
// made here too.
TEST(Layout, BadRecordsNameTheField) {
  Layout l = parseLayout(kLayout);
  struct Case {
    const char* json;
    // The numbers lie just or far outside their type: 256 is one above the largest uint8, 40000 is
    // above 32767, and 18446744073709551615 fits only an unsigned 64-bit integer and must still be
    // quoted with all its digits.
    const char* message;
  } cases[] = {
      {R"({"code":"TOOLONG"})", "field code: longer than 6 bytes"},
      {R"({"n":40000})", "field n: 40000 is out of range"},
      {R"({"big":18446744073709551615})", "field big: 18446744073709551615 is out of range"},
      {R"({"n":"7"})", "field n: an integer is expected"},
      {R"({"b":256})", "field b: 256 is out of range"},
      {R"({"d":"x"})", "field d: a number is expected"},
      {R"({"raw":"0g"})", "field raw: bad hex digits"},
      {R"({"other":1})", "unknown field \"other\""},
      {R"({"name":"caf\u00e9 \u20ac"})",
       "field name: a character that code page 437 does not have"},
      {R"([1])", "a JSON object is expected"},
  };
  for (const Case& c : cases) {
    try {
      recordFromJson(&l, Json::parse(c.json), 40);
      // Reached only when the bad record was accepted without an exception.
      ADD_FAILURE() << c.json;
    } catch (const RecError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.json;
    }
  }
  // Two bytes of hex cannot make a record of 40; without a layout the image has to be complete.
  EXPECT_THROW(recordFromJson(nullptr, Json::parse(R"({"hex":"4142"})"), 40), RecError);
  // The field starts at 2 and has 4 bytes, so it would end at 6 in a record of 4.
  EXPECT_THROW(
      parseLayout(R"({"length": 4, "fields": [{"name":"x","offset":2,"size":4,"type":"text"}]})"),
      RecError);
  // The field fits the record, but an int16 has 2 bytes and the size says 4.
  EXPECT_THROW(
      parseLayout(R"({"length": 4, "fields": [{"name":"x","offset":0,"size":4,"type":"int16"}]})"),
      RecError);
}

// recutil on record files in SQLite, and on a PostgreSQL server named by the installation
// file of ORV_CONFIG.
class Recutil : public ::testing::TestWithParam<rectest::Backend> {
 protected:
  void SetUp() override {
    ORV_NEED_BACKEND(GetParam());
    if (GetParam() == rectest::Backend::Postgres) {
      // Single quotes make literal strings in TOML, so the backslash of the root needs escaping
      // for C++ only. Drive C is mapped to the test's own directory, where the record files lie.
      writeText(dir_ / "orvane.toml",
                "[install]\nroot = 'C:\\ORV'\ncompany = 'CO'\n"
                "station = 'ST'\nworkdir = 'W'\n[drives]\nC = '" +
                    dir_.path() + "'\n[recman]\nbackend = 'postgresql'\nurl = '" +
                    rectest::testServer() + "'\n");
      config_ = "ORV_CONFIG=" + quote((dir_ / "orvane.toml").string()) + " ";
    }
    file_ = (dir_ / "T").string();
    writeText(dir_ / "t.json", kLayout);
    // A failure here ends SetUp, and the test body is then not run.
    ASSERT_EQ(recutil("create " + quote(file_) + " --reclen 40 --key 0:6:string --key 6:2:int,dup")
                  .status,
              0);
  }
  // In a subshell, so that args may redirect standard output and the message is still read.
  Output recutil(const std::string& args) {
    // config_ is empty or ends in a blank, so the assignment stands directly before the program
    // and holds for that one command.
    return run("(" + config_ + quote(bin("recutil")) + " " + args + ")");
  }
  std::string layout() { return " --layout " + quote((dir_ / "t.json").string()); }
  // Each call overwrites in.jsonl and passes the layout, so lines of hex images cannot go through
  // this helper.
  Output load(const std::string& lines, const std::string& flags = "") {
    writeText(dir_ / "in.jsonl", lines);
    return recutil("load " + quote(file_) + " " + quote((dir_ / "in.jsonl").string()) + layout() +
                   flags);
  }
  // The exit status is not looked at: a dump that fails shows up as text that differs from what
  // the test expects.
  std::string dump(const std::string& flags = "") {
    return recutil("dump " + quote(file_) + layout() + flags).out;
  }

  TempDir dir_;
  // config_ stays empty for SQLite, where the program runs without an installation file of the
  // test's.
  std::string file_, config_;
};

// Written exactly as dump prints them: fields in layout order, no blanks between them, records in
// the order of key 0. A1 and C3 share n = 5 so that key 1 has a duplicate to order.
const std::string kRecords =
    "{\"code\":\"A1\",\"n\":5,\"big\":1,\"b\":1,\"f\":0.5,\"d\":2.25,\"raw\":\"010203\",\"name\":"
    "\"first\"}\n"
    "{\"code\":\"B2\",\"n\":-7,\"big\":-1,\"b\":0,\"f\":-1.0,\"d\":1e+20,\"raw\":\"202020\","
    "\"name\":\"second\"}\n"
    "{\"code\":\"C3\",\"n\":5,\"big\":0,\"b\":255,\"f\":0.0,\"d\":0.0,\"raw\":\"ffffff\",\"name\":"
    "\"third\"}\n";

TEST_P(Recutil, CreateLoadDumpRoundTrip) {
  Output r = load(kRecords);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(dump(), kRecords);
  Output st = recutil("stat " + quote(file_));
  EXPECT_EQ(st.out, "{\"reclen\":40,\"records\":3,\"keys\":[\"0:6:string\",\"6:2:int,dup\"]}\n");
  // Key 1 orders integers numerically, negatives first, duplicates in insertion order.
  std::string byN = dump(" --order 1");
  // The values of n are -7 for B2 and 5 for both A1 and C3. Compared as plain bytes, the stored -7
  // (f9 ff) would come after 5 (05 00).
  EXPECT_LT(byN.find("B2"), byN.find("A1"));
  EXPECT_LT(byN.find("A1"), byN.find("C3"));
  // Hex images round-trip without a layout too.
  std::string hex = recutil("dump " + quote(file_)).out;
  ASSERT_EQ(load(hex, " --replace").status, 1);  // a layout given for hex lines: refused
  writeText(dir_ / "hex.jsonl", hex);
  // The command is built by hand because load would add the layout. --replace is needed as well,
  // since the file still holds records with the same unique keys.
  ASSERT_EQ(
      recutil("load " + quote(file_) + " " + quote((dir_ / "hex.jsonl").string()) + " --replace")
          .status,
      0);
  EXPECT_EQ(recutil("dump " + quote(file_)).out, hex);
}

// A dump of far more lines than it writes at a time (its reads held between writes): every
// record once, in the order of each key, duplicates in the order they came.
TEST_P(Recutil, ALongDumpGivesEveryRecordOnceInKeyOrder) {
  // lines is the expected dump by key 0, and byN the expected dump by key 1.
  std::string lines, byN;
  auto line = [](int i) {
    char l[160];
    // Five digits with leading zeros make the text order of the codes the same as the order of the
    // numbers, so the input is already in key 0 order.
    std::snprintf(l, sizeof l,
                  "{\"code\":\"R%05d\",\"n\":%d,\"big\":%d,\"b\":0,\"f\":0.0,\"d\":0.0,"
                  "\"raw\":\"202020\",\"name\":\"line %d\"}\n",
                  i, i % 7, i, i);
    return std::string(l);
  };
  constexpr int kLines = 6000;  // about 640 kB of lines
  for (int i = 0; i < kLines; ++i) lines += line(i);
  // Gathers the records by n = i % 7, and within one n in the order they were loaded: for n = 0
  // the records 0, 7, 14 and so on.
  for (int n = 0; n < 7; ++n)
    for (int i = n; i < kLines; i += 7) byN += line(i);
  Output r = load(lines);
  ASSERT_EQ(r.status, 0) << r.out;
  // Compared inside EXPECT_TRUE so that a difference does not print both long texts.
  EXPECT_TRUE(dump() == lines);
  EXPECT_TRUE(dump(" --order 1") == byN);
}

TEST_P(Recutil, FailingLoadChangesNothing) {
  ASSERT_EQ(load(kRecords).status, 0);
  const std::string before = dump();
  // A bad third line: nothing of the load is kept, the line is named.
  Output bad =
      load("{\"code\":\"D4\"}\n{\"code\":\"E5\"}\n{\"code\":\"F6\",\"n\":99999}\n", " --replace");
  // 99999 does not fit the int16 field. The load was to replace the contents, so the three records
  // from before must survive as well as the two good lines be dropped.
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("line 3"), std::string::npos) << bad.out;
  EXPECT_EQ(dump(), before);
  // A record the file refuses (duplicate of key 0) after good ones: the transaction is undone.
  Output dup = load("{\"code\":\"G7\"}\n\n{\"code\":\"A1\"}\n");
  EXPECT_EQ(dup.status, 1);
  // The blank second line holds no record but is counted, so A1 is reported where it stands in the
  // input. Status 5 is the duplicate key; G7, already inserted by then, must be gone again.
  EXPECT_NE(dup.out.find("line 3"), std::string::npos) << dup.out;
  EXPECT_NE(dup.out.find("status 5"), std::string::npos) << dup.out;
  EXPECT_EQ(dump(), before);
  // --replace empties the file first.
  ASSERT_EQ(load("{\"code\":\"Z9\"}\n", " --replace").status, 0);
  EXPECT_NE(dump().find("Z9"), std::string::npos);
  EXPECT_EQ(dump().find("A1"), std::string::npos);
}

TEST_P(Recutil, Refusals) {
  EXPECT_EQ(recutil("create " + quote(file_) + " --reclen 40 --key 0:6:string").status,
            1);  // exists
  // The path is a new one, so the unknown key type is the only ground for refusing.
  EXPECT_EQ(recutil("create " + quote(file_ + "2") + " --reclen 40 --key 0:6:bogus").status, 1);
  EXPECT_EQ(recutil("stat " + quote(file_ + "-missing")).status, 1);
  // The file has keys 0 and 1 only.
  EXPECT_EQ(recutil("dump " + quote(file_) + " --order 5").status, 1);
  // A file with an owner name opens only with it.
  std::string owned = file_ + "O";
  ASSERT_EQ(recutil("create " + quote(owned) + " --reclen 10 --key 0:2:int --owner SECRET").status,
            0);
  Output denied = recutil("stat " + quote(owned));
  EXPECT_EQ(denied.status, 1);
  EXPECT_NE(denied.out.find("status 46"), std::string::npos) << denied.out;
  EXPECT_EQ(recutil("stat " + quote(owned) + " --owner SECRET").status, 0);
  EXPECT_EQ(readText(owned).find("SECRET"), std::string::npos);  // never stored in the clear
}

// Every bad command line and input: its status, its message, and the file's bytes unchanged.
TEST_P(Recutil, BadCommandLinesAndInputsChangeNothing) {
  // The file is filled first, so that a case of load --replace that empties it before failing
  // would be noticed.
  ASSERT_EQ(load(kRecords).status, 0);
  const std::string F = quote(file_), L = layout(), D = quote(dir_.path());
  // No case may leave a file at this path; the loop looks for it after every command.
  const std::string fresh = (dir_ / "NEW").string(), N = quote(fresh);
  // The offset is passed as text so that it can be something an int cannot hold, such as 1e300 or
  // 1.9.
  auto layoutFile = [&](const std::string& name, const std::string& offset, int length) {
    writeText(dir_ / name, "{\"length\": " + std::to_string(length) +
                               ", \"fields\": [{\"name\": \"x\", \"offset\": " + offset +
                               ", \"size\": 2, \"type\": \"text\"}]}");
    return " --layout " + quote((dir_ / name).string());
  };
  // Serves twice: as records whose second line breaks off, and as a layout file that is not valid
  // JSON.
  writeText(dir_ / "bad.jsonl", "{\"code\":\"Q1\"}\n{\"code\":\n");
  writeText(dir_ / "bad.csv", "code,n\nQ1,1\nQ2,x\n");
  writeText(dir_ / "owner", "SECRET\n");
  struct Case {
    std::string args;
    // Looked for anywhere in the output, so a directory may stand before the file name. A key at
    // offset 2147483647 with 2 bytes ends beyond a signed 32-bit integer and must be refused, not
    // wrap round to a small number.
    std::string message;
  } cases[] = {
      {"dump " + F + " >/dev/full", "recutil: cannot write the output: No space left on device"},
      {"stat " + F + " >/dev/full", "recutil: cannot write the output: No space left on device"},
      {"load --replace " + F + " " + D + L,
       "recutil: cannot read " + dir_.path() + ": Is a directory"},
      {"load --replace " + F + " " + D + "/missing" + L, "No such file or directory"},
      {"load --replace " + F + " - <" + D + L, "recutil: cannot read standard input"},
      {"load --replace " + F + " " + quote((dir_ / "bad.jsonl").string()) + L,
       "T: line 2: not valid JSON"},
      {"load --replace " + F + " " + quote((dir_ / "bad.csv").string()) + L + " --csv",
       "T: line 3: field n: \"x\" is not an integer"},
      {"load --replace " + F + " /dev/null" + L + " --csv", "T: the input has no header line"},
      {"load " + F + " /dev/null" + L + " --csv", "T: the input has no header line"},
      {"dump " + F + layoutFile("short.json", "0", 10),
       "T: the layout is for records of 10 bytes, the file's records have 40"},
      {"dump " + F + layoutFile("huge.json", "1e300", 40),
       "field x: offset: an integer is expected"},
      {"dump " + F + layoutFile("frac.json", "1.9", 40), "field x: offset: an integer is expected"},
      {"dump " + F + layoutFile("far.json", "2147483000", 40),
       "field x: offset: 2147483000 is out of range"},
      {"dump " + F + " --layout " + quote((dir_ / "bad.jsonl").string()),
       "bad.jsonl: layout: not valid JSON at byte"},
      {"create " + F + " --reclen 40 --key 0:6:string",
       "T: cannot create: file already exists (status 59)"},
      {"load " + F + " - --owner-file -" + L,
       "recutil: the owner name and the records cannot both come from standard input"},
      {"create " + N + " --reclen -5 --key 0:2:int",
       "record length -5 is out of range (1 to 65535)"},
      {"create " + N + " --reclen 100000 --key 0:2:int", "record length 100000 is out of range"},
      {"create " + N + " --reclen 10 --key 2147483647:2:string", "is out of range"},
      {"create " + N + " --reclen 10 --key 9:2:string",
       "key 0 (9:2:string) lies outside the record of 10 bytes"},
      {"create " + N + " --reclen 10 --key 0:2:int --owner 123456789",
       "an owner name has 1 to 8 characters"},
      {"create " + N + " --reclen 10 --key 0:2:int --owner-file /dev/null",
       "an owner name has 1 to 8 characters"},
      {"create '' --reclen 10 --key 0:2:int", "recutil: the file's path is empty"},
  };
  const std::string before = readText(file_);
  for (const Case& c : cases) {
    Output r = recutil(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    // Failures are to be told in the program's own words, never as the text of an exception.
    EXPECT_EQ(r.out.find("exception"), std::string::npos) << c.args << "\n" << r.out;
    EXPECT_TRUE(readText(file_) == before) << c.args;
    EXPECT_FALSE(std::filesystem::exists(fresh)) << c.args;
  }
}

TEST_P(Recutil, CsvBothWaysAndOwnerNameFromAFile) {
  ASSERT_EQ(load(kRecords).status, 0);
  const std::string csv = dump(" --csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "code,n,big,b,f,d,raw,name");
  // The line ends on both sides make this a match of one complete row.
  EXPECT_NE(csv.find("\nA1,5,1,1,0.5,2.25,010203,first\n"), std::string::npos) << csv;
  writeText(dir_ / "in.csv", csv);
  const std::string in = quote((dir_ / "in.csv").string());
  ASSERT_EQ(recutil("load " + quote(file_) + " " + in + layout() + " --csv --replace").status, 0);
  EXPECT_EQ(dump(), kRecords);
  // A spreadsheet's file: byte-order mark, CRLF, columns in its own order, some left out,
  // quoted cells with commas and quotes.
  writeText(dir_ / "in.csv",
            "\xef\xbb\xbfname,code,n\r\n\"Smith, \"\"J\"\"\",X1,-3\r\n\"two\",X2,\r\n");
  // Added to the three records already there, hence the new codes X1 and X2.
  Output r = recutil("load " + quote(file_) + " " + in + layout() + " --csv");
  ASSERT_EQ(r.status, 0) << r.out;
  // The doubled quotes of the cell stand for one quote each. The columns left out show the
  // defaults: numbers are zero, while raw is filled with blanks, 20 in hex.
  EXPECT_NE(
      dump().find(
          R"({"code":"X1","n":-3,"big":0,"b":0,"f":0.0,"d":0.0,"raw":"202020","name":"Smith, \"J\""})"),
      std::string::npos)
      << dump();
  // X2 has an empty cell for n, which is taken as zero and not refused as a bad integer.
  EXPECT_NE(dump().find(R"({"code":"X2","n":0,)"), std::string::npos);

  // The file ends in a line feed, yet the name PASS1 opens the record file below: the line end is
  // not part of the name.
  writeText(dir_ / "owner", "PASS1\n");
  const std::string owned = quote(file_ + "O"), ownerFile = quote((dir_ / "owner").string());
  ASSERT_EQ(
      recutil("create " + owned + " --reclen 10 --key 0:2:int --owner-file " + ownerFile).status,
      0);
  EXPECT_EQ(recutil("stat " + owned + " --owner PASS1").status, 0);
  EXPECT_EQ(recutil("stat " + owned + " --owner-file - <" + ownerFile).status, 0);
  EXPECT_EQ(recutil("stat " + owned).status, 1);
}

// Each TEST_P above runs once with each of these values, and backendName makes the ending of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Backends, Recutil,
                         ::testing::Values(rectest::Backend::Sqlite, rectest::Backend::Postgres),
                         rectest::backendName);

}  // namespace
}  // namespace orv
