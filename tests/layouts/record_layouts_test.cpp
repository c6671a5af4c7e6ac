// The record offsets of the programs against layouts/*.json, field by field and by name: a
// field moved, resized, retyped or renamed on either side fails here.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "editor-shared/dictionary.h"
#include "editor-shared/form_list.h"
#include "editor-shared/page_stream.h"
#include "editor-shared/printer_codes.h"
#include "postdata/postrec.h"
#include "posting/journal.h"
#include "print/sysfields.h"
#include "records/reclayout.h"

namespace orv {
namespace {

// What the programs' constants claim of one field: file is the name of a layout without its .json,
// and at is the byte offset in the record.
struct Field {
  std::string file, name;
  size_t at, size;
  std::string type;
};

// For constants that carry their own size: both place and length are compared with the layout.
Field text(std::string file, std::string name, RecField f) {
  return {std::move(file), std::move(name), f.at, f.size, "text"};
}
// The constant gives just the offset; the 8 bytes are fixed here, so a layout that makes the field
// narrower fails on its size.
Field f64(std::string file, std::string name, size_t at) {
  return {std::move(file), std::move(name), at, 8, "float64"};
}
Field i16(std::string file, std::string name, size_t at) {
  return {std::move(file), std::move(name), at, 2, "int16"};
}

// Each layout is read once per run and kept. The reference returned stays good while others are
// loaded, because a std::map does not move its elements when it grows.
const Layout& layout(const std::string& file) {
  static std::map<std::string, Layout> loaded;
  auto it = loaded.find(file);
  if (it == loaded.end())
    it = loaded.emplace(file, readLayout(ORV_SOURCE_DIR "/layouts/" + file + ".json")).first;
  return it->second;
}

// Goes from the constants to the layout and not back: a layout field that no list names is not
// looked at, so a new constant needs its own entry in one of the lists below.
void expectFields(const std::vector<Field>& fields) {
  for (const Field& f : fields) {
    const Layout& l = layout(f.file);
    const LayoutField* found = nullptr;
    // The search runs to the end without a break, so of two fields with the same name the last
    // would be compared.
    for (const LayoutField& lf : l.fields)
      if (lf.name == f.name) found = &lf;
    // A missing name ends this function, as found is read next; the rest of that list then goes
    // unchecked, though the calling test carries on. Differences in offset, size or type are all
    // reported, field after field.
    ASSERT_TRUE(found) << f.file << " has no field " << f.name;
    EXPECT_EQ(size_t(found->offset), f.at) << f.file << "." << f.name;
    EXPECT_EQ(size_t(found->size), f.size) << f.file << "." << f.name;
    EXPECT_EQ(found->type, f.type) << f.file << "." << f.name;
  }
}

TEST(RecordLayouts, RecordLengths) {
  // ARVXDEFN has no length constant in this list: its stream is the last part of the record, so
  // the length is where that part ends.
  const std::pair<const char*, size_t> lengths[] = {{"IVJC", kIvjcLen},
                                                    {"JCCURTRN", kJcTrnLen},
                                                    {"IVJCDIST", kDistLen},
                                                    {"IVLOC", kLocLen},
                                                    {"IVLAYER", kLayerLen},
                                                    {"IVHIST", kHistLen},
                                                    {"IVUSAGE", kUsageLen},
                                                    {"JCONE", kR2Len},
                                                    {"IVJCJRNL", kJrnLen},
                                                    {"ARVXTITL", kTitleLen},
                                                    {"ARVXDEFN", kDefnPart.at + kDefnPart.size},
                                                    {"UTVXPRNT", size_t(kCodesRecLen)}};
  for (auto [file, len] : lengths) EXPECT_EQ(size_t(layout(file).length), len) << file;
}

TEST(RecordLayouts, PostingTransactions) {
  expectFields({
      text("IVJC", "item", kIvjcItem),
      text("IVJC", "description", kIvjcDesc),
      text("IVJC", "location", kIvjcLoc),
      text("IVJC", "units", kIvjcUnits),
      text("IVJC", "date", kIvjcDate),
      text("IVJC", "job", kIvjcJob),
      text("IVJC", "type", kIvjcType),
      text("IVJC", "credit", kIvjcCredit),
      text("IVJC", "debit", kIvjcDebit),
      text("JCCURTRN", "job", kJcTrnJob),
      text("JCCURTRN", "date", kJcTrnDate),
      text("JCCURTRN", "type", kJcTrnType),
      text("JCCURTRN", "description", kJcTrnDesc),
      text("JCCURTRN", "source", kJcTrnSource),
      f64("JCCURTRN", "units", kJcTrnUnits),
      f64("JCCURTRN", "amount", kJcTrnAmount),
      text("JCCURTRN", "kind", kJcTrnKind),
      text("IVJCDIST", "account", kDistAccount),
      text("IVJCDIST", "date", kDistDate),
      text("IVJCDIST", "reference", kDistRef),
      f64("IVJCDIST", "amount", kDistAmount),
      text("JCCTRL", "reference", kControlRef),
  });
}

TEST(RecordLayouts, InventoryRecords) {
  std::vector<Field> fields = {
      f64("IVLOC", "unit_cost", kLocCost),     f64("IVLOC", "on_hand", kLocOnHand),
      text("IVLAYER", "date", kLayerDate),     f64("IVLAYER", "quantity", kLayerQty),
      f64("IVLAYER", "unit_cost", kLayerCost), text("IVHIST", "item", kHistItem),
      text("IVHIST", "location", kHistLoc),    text("IVHIST", "date", kHistDate),
      text("IVHIST", "type", kHistType),       text("IVHIST", "source", kHistSource),
      f64("IVHIST", "units", kHistUnits),      f64("IVHIST", "unit_cost", kHistCost),
      f64("IVHIST", "unit_cost2", kHistCost2), f64("IVUSAGE", "final", kUsageFinal),
  };
  // Item and location open every inventory record, as one piece.
  for (const char* file : {"IVLOC", "IVLAYER", "IVHIST", "IVUSAGE"}) {
    // kItemLoc covers both fields: the first 18 bytes are the item and what remains is the
    // location. IVHIST also has constants of its own for these two in the list above, so there
    // both sets must agree with the layout.
    fields.push_back(text(file, "item", {kItemLoc.at, 18}));
    fields.push_back(text(file, "location", {kItemLoc.at + 18, kItemLoc.size - 18}));
  }
  // The layout numbers its fields from 1, as usageDate does, so date1 is compared with
  // usageDate(1).
  for (int i = 1; i <= 6; ++i) {
    fields.push_back(text("IVUSAGE", "date" + std::to_string(i), {usageDate(i), kUsageDateLen}));
  }
  // Each of the thirteen periods repeats the same inner offsets from its own start. Period 2 gives
  // qty2, cost2, s2a, s2b, s2c and d2, all counted from usagePeriod(2).
  for (int p = 1; p <= 13; ++p) {
    const std::string n = std::to_string(p);
    const size_t at = usagePeriod(p);
    fields.push_back(f64("IVUSAGE", "qty" + n, at + kPeriodQty));
    fields.push_back(f64("IVUSAGE", "cost" + n, at + kPeriodCost));
    // Three 4-byte floats side by side: for period 1, s1a lies at kPeriodFigures, s1b 4 bytes on
    // and s1c 8 bytes on. The char cast is needed because 'a' + f is an int, which cannot be added
    // to a string.
    for (int f = 0; f < 3; ++f)
      fields.push_back(
          {"IVUSAGE", "s" + n + char('a' + f), at + kPeriodFigures + 4 * size_t(f), 4, "float32"});
    fields.push_back(f64("IVUSAGE", "d" + n, at + kPeriodDouble));
  }
  // Five columns, each with a width, a name and a description, found through functions of the
  // column number rather than one constant apiece.
  for (int i = 1; i <= 5; ++i) {
    const std::string n = std::to_string(i);
    fields.push_back(i16("JCONE", "width" + n, r2Width(i)));
    fields.push_back(text("JCONE", "name" + n, {r2Name(i), kR2NameLen}));
    fields.push_back(text("JCONE", "desc" + n, {r2Desc(i), kR2DescLen}));
  }
  expectFields(fields);
}

TEST(RecordLayouts, PostingJournal) {
  using namespace jrnfield;
  expectFields({
      text("IVJCJRNL", "rundate", {kDate, kIdLen}),
      text("IVJCJRNL", "runtime", {kTime, kIdLen}),
      text("IVJCJRNL", "station", {kStation, kIdLen}),
      {"IVJCJRNL", "sequence", kSeq, 4, "int32"},
      text("IVJCJRNL", "state", {kState, 1}),
      {"IVJCJRNL", "status", kStatus, 2, "int16"},
      f64("IVJCJRNL", "amount", kAmount),
      text("IVJCJRNL", "transaction", {kTxn, kTxnLen}),
      text("IVJCJRNL", "line", {kLine, kLineLen}),
      {"IVJCJRNL", "listed", kListed, 4, "int32"},
      {"IVJCJRNL", "device", kDevice, 2, "int16"},
      text("IVJCJRNL", "output", {kOutput, kOutputLen}),
  });
  // The posting creates the journal itself: its keys are the layout's.
  const RecDef def = journalDef();
  const Layout& l = layout("IVJCJRNL");
  // Must hold before the loop, which uses one index for both lists and would run past the end of a
  // shorter l.keys.
  ASSERT_EQ(def.keys.size(), l.keys.size());
  // Keys are compared by position as well as by content, so the same keys in another order fail
  // too. keyDefText puts a program's key into the text form the layout uses.
  for (size_t k = 0; k < def.keys.size(); ++k) EXPECT_EQ(keyDefText(def.keys[k]), l.keys[k]) << k;
  // The journal's transaction field is exactly as long as an IVJC record: lengthening one without
  // the other fails here.
  EXPECT_EQ(kTxnLen, kIvjcLen);
}

TEST(RecordLayouts, FormsPrintersAndTheDictionary) {
  // The ids of UTPRNTR and UTVXPRNT are written out instead of going through i16, because their
  // constants carry a size; that size is then checked too, where i16 would put in 2 by itself.
  std::vector<Field> fields = {
      text("ARVXTITL", "module", kTitleModule),
      text("ARVXTITL", "program", kTitleProgram),
      text("ARVXTITL", "name", kTitleName),
      i16("ARVXTITL", "form", kTitleForm),
      i16("ARVXDEFN", "form", kDefnForm),
      i16("ARVXDEFN", "index", kDefnIndex),
      {"ARVXDEFN", "stream", kDefnPart.at, kDefnPart.size, "bytes"},
      {"UTPRNTR", "id", kPrinterId.at, kPrinterId.size, "int16"},
      text("UTPRNTR", "name", kPrinterName),
      text("UTPRNTR", "device", kPrinterDevice),
      text("UTPRNTR", "path1", kPrinterPath1),
      text("UTPRNTR", "path2", kPrinterPath2),
      {"UTVXPRNT", "id", kCodesId.at, kCodesId.size, "int16"},
      i16("FILE.DDF", "id", kDdfFileId),
      text("FILE.DDF", "name", kDdfFileName),
      text("FILE.DDF", "location", kDdfFileLocation),
      i16("FIELD.DDF", "id", kDdfFieldId),
      i16("FIELD.DDF", "file", kDdfFieldFile),
      text("FIELD.DDF", "name", kDdfFieldName),
      {"FIELD.DDF", "type", kDdfFieldType, 1, "uint8"},
      i16("FIELD.DDF", "offset", kDdfFieldOffset),
      i16("FIELD.DDF", "size", kDdfFieldSize),
      i16("INDEX.DDF", "file", kDdfIndexFile),
      i16("INDEX.DDF", "field", kDdfIndexField),
      i16("INDEX.DDF", "key", kDdfIndexKey),
      i16("INDEX.DDF", "segment", kDdfIndexSegment),
  };
  // Codes count from 1 up to and including kCodes, so the last one is compared as well.
  for (int n = 1; n <= kCodes; ++n)
    fields.push_back(text("UTVXPRNT", "code" + std::to_string(n), {codeAt(n), size_t(kCodeLen)}));
  expectFields(fields);
}

}  // namespace
}  // namespace orv
