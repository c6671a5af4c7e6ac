// Ranges of invoice numbers read where they lie in the header file's key: the invoices counted
// are those of every header compared with the range, for numbers of several widths, with
// leading zeros or a point, and for text.
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "base/pad.h"
#include "base/text.h"
#include "editor-shared/file_slots.h"
#include "print/job.h"
#include "print/keyrange.h"
#include "recman/btrv.h"
#include "runtime/install.h"
#include "tests/runtime/tmpdir.h"
#include "tests/runtime/toolrun.h"

namespace orv {
namespace {

using namespace orv::testing;

TEST(PrintRange, TheInvoicesOfARangeAreThoseOfEveryHeaderComparedWithIt) {
  TempDir dir;
  loadInstall(makeDemo(dir) + "/orvane.toml");
  // The demo's first invoice under other numbers (a number there already is left as it is).
  BtSlotTable bt;
  ASSERT_EQ(BTOPEN(bt, 3, 0, "ARJCHDR", ""), Status::Ok);
  ASSERT_EQ(BTGETEQ(bt, 3, PADR("1002", 8), Lock::None), Status::Ok);
  const std::string head = bt.BTDATA[3];
  for (const char* n : {"0", "7", "99", "999", "1000", "01003", "1002.5", "9998", "9999", "10000",
                        "10002", "10003", "100000", "A1", "B7", "B77", "C"}) {
    bt.BTDATA[3] = head;
    putText(bt.BTDATA[3], 0, 8, n);
    const Status st = BTINSERT(bt, 3);
    ASSERT_TRUE(st == Status::Ok || st == Status::DuplicateKey) << n;
  }
  std::vector<std::string> numbers;
  for (Status st = BTGETFIRST(bt, 3, Lock::None); st == Status::Ok;
       st = BTGETNEXT(bt, 3, Lock::None))
    numbers.push_back(rtrim(getText(bt.BTDATA[3], 0, 8)));
  BTCLOSEALL(bt);

  const std::pair<const char*, const char*> ranges[] = {
      {"1001", "1005"}, {"9998", "10002"}, {"999", "1001"}, {"7", "99"},    {"0", "7"},
      {"", "1000"},     {"10000", ""},     {"1003", "1003"}, {"1005", "1001"}, {"A", "B7"},
      {"B", ""},        {"", "A1"},        {"1001", "B"},    {"0050", "120"}, {"1002.5", "1003"}};
  for (const auto& [from, to] : ranges) {
    int want = 0;
    for (const std::string& n : numbers)
      want += (!*from || print::compareNumbers(n, from) >= 0) &&
              (!*to || print::compareNumbers(n, to) <= 0);
    print::PrintJob job;
    std::vector<std::string> problems;
    ASSERT_TRUE(job.open({"JOB COST INVOICE", from, to, "120624"}, problems));
    EXPECT_EQ(job.count(), want) << from << ".." << to;
  }
  std::string k(64, ' '), d(128, ' ');
  Status st = Status::Ok;
  BTRV(Op::Stop, st, k, 0, d, 0, 1);
}

}  // namespace
}  // namespace orv
