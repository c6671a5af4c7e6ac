// Printing invoices: 10,000 invoices of 5 lines each through the demo company's form, to text
// and to PDF, against the baseline of the same records (the headers in key order, each
// invoice's lines, every joined record) read straight from the record files' tables through
// SQLite's C API in one read transaction, each side five times in turn; the same records read
// through the record manager, the baseline of earlier figures, beside them. Then ten invoices
// of a range printed with 10,000 and with 100,000 invoices on file. Then, on PostgreSQL (a
// private server unless ORV_BENCH_PG names one) reached through a proxy that adds a
// millisecond to every round trip: loading the form, and printing 1,000 invoices.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/pad.h"
#include "bench/figures.h"
#include "bench/latency.h"
#include "bench/pgserver.h"
#include "bench/timing.h"
#include "editor-shared/dictionary.h"
#include "editor-shared/file_slots.h"
#include "editor-shared/form.h"
#include "editor-shared/page_stream.h"
#include "editor/vxedit.h"
#include "forms/join.h"
#include "print/form.h"
#include "print/output.h"
#include "recman/btrv.h"
#include "recman/recdef.h"
#include "recman/reckey.h"
#include "runtime/install.h"
#include "runtime/screen.h"
#include "screen/message_box.h"

namespace {

using namespace orv;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// kMore is the number of the last invoice, not a count to add: main fills 1 to 10,000 first, then
// 10,001 to 100,000.
constexpr int kInvoices = 10000, kLines = 5, kMore = 100000;
// Slots from kSlot up hold the joined files, one slot for each join: the header's joins first, the
// line's joins right after them.
constexpr int kHeadSlot = 3, kLineSlot = 4, kSlot = 5;
const char* const kForm = "JOB COST INVOICE";

double since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Gives six digits for the whole range used here (1 is "200001", 100,000 is "300000"), so the text
// order of the keys is also their numeric order. The range prints and the baselines' starting
// points rely on that.
std::string number(int i) {
  return std::to_string(200000 + i);
}

// The demo's first invoice and its first line, copied under the numbers of invoices first..last.
void fillInvoices(BtSlotTable& bt, int first, int last) {
  (void)BTOPEN(bt, kHeadSlot, 0, "ARJCHDR", "");
  (void)BTOPEN(bt, kLineSlot, 0, "ARJCLIN", "");
  (void)BTGETEQ(bt, kHeadSlot, PADR("1002", 8), Lock::None);
  // A copy, because the loop below writes over the slot's buffer for each new invoice.
  const std::string head = bt.BTDATA[kHeadSlot];
  (void)BTGETGE(bt, kLineSlot, PADR("1002", 8) + std::string("\0\x80", 2), Lock::None);
  const std::string line = bt.BTDATA[kLineSlot];
  Status st = Status::Ok;
  std::string k(64, ' '), d(128, ' ');
  // One transaction spans the whole fill, so its inserts (six for each invoice, 60,000 for the
  // first 10,000) are not committed one by one.
  BTRV(Op::BeginTransaction, st, k, 0, d, kHeadSlot, 1);
  for (int i = first; i <= last; ++i) {
    bt.BTDATA[kHeadSlot] = head;
    // Only the number changes. The other fields stay the demo's, so the copied headers all carry
    // the same join values.
    putText(bt.BTDATA[kHeadSlot], 0, 8, number(i));
    (void)BTINSERT(bt, kHeadSlot);
    for (int n = 1; n <= kLines; ++n) {
      bt.BTDATA[kLineSlot] = line;
      putText(bt.BTDATA[kLineSlot], 0, 8, number(i));
      // The line number follows the eight bytes of the invoice number, which tells the five copies
      // of one invoice apart.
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
  // keyNo picks the key of the joined file; offset and size say where the value to look up lies in
  // the record joined from. Both baselines cut it out of the header or line record with them.
  int keyNo, fromFile, offset, size;
};
std::vector<Join> joinsOf(BtSlotTable& bt, const print::FormPage& p, int g) {
  std::vector<Join> out;
  // File numbers count from 1 while the vector counts from 0, so f = 2 is files[g][1]. File 1 is
  // the one joined from and is passed over.
  for (int f = 2; f <= static_cast<int>(p.files[g].size()); ++f) {
    const std::string& mark = p.stored.joins(g, f);
    // A file without a join mark yields no entry, so the result can be shorter than the group's
    // list of files.
    if (mark.empty()) continue;
    const JoinDef join = parseJoin(mark);
    // The mark names its key field; looking that name up among the group's fields gives the
    // field's place in the record.
    const print::Field& key = p.groups[g].field(p.groups[g].find(join.field));
    out.push_back({DDFINFO(bt, p.files[g][static_cast<size_t>(f - 1)], 0).location, join.key,
                   key.file, key.offset, key.size});
  }
  return out;
}

// The baseline: the records the print reads, read by BTRV calls and nothing else.
double readOnly(BtSlotTable& bt, const print::Form& form) {
  // Group 1 supplies the header's joins and group 2 the line's. Both are worked out before the
  // clock starts, so reading the definitions is not timed.
  const std::vector<Join> hj = joinsOf(bt, form.one, 1), lj = joinsOf(bt, form.one, 2);
  (void)BTOPEN(bt, kHeadSlot, -2, "ARJCHDR", "");
  (void)BTOPEN(bt, kLineSlot, -2, "ARJCLIN", "");
  // With two header joins and one line join, for example, the header's files get slots 5 and 6 and
  // the line's file slot 7. The calls to join below count on this order.
  for (size_t i = 0; i < hj.size() + lj.size(); ++i)
    (void)BTOPEN(bt, kSlot + static_cast<int>(i), -2,
                 (i < hj.size() ? hj[i] : lj[i - hj.size()]).location, "");
  auto join = [&](const std::vector<Join>& js, int firstSlot, const std::string& rec) {
    for (size_t i = 0; i < js.size(); ++i) {
      // The key must be chosen before the Get Equal that follows, since the value is looked up in
      // the joined file's key keyNo.
      BTSETKEY(bt, firstSlot + static_cast<int>(i), js[i].keyNo);
      (void)BTGETEQ(bt, firstSlot + static_cast<int>(i),
                    rec.substr(static_cast<size_t>(js[i].offset), static_cast<size_t>(js[i].size)),
                    Lock::None);
    }
  };
  // Timing starts after the opens and stops before the closes, so it covers reads alone.
  const auto t0 = Clock::now();
  long records = 0;
  // Starts at the bench's first invoice and runs to the end of the file. The count checked below
  // therefore holds only while no invoices past kInvoices have been added.
  for (Status st = BTGETGE(bt, kHeadSlot, number(1), Lock::None); st == Status::Ok;
       st = BTGETNEXT(bt, kHeadSlot, Lock::None)) {
    const std::string head = bt.BTDATA[kHeadSlot];
    join(hj, kSlot, head);
    const std::string key = head.substr(0, 8);
    // The two bytes after the number stand where the line number goes; taken low byte first as a
    // signed 16-bit number they are -32768, the lowest there is, so the search lands on the
    // invoice's first line. The explicit length 2 is needed because the literal begins with a zero
    // byte. The loop ends at the first line of another invoice.
    for (Status s = BTGETGE(bt, kLineSlot, key + std::string("\0\x80", 2), Lock::None);
         s == Status::Ok && bt.BTDATA[kLineSlot].compare(0, 8, key) == 0;
         s = BTGETNEXT(bt, kLineSlot, Lock::None)) {
      join(lj, kSlot + static_cast<int>(hj.size()), bt.BTDATA[kLineSlot]);
      ++records;
    }
  }
  const double t = since(t0);
  BTCLOSEALL(bt);
  // 10,000 invoices of 5 lines make 50,000. Another count is reported on stderr, and the time is
  // still returned.
  if (records != static_cast<long>(kInvoices) * kLines)
    std::fprintf(stderr, "baseline read %ld lines\n", records);
  return t;
}

// The record files as tables: every directory database of the installation attached to one
// connection, each file's table and definition by its name.
class Tables {
 public:
  explicit Tables(const fs::path& root) {
    // The in-memory database only serves as the connection to which the others are attached.
    sqlite3_open(":memory:", &db_);
    int n = 0;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (e.path().filename() != "records.db") continue;
      // Schemas are named s0, s1 and so on in the order found, since each attached database needs
      // a name of its own.
      const std::string schema = "s" + std::to_string(n++);
      exec("ATTACH '" + e.path().string() + "' AS " + schema);
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(db_, ("SELECT name, tab, def FROM " + schema + ".files").c_str(), -1, &s,
                         nullptr);
      while (sqlite3_step(s) == SQLITE_ROW) {
        // The entry is made on first use. A name met again in a later database has its table
        // replaced by the later one.
        File& f = files_[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))];
        // For example, tab 12 in the second database found gives "s1.r12".
        f.table = schema + ".r" + std::to_string(sqlite3_column_int64(s, 1));
        (void)parseCreateBuffer(std::string_view(static_cast<const char*>(sqlite3_column_blob(s, 2)),
                                                 size_t(sqlite3_column_bytes(s, 2))),
                                f.def);
      }
      sqlite3_finalize(s);
    }
  }
  ~Tables() {
    // Statements go before the connection: sqlite3_close refuses to close while prepared
    // statements remain.
    for (sqlite3_stmt* s : made_) sqlite3_finalize(s);
    sqlite3_close(db_);
  }
  struct File {
    std::string table;
    RecDef def;
  };
  // An unknown name throws std::out_of_range. The reference stays good for the life of this
  // object, because a std::map does not move its entries.
  const File& file(const std::string& name) { return files_.at(name); }
  // The statement belongs to this object, which finalizes it in the destructor; callers only bind,
  // step and reset it. Each call to direct prepares a new set, and the sets add up until then.
  sqlite3_stmt* prepare(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
        SQLITE_OK)
      std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(db_));
    made_.push_back(s);
    return s;
  }
  void exec(const std::string& sql) { sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

 private:
  sqlite3* db_ = nullptr;
  std::map<std::string, File> files_;
  std::vector<sqlite3_stmt*> made_;
};

