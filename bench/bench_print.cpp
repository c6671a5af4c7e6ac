// Printing invoices: 10,000 invoices of 5 lines each through the demo company's form, to text
// and to PDF, against the baseline of the same records read through the record manager alone
// (the headers in key order, each invoice's lines, every joined record), in the same run.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/pad.h"
#include "bench/figures.h"
#include "editor-shared/dictionary.h"
#include "editor-shared/file_slots.h"
#include "forms/join.h"
#include "print/form.h"
#include "print/output.h"
#include "recman/btrv.h"
#include "runtime/install.h"
#include "runtime/screen.h"
#include "screen/message_box.h"

namespace {

using namespace orv;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kInvoices = 10000, kLines = 5;
constexpr int kHeadSlot = 3, kLineSlot = 4, kSlot = 5;
const char* const kForm = "JOB COST INVOICE";

double since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

std::string number(int i) {
  return std::to_string(200000 + i);
}

// The demo's first invoice and its first line, copied under new numbers.
void fillInvoices(BtSlotTable& bt) {
  (void)BTOPEN(bt, kHeadSlot, 0, "ARJCHDR", "");
  (void)BTOPEN(bt, kLineSlot, 0, "ARJCLIN", "");
  (void)BTGETEQ(bt, kHeadSlot, PADR("1002", 8), Lock::None);
  const std::string head = bt.BTDATA[kHeadSlot];
  (void)BTGETGE(bt, kLineSlot, PADR("1002", 8) + std::string("\0\x80", 2), Lock::None);
  const std::string line = bt.BTDATA[kLineSlot];
  Status st = Status::Ok;
  std::string k(64, ' '), d(128, ' ');
  BTRV(Op::BeginTransaction, st, k, 0, d, kHeadSlot, 1);
  for (int i = 1; i <= kInvoices; ++i) {
    bt.BTDATA[kHeadSlot] = head;
    putText(bt.BTDATA[kHeadSlot], 0, 8, number(i));
    (void)BTINSERT(bt, kHeadSlot);
    for (int n = 1; n <= kLines; ++n) {
      bt.BTDATA[kLineSlot] = line;
      putText(bt.BTDATA[kLineSlot], 0, 8, number(i));
      putI16(bt.BTDATA[kLineSlot], 8, n);
      (void)BTINSERT(bt, kLineSlot);
    }
  }
  BTRV(Op::EndTransaction, st, k, 0, d, kHeadSlot, 1);
  (void)BTCLOSE(bt, kHeadSlot);
  (void)BTCLOSE(bt, kLineSlot);
}

// The joins of one window group of the form: the file, its key number and the key field.
struct Join {
  std::string location;
  int keyNo, fromFile, offset, size;
};
std::vector<Join> joinsOf(BtSlotTable& bt, const print::FormPage& p, int g) {
  std::vector<Join> out;
  for (int f = 2; f <= static_cast<int>(p.files[g].size()); ++f) {
    const std::string& mark = p.stored.joins(g, f);
    if (mark.empty()) continue;
    const JoinDef join = parseJoin(mark);
    const print::Field& key = p.groups[g].field(p.groups[g].find(join.field));
    out.push_back({DDFINFO(bt, p.files[g][static_cast<size_t>(f - 1)], 0).location, join.key,
                   key.file, key.offset, key.size});
  }
  return out;
}

// The baseline: the records the print reads, read by BTRV calls and nothing else.
double readOnly(BtSlotTable& bt, const print::Form& form) {
  const std::vector<Join> hj = joinsOf(bt, form.one, 1), lj = joinsOf(bt, form.one, 2);
  (void)BTOPEN(bt, kHeadSlot, -2, "ARJCHDR", "");
  (void)BTOPEN(bt, kLineSlot, -2, "ARJCLIN", "");
  for (size_t i = 0; i < hj.size() + lj.size(); ++i)
    (void)BTOPEN(bt, kSlot + static_cast<int>(i), -2,
                 (i < hj.size() ? hj[i] : lj[i - hj.size()]).location, "");
  auto join = [&](const std::vector<Join>& js, int firstSlot, const std::string& rec) {
    for (size_t i = 0; i < js.size(); ++i) {
      BTSETKEY(bt, firstSlot + static_cast<int>(i), js[i].keyNo);
      (void)BTGETEQ(bt, firstSlot + static_cast<int>(i),
                    rec.substr(static_cast<size_t>(js[i].offset), static_cast<size_t>(js[i].size)),
                    Lock::None);
    }
  };
  const auto t0 = Clock::now();
  long records = 0;
  for (Status st = BTGETGE(bt, kHeadSlot, number(1), Lock::None); st == Status::Ok;
       st = BTGETNEXT(bt, kHeadSlot, Lock::None)) {
    const std::string head = bt.BTDATA[kHeadSlot];
    join(hj, kSlot, head);
    const std::string key = head.substr(0, 8);
    for (Status s = BTGETGE(bt, kLineSlot, key + std::string("\0\x80", 2), Lock::None);
         s == Status::Ok && bt.BTDATA[kLineSlot].compare(0, 8, key) == 0;
         s = BTGETNEXT(bt, kLineSlot, Lock::None)) {
      join(lj, kSlot + static_cast<int>(hj.size()), bt.BTDATA[kLineSlot]);
      ++records;
    }
  }
  const double t = since(t0);
  BTCLOSEALL(bt);
  if (records != static_cast<long>(kInvoices) * kLines)
    std::fprintf(stderr, "baseline read %ld lines\n", records);
  return t;
}

}  // namespace