// SQLite's pointer to the column holds only until the statement is stepped or reset, so the bytes
// are copied out. Assigning to the same string again reuses its buffer.
void copyData(std::string& to, sqlite3_stmt* s) {
  to.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)), size_t(sqlite3_column_bytes(s, 0)));
}

// The honest baseline: the records the print reads, straight from the tables in one read
// transaction, each statement prepared once and stepped.
double direct(Tables& t, BtSlotTable& bt, const print::Form& form) {
  const std::vector<Join> hj = joinsOf(bt, form.one, 1), lj = joinsOf(bt, form.one, 2);
  const Tables::File &head = t.file("ARJCHDR"), &line = t.file("ARJCLIN");
  sqlite3_stmt* heads = t.prepare("SELECT data FROM " + head.table + " WHERE k0 IS NOT NULL ORDER BY k0");
  // There is only a lower bound; the loop that steps this statement stops by itself at the next
  // invoice's first line.
  sqlite3_stmt* lines = t.prepare("SELECT data FROM " + line.table + " WHERE k0 >= ?1 ORDER BY k0");
  struct Find {
    sqlite3_stmt* s;
    // Points into the definition held by Tables, which outlives this call.
    const RecKey* key;
    int offset, size;
  };
  auto finds = [&](const std::vector<Join>& js) {
    std::vector<Find> out;
    for (const Join& j : js) {
      const Tables::File& f = t.file(j.location);
      // Key number 2, for example, searches column k2. LIMIT 1 takes one record even where several
      // share the key, as a Get Equal does.
      out.push_back({t.prepare("SELECT data FROM " + f.table + " WHERE k" + std::to_string(j.keyNo) +
                               " = ?1 LIMIT 1"),
                     &f.def.keys[size_t(j.keyNo)], j.offset, j.size});
    }
    return out;
  };
  const std::vector<Find> hf = finds(hj), lf = finds(lj);
  std::string h, l, joined;
  long found = 0;  // joined records: every join of the bench's invoices finds its record
  auto join = [&](const std::vector<Find>& fs, const std::string& rec) {
    for (const Find& f : fs) {
      // The key columns are compared with key images, not with the record's raw bytes, so the
      // value is converted by the joined file's own key definition first.
      const std::string image =
          keyImage(*f.key, rec.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.size)));
      // SQLITE_STATIC makes SQLite use the string's own bytes, so image must stay alive and
      // unchanged until the step below is done.
      sqlite3_bind_blob(f.s, 1, image.data(), int(image.size()), SQLITE_STATIC);
      if (sqlite3_step(f.s) == SQLITE_ROW) copyData(joined, f.s), ++found;
      // A statement that has been stepped must be reset before it can be bound again for the next
      // record.
      sqlite3_reset(f.s);
    }
  };
  const auto t0 = Clock::now();
  long records = 0;
  // Without this, SQLite would begin and end a read transaction around separate statements, and
  // that cost would be counted too.
  t.exec("BEGIN");
  while (sqlite3_step(heads) == SQLITE_ROW) {
    copyData(h, heads);
    // The scan starts at the first header on file, so the demo's own are skipped here: "1002"
    // sorts below "200001". The first bench invoice passes, because its eight bytes, padded,
    // compare greater than the six of number(1).
    if (h.compare(0, 8, number(1)) < 0) continue;
    join(hf, h);
    const std::string from = keyImage(line.def.keys[0], h.substr(0, 8) + std::string("\0\x80", 2));
    sqlite3_bind_blob(lines, 1, from.data(), int(from.size()), SQLITE_STATIC);
    while (sqlite3_step(lines) == SQLITE_ROW) {
      copyData(l, lines);
      if (l.compare(0, 8, h, 0, 8) != 0) break;
      join(lf, l);
      ++records;
    }
    // Ends this invoice's scan, which usually stops midway at a foreign line, so that the next
    // header can bind its own start.
    sqlite3_reset(lines);
  }
  // Reset before COMMIT, so that no open read keeps the transaction's snapshot alive past it.
  sqlite3_reset(heads);
  t.exec("COMMIT");
  const double secs = since(t0);
  if (records != static_cast<long>(kInvoices) * kLines)
    std::fprintf(stderr, "direct read %ld lines\n", records);
  // With two header joins and one line join, for example: 10,000 * (2 + 5 * 1) = 70,000 lookups
  // that must each find a record.
  const long joins = static_cast<long>(kInvoices) * static_cast<long>(hf.size() + kLines * lf.size());
  if (found != joins) std::fprintf(stderr, "direct read %ld of %ld joined records\n", found, joins);
  return secs;
}

// The demo company on the PostgreSQL server at url with 1,000 invoices, then loading the form
// and printing them through a proxy adding a millisecond to each round trip.
void acrossLan(const fs::path& self, const fs::path& dir, const std::string& url,
               const print::Report& report) {
  bench::LatencyProxy lan(url, std::chrono::milliseconds(1));
  const std::string demo = (dir / "pgdemo").string();
  // The setup is given the server's own URL, not the proxy's, so creating the demo does not pay
  // the added delay.
  if (lan.url().empty() || std::system((self.string() + "/orvsetup demo " + demo +
                                        " --backend postgresql --url '" + url + "' > /dev/null")
                                           .c_str()) != 0) {
    std::printf("PostgreSQL with 1 ms per round trip: not run (no proxy or no demo)\n");
    return;
  }
  loadInstall(demo + "/orvane.toml");
  BtSlotTable bt;
  fillInvoices(bt, 1, 1000);
  std::string k(64, ' '), d(128, ' ');
  Status st = Status::Ok;
  // The order matters: the fill ran on direct connections, which are stopped here; then the
  // installation's file is routed to the proxy, and only loading it again puts that into effect
  // for the measured work.
  BTRV(Op::Stop, st, k, 0, d, 0, 1);
  lan.route(demo + "/orvane.toml");
  loadInstall(demo + "/orvane.toml");
  print::Form form;
  std::vector<std::string> problems;
  // sends() is a running total, so each measurement notes it beforehand and subtracts.
  uint64_t sent = lan.sends();
  auto t0 = Clock::now();
  const bool loaded = print::loadForm(bt, kForm, form, problems);
  const double load = since(t0);
  const uint64_t loadTrips = lan.sends() - sent;
  // The designer's Load: the list of forms it offers, then the page with its files' fields.
  VxState S;
  EDITCONST(S);
  S.FORMNAME = "Untitled", S.PAGE = 1, S.RESWIN = 1;
  DEFGEOM(S);
  CLEARFORM(S);
  // Finding the form comes before the counter and the clock are read, so its round trips are not
  // charged to the Load.
  const Stored found = FORMFIND(S.BT, designerForms(), kForm);
  sent = lan.sends();
  t0 = Clock::now();
  const Titles titles = FORMTITLES(S.BT, designerForms());
  const PageRead page = LOADPAGE(S, found.form, 1);
  const double design = since(t0);
  const uint64_t designTrips = lan.sends() - sent;
  const bool designed = titles.status == Status::Ok && page.read && page.status == Status::Ok;
  print::Output out;
  out.textFile = (dir / "lan.txt").string();
  sent = lan.sends();
  t0 = Clock::now();
  // A form that failed to load skips the print; the time is then close to zero and the line says
  // FAILED. The range is "200001" to "201000", both included.
  const bool ok = loaded && print::printRun({kForm, number(1), number(1000), "120624", false, true}, out, report);
  const double printed = since(t0);
  const uint64_t printTrips = lan.sends() - sent;
  // Stopped while the proxy still exists, since lan is destroyed on return.
  BTRV(Op::Stop, st, k, 0, d, 0, 1);
  std::printf("PostgreSQL with 1 ms added per round trip: the designer's Load of the form (its "
              "list of forms, then page 1 with its files' fields) in %.3f s%s (%llu round trips)\n",
              design, designed ? "" : " (FAILED)", static_cast<unsigned long long>(designTrips));
  std::printf("PostgreSQL with 1 ms added per round trip: the form loaded in %.3f s (%llu round "
              "trips); 1,000 invoices printed to text in %.3f s%s (goal under 10 s), %llu round "
              "trips, %.2f an invoice\n",
              load, static_cast<unsigned long long>(loadTrips), printed, ok ? "" : " (FAILED)",
              static_cast<unsigned long long>(printTrips), static_cast<double>(printTrips) / 1000);
  bench::figure("print", "PostgreSQL, 1 ms per round trip: form load", load, "s", "");
  bench::figure("print", "PostgreSQL, 1 ms per round trip: the designer's Load of a form", design,
                "s", std::to_string(designTrips) + " round trips");
  bench::figure("print", "PostgreSQL, 1 ms per round trip: 1,000 invoices to text", printed, "s",
                "goal under 10 s");
}