int main() {
  const fs::path self = fs::read_symlink("/proc/self/exe").parent_path();
  const fs::path dir = fs::temp_directory_path() / ("bench_print." + std::to_string(getpid()));
  const std::string demo = (dir / "demo").string();
  fs::create_directories(dir);
  if (std::system((self.string() + "/orvsetup demo " + demo + " > /dev/null").c_str()) != 0) {
    std::fprintf(stderr, "orvsetup demo failed\n");
    return 1;
  }
  loadInstall(demo + "/orvane.toml");
  setMessageSink([](std::string_view m) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(m.size()), m.data());
  });
  BtSlotTable bt;
  fillInvoices(bt);
  print::Form form;
  std::vector<std::string> problems;
  if (!print::loadForm(bt, kForm, form, problems)) {
    std::fprintf(stderr, "the demo form cannot be loaded\n");
    return 1;
  }
  const print::PrintRequest req{kForm, number(1), number(kInvoices), "120624"};
  auto report = [](std::string_view m) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(m.size()), m.data());
  };

  const double base = readOnly(bt, form);
  print::Output text;
  text.textFile = (dir / "invoices.txt").string();
  auto t0 = Clock::now();
  const bool textOk = print::printRun(req, text, report);
  const double textTime = since(t0);
  print::Output pdf;
  pdf.pdfFile = (dir / "invoices.pdf").string();
  t0 = Clock::now();
  const bool pdfOk = print::printRun(req, pdf, report);
  const double pdfTime = since(t0);
  const double pages = static_cast<double>(kInvoices);  // one page each

  std::printf("%d invoices of %d lines through \"%s\"\n", kInvoices, kLines, kForm);
  std::printf("  record manager alone (baseline)   %8.3f s\n", base);
  std::printf("  text output                       %8.3f s   %.2fx the baseline%s\n", textTime,
              textTime / base, textOk ? "" : "  (FAILED)");
  std::printf("  PDF output                        %8.3f s   %.0f pages a second%s\n", pdfTime,
              pages / pdfTime, pdfOk ? "" : "  (FAILED)");
  bench::figure("bench_print", "text, 10,000 invoices", textTime, "s",
                "record manager alone " + std::to_string(base) + " s");
  bench::figure("bench_print", "text over baseline", textTime / base, "x", "goal at most 3");
  bench::figure("bench_print", "PDF pages a second", pages / pdfTime, "pages/s",
                "goal at least 200");
  Status st = Status::Ok;
  std::string k(64, ' '), d(128, ' ');
  BTRV(Op::Stop, st, k, 0, d, 0, 1);
  fs::remove_all(dir);
  return textOk && pdfOk ? 0 : 1;
}