// The PostgreSQL figures, on the server ORV_BENCH_PG names or on a private one.
void onPostgres(const fs::path& self, const fs::path& dir, const print::Report& report) {
  // Held here so that the server outlasts everything acrossLan does with it.
  bench::PgServer server;
  if (server.url().empty())
    std::printf("PostgreSQL: not run (%s)\n", server.why().c_str());
  else
    acrossLan(self, dir, server.url(), report);
}

void toStderr(std::string_view m) {
  // A string_view need not end in a zero byte, so its length is passed along.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(m.size()), m.data());
}

}  // namespace

int main(int argc, char** argv) {
  // --postgresql: only the PostgreSQL figures.
  const bool pgOnly = argc > 1 && std::string(argv[1]) == "--postgresql";
  // orvsetup is looked for beside this program, whatever the current directory is.
  const fs::path self = fs::read_symlink("/proc/self/exe").parent_path();
  // The process number keeps runs at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("bench_print." + std::to_string(getpid()));
  const std::string demo = (dir / "demo").string();
  fs::create_directories(dir);
  if (pgOnly) {
    onPostgres(self, dir, toStderr);
    fs::remove_all(dir);
    return 0;
  }
  if (std::system((self.string() + "/orvsetup demo " + demo + " > /dev/null").c_str()) != 0) {
    std::fprintf(stderr, "orvsetup demo failed\n");
    return 1;
  }
  loadInstall(demo + "/orvane.toml");
  setMessageSink(toStderr);
  BtSlotTable bt;
  fillInvoices(bt, 1, kInvoices);
  // Loaded for the two baselines, which take their joins from it; printRun is given the form's
  // name instead.
  print::Form form;
  std::vector<std::string> problems;
  if (!print::loadForm(bt, kForm, form, problems)) {
    std::fprintf(stderr, "the demo form cannot be loaded\n");
    return 1;
  }
  // The bench's invoices repeat one header whose stored totals are not its lines': printed as
  // stored.
  const print::PrintRequest req{kForm, number(1), number(kInvoices), "120624", false, true};
  const print::Report report = toStderr;

  Tables tables(demo);
  bench::Runs texts, directs, alone;
  bool textOk = true;
  // Seconds of one print of r to a text file; textOk goes false when it fails.
  auto printText = [&](const print::PrintRequest& r) {
    print::Output out;
    out.textFile = (dir / "invoices.txt").string();
    const auto t1 = Clock::now();
    // The print stands first in the condition, so that it still runs, and is timed, after an
    // earlier one has failed.
    textOk = print::printRun(r, out, report) && textOk;
    return since(t1);
  };
  // Taking the three sides in turn spreads the machine's other load over them, rather than letting
  // it fall on one.
  for (int round = 0; round < 5; ++round) {
    texts.add(printText(req));
    directs.add(direct(tables, bt, form));
    alone.add(readOnly(bt, form));
  }
  print::Output pdf;
  pdf.pdfFile = (dir / "invoices.pdf").string();
  auto t0 = Clock::now();
  const bool pdfOk = print::printRun(req, pdf, report);
  const double pdfTime = since(t0);
  const double pages = static_cast<double>(kInvoices);  // one page each
  // The same invoices, one PDF file each.
  print::Output perInvoice;
  perInvoice.pdfDir = (dir / "mail").string();
  t0 = Clock::now();
  const bool dirOk = print::printRun(req, perInvoice, report);
  const double dirTime = since(t0);
  // Deleting the 10,000 files comes after the time is taken.
  fs::remove_all(dir / "mail");

  // Ten invoices of a range, with 10,000 and then 100,000 invoices on file.
  const print::PrintRequest ten{kForm, number(5001), number(5010), "120624", false, true};
  auto tenRuns = [&] {
    bench::Runs r;
    for (int round = 0; round < 5; ++round) r.add(printText(ten));
    return r;
  };
  const bench::Runs ten10k = tenRuns();
  // Must stay after the rounds above: both baselines read to the end of the file and expect
  // exactly the first 10,000 invoices.
  fillInvoices(bt, kInvoices + 1, kMore);
  const bench::Runs ten100k = tenRuns();

  // The best run of each side is compared; the medians are printed beside it to show how far the
  // runs spread.
  const double text = texts.min(), base = directs.min(), old = alone.min();
  std::printf("%d invoices of %d lines through \"%s\"\n", kInvoices, kLines, kForm);
  std::printf("  text output                       %8.3f s   %s%s\n", text, texts.text().c_str(),
              textOk ? "" : "  (FAILED)");
  std::printf("  the same records read directly    %8.3f s   %s; text %.2fx (medians %.2fx)\n",
              base, directs.text().c_str(), text / base, texts.median() / directs.median());
  std::printf("  the same read through BTRV alone  %8.3f s   %s; text %.2fx (the baseline of earlier "
              "figures)\n",
              old, alone.text().c_str(), text / old);
  std::printf("  PDF output                        %8.3f s   %.0f pages a second%s\n", pdfTime,
              pages / pdfTime, pdfOk ? "" : "  (FAILED)");
  std::printf("  one PDF an invoice (--pdf-dir)    %8.3f s   %.0f files a second%s\n", dirTime,
              pages / dirTime, dirOk ? "" : "  (FAILED)");
  std::printf("  ten invoices of a range: %.3f s with %d invoices on file, %.3f s with %d (%.2fx; "
              "medians %.3f and %.3f s)\n",
              ten10k.min(), kInvoices, ten100k.min(), kMore, ten100k.min() / ten10k.min(),
              ten10k.median(), ten100k.median());
  char b[96];
  std::snprintf(b, sizeof b, "direct read %.3f s (%.2fx; medians %.2fx); goal at most 3x", base,
                text / base, texts.median() / directs.median());
  bench::figure("print", "text, 10,000 invoices", text, "s", b);
  std::snprintf(b, sizeof b, "through BTRV alone %.3f s (%.2fx), earlier baseline", old, text / old);
  bench::figure("print", "text, 10,000 invoices, against BTRV alone", text, "s", b);
  bench::figure("print", "PDF pages a second", pages / pdfTime, "pages/s", "goal at least 200");
  bench::figure("print", "PDF files a second, --pdf-dir", pages / dirTime, "files/s",
                "goal at least 100");
  std::snprintf(b, sizeof b, "%.3f s with 10,000 on file (%.2fx); goal at most 1.2x", ten10k.min(),
                ten100k.min() / ten10k.min());
  bench::figure("print", "ten invoices of a range, 100,000 on file", ten100k.min(), "s", b);
  Status st = Status::Ok;
  std::string k(64, ' '), d(128, ' ');
  // Ends the record manager's work on the demo before another installation is loaded and before
  // the directory is deleted.
  BTRV(Op::Stop, st, k, 0, d, 0, 1);
  onPostgres(self, dir, report);
  fs::remove_all(dir);
  // The exit code reflects failed prints only; a missed goal or a skipped PostgreSQL part leaves
  // it at 0.
  return textOk && pdfOk && dirOk ? 0 : 1;
}
