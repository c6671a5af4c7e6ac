// The reports over a company that has posted N transactions (100,000 unless given): each report
// written to a new text file, against reading the same records through the record manager alone
// (Get First, then Get Next to the end of each file the report reads), in the same run, each
// side five times in turn. Then the peak memory of orvreport for each report at a tenth of N
// and at N: a report streams, so the two are about the same. Then each report on PostgreSQL
// through a proxy adding a millisecond to every round trip, over a smaller company (2,000
// transactions, 500 items), against the same records read through the record manager alone
// with its reads held as a report holds them; --postgresql runs only that.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "bench/figures.h"
#include "bench/latency.h"
#include "bench/pgserver.h"
#include "bench/timing.h"
#include "postdata/journal_records.h"
#include "postdata/postcalc.h"
#include "postdata/postinst.h"
#include "postdata/postrec.h"
#include "recman/btrv.h"
#include "reports/report.h"
#include "runtime/install.h"
#include "runtime/system.h"

extern char** environ;

namespace {

using namespace orv;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFile = 20;
constexpr int kItems = 10000, kJobs = 500, kAccounts = 40, kRunLength = 1000, kLayers = 5;
constexpr int kLanItems = 500, kLanTransactions = 2000;

Status bt(OpCode op, std::string& key, std::string& data, int keyno = 0) {
  Status st = Status::Ok;
  BTRV(op, st, key, keyno, data, kFile, 0);
  return st;
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "bench_report: %s\n", what.c_str());
  std::exit(1);
}

std::string path(const std::string& file) {
  return "D:\\ORVANE\\CO1\\" + file;
}

// Replaces the records of a file with recs, in one transaction.
void fill(const std::string& file, const std::vector<std::string>& recs) {
  std::string key = path(file) + '\0', data(1, '\0');
  if (bt(Op::Open, key, data) != Status::Ok) fail("cannot open " + file);
  key.assign(255, ' ');
  data.assign(2000, ' ');
  (void)bt(Op::BeginTransaction, key, data);
  for (Status st = bt(Op::GetFirst, key, data); st == Status::Ok; st = bt(Op::GetFirst, key, data))
    if (bt(Op::Delete, key, data) != Status::Ok) fail("cannot empty " + file);
  for (const std::string& r : recs) {
    data = r;
    if (bt(Op::Insert, key, data) != Status::Ok) fail("cannot insert into " + file);
  }
  (void)bt(Op::EndTransaction, key, data);
  (void)bt(Op::Close, key, data);
}

// N transactions posted in runs of kRunLength, as the posting writes them: the journal, the
// job-cost records, the distribution lines and the history of the layers taken; the item
// locations of items items, five layers each; setup names the store (empty: SQLite).
void company(const std::string& dir, int n, int items = kItems, const std::string& setup = "") {
  const std::string cmd = "cd '" + dir + "' && rm -rf demo && '" + std::string(ORV_BIN_DIR) +
                          "/orvsetup' demo demo" + setup + " >/dev/null";
  if (std::system(cmd.c_str()) != 0) fail("orvsetup demo failed");
  loadInstall(dir + "/demo/orvane.toml");
  Arr1<int, 5> width{};
  width[1] = 5, width[2] = 3, width[3] = 3;
  std::vector<std::string> jrn, trn, dist, hist, locs, layers;
  for (int i = 0; i < items; ++i) {
    char item[32];
    std::snprintf(item, sizeof item, "BENCH-%05d", i);
    std::string loc(kLocLen, ' ');
    putText(loc, kItemLoc, std::string(item) + std::string(18 - std::strlen(item), ' ') + "MAIN ");
    putF64(loc, kLocCost, 2.5), putF64(loc, kLocOnHand, 10.0 * kLayers);
    locs.push_back(loc);
    for (int l = 0; l < kLayers; ++l)
      layers.push_back(layerRecord(getText(loc, kItemLoc),
                                   {"26010" + std::to_string(l + 1), 10, 2.0 + 0.1 * l}));
  }
  RunId run;
  for (int i = 0; i < n; ++i) {
    if (i % kRunLength == 0) {
      char t[16];
      std::snprintf(t, sizeof t, "%02d%02d%02d00", 8 + i / kRunLength / 3600 % 12,
                    i / kRunLength / 60 % 60, i / kRunLength % 60);
      run = {"20260115", t, "ST1"};
      JournalRun r;
      r.id = run, r.complete = true, r.device = 3;
      jrn.push_back(runRecord(r));
    }
    IvjcTxn t;
    char item[32], job[32], acct[16];
    std::snprintf(item, sizeof item, "BENCH-%05d", i % items);
    std::snprintf(job, sizeof job, "%05d%03d%03d", 10000 + i % kJobs, i % 7, i % 5);
    std::snprintf(acct, sizeof acct, "51%05d", i % kAccounts);
    t.item = item, t.desc = "BENCH ISSUE", t.loc = "MAIN", t.units = "      2.00";
    t.date = "011526", t.job = job, t.type = "M", t.cracct = "140000", t.dbacct = acct;
    const double amount = 2 * 2.25;
    JournalEntry e;
    e.seq = i % kRunLength + 1, e.amount = amount, e.txn = ivjcRecord(t);
    jrn.push_back(entryRecord(run, e));
    trn.push_back(jcTrnRecord(t, 2, amount));
    const std::string ref = fmtJobKey(t.job, width);
    dist.push_back(distRecord(t.cracct, t.date, ref, amount));
    dist.push_back(distRecord(t.dbacct, t.date, ref, -amount));
    hist.push_back(histRecord(t.item, t.loc, t.date, 2, 2.25));
  }
  fill("IVJCJRNL", jrn), fill("JCCURTRN", trn), fill("IVJCDIST", dist);
  fill("IVHIST", hist), fill("IVLOC", locs), fill("IVLAYER", layers);
}

// The baseline: every record of the files, Get First then Get Next, as a careful program
// reads them through the record manager.
size_t readAll(const std::vector<std::string>& files) {
  size_t n = 0;
  for (const std::string& f : files) {
    std::string key = path(f) + '\0', data(1, '\0');
    if (bt(Op::Open, key, data, -2) != Status::Ok) fail("cannot open " + f);
    key.assign(255, ' ');
    data.assign(400, ' ');
    for (Status st = bt(Op::GetFirst, key, data); st == Status::Ok; st = bt(Op::GetNext, key, data))
      ++n, data.resize(400);
    (void)bt(Op::Close, key, data);
  }
  return n;
}

// One report written to a text file in this process.
void runReport(ReportContext& ctx, ReportKind kind, const std::string& out) {
  std::unique_ptr<Report> r = makeReport(kind);
  if (Refusal no = r->open(ctx, Selection{}); !no.message.empty()) fail(no.message);
  std::FILE* f = std::fopen(out.c_str(), "wb");
  auto sink = pageSink(ctx.blk, {3, 61, 66, "01/15/26 12:00"}, [f](std::string_view b) {
    return std::fwrite(b.data(), 1, b.size(), f) == b.size();
  });
  writeReport(*r, *sink, nullptr);
  if (!sink->finish()) fail("the report was not written");
  std::fclose(f);
}

// Peak resident memory of orvreport writing the report, in kilobytes.
long peakMemory(const std::string& dir, const char* report) {
  const std::string exe = std::string(ORV_BIN_DIR) + "/orvreport";
  const std::string out = dir + "/mem.txt";
  std::vector<std::string> args = {exe, report, "--text", out};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    fail("cannot start orvreport");
  int st = 0;
  rusage ru{};
  if (wait4(pid, &st, 0, &ru) != pid || !WIFEXITED(st) || WEXITSTATUS(st) != 0)
    fail(std::string("orvreport ") + report + " failed");
  return ru.ru_maxrss;
}

struct Case {
  const char* name;
  ReportKind kind;
  std::vector<std::string> files;
};
const Case cases[] = {
    {"jobcost", ReportKind::JobCost, {"JCCURTRN"}},
    {"valuation", ReportKind::Valuation, {"IVLOC", "IVLAYER"}},
    {"distribution", ReportKind::Distribution, {"IVJCDIST"}},
    {"reconcile", ReportKind::Reconcile, {"IVJCJRNL", "JCCURTRN", "IVJCDIST", "IVHIST"}},
};

// The installation of toml as the reports find it.
ReportContext context(const std::string& toml) {
  loadInstall(toml);
  ReportContext ctx;
  ctx.blk = postBlockFromInstall();
  const CfgLocation cfg = CFGAREA();
  ctx.peek = [seg = cfg.segment](long off) { return cfgPeek(seg, static_cast<int>(off)); };
  return ctx;
}

// Each report over a company on the PostgreSQL server at url, reached through a proxy adding a
// millisecond to every round trip, against its records read alone with the reads held; each
// side three times in turn, and the round trips of one turn of each.
void acrossLan(const fs::path& tmp, const std::string& url) {
  bench::LatencyProxy lan(url, std::chrono::milliseconds(1));
  if (lan.url().empty()) {
    std::printf("PostgreSQL with 1 ms per round trip: not run (no proxy)\n");
    return;
  }
  company(tmp.string(), kLanTransactions, kLanItems, " --backend postgresql --url '" + url + "'");
  std::string k(64, ' '), d(128, ' ');
  Status st = Status::Ok;
  BTRV(Op::Stop, st, k, 0, d, 0, 1);
  const std::string toml = (tmp / "demo" / "orvane.toml").string();
  lan.route(toml);
  ReportContext ctx = context(toml);
  const std::string out = (tmp / "report.txt").string();
  std::printf("PostgreSQL with 1 ms added per round trip, reports over %d posted transactions "
              "(each side three times in turn):\n",
              kLanTransactions);
  for (const Case& c : cases) {
    orv::bench::Runs report, baseline;
    size_t records = 0;
    uint64_t reportTrips = 0, baseTrips = 0;
    for (int round = 0; round < 3; ++round) {
      uint64_t sent = lan.sends();
      auto t0 = Clock::now();
      {
        HeldReads held;
        records = readAll(c.files);
      }
      baseline.add(std::chrono::duration<double>(Clock::now() - t0).count());
      baseTrips = lan.sends() - sent;
      fs::remove(out);
      sent = lan.sends();
      t0 = Clock::now();
      runReport(ctx, c.kind, out);
      report.add(std::chrono::duration<double>(Clock::now() - t0).count());
      reportTrips = lan.sends() - sent;
    }
    std::printf("  %-12s %s, %llu round trips; reading its %zu records alone, held, %s, %llu "
                "round trips; ratio (min) %.2fx\n",
                c.name, report.text().c_str(), static_cast<unsigned long long>(reportTrips),
                records, baseline.text().c_str(), static_cast<unsigned long long>(baseTrips),
                report.min() / baseline.min());
    orv::bench::figure("bench_report",
                       std::string(c.name) + " on PostgreSQL, 1 ms per round trip, " +
                           std::to_string(kLanTransactions) + " posted transactions",
                       report.min(), "s",
                       std::to_string(reportTrips) + " round trips; its records alone, held, " +
                           std::to_string(baseline.min()) + " s, " + std::to_string(baseTrips) +
                           " round trips");
  }
  BTRV(Op::Stop, st, k, 0, d, 0, 1);
}

// The PostgreSQL figures, on the server ORV_BENCH_PG names or on a private one.
void onPostgres(const fs::path& tmp) {
  bench::PgServer server;
  if (server.url().empty())
    std::printf("PostgreSQL: not run (%s)\n", server.why().c_str());
  else
    acrossLan(tmp, server.url());
}

}  // namespace

int main(int argc, char** argv) {
  // --postgresql: only the PostgreSQL figures.
  const bool pgOnly = argc > 1 && std::string(argv[1]) == "--postgresql";
  const int n = argc > 1 && !pgOnly ? std::atoi(argv[1]) : 100000;
  const fs::path tmp = fs::temp_directory_path() / ("bench_report." + std::to_string(::getpid()));
  fs::create_directories(tmp);
  if (pgOnly) {
    onPostgres(tmp);
    fs::remove_all(tmp);
    return 0;
  }

  // Memory at a tenth of the transactions, then at all of them; the time at all of them. The
  // company is made by a process of its own, so that what it held is not counted as the
  // memory of the orvreport this process starts (a child's peak includes its parent's memory
  // at the start).
  long small[4], large[4];
  for (int size : {n / 10, n}) {
    const pid_t maker = ::fork();
    if (maker == 0) {
      company(tmp.string(), size);
      std::exit(0);
    }
    int st = 0;
    if (maker < 0 || ::waitpid(maker, &st, 0) != maker || !WIFEXITED(st) || WEXITSTATUS(st) != 0)
      fail("the company was not made");
    const std::string demo = (tmp / "demo").string();
    ::setenv("ORV_CONFIG", (demo + "/orvane.toml").c_str(), 1);
    for (int c = 0; c < 4; ++c) (size == n ? large : small)[c] = peakMemory(demo, cases[c].name);
  }
  ReportContext ctx = context((tmp / "demo" / "orvane.toml").string());
  const std::string out = (tmp / "report.txt").string();
  std::printf("reports over %d posted transactions (each side five times in turn):\n", n);
  for (int c = 0; c < 4; ++c) {
    orv::bench::Runs report, baseline;
    size_t records = 0;
    for (int round = 0; round < 5; ++round) {
      auto t0 = Clock::now();
      records = readAll(cases[c].files);
      baseline.add(std::chrono::duration<double>(Clock::now() - t0).count());
      // The last round's file goes before the clock starts: freeing it is none of the report's
      // work (it costs as much as a tenth of writing the valuation).
      fs::remove(out);
      t0 = Clock::now();
      runReport(ctx, cases[c].kind, out);
      report.add(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    const double ratio = report.min() / baseline.min();
    std::printf(
        "  %-12s %s; reading its %zu records alone %s; ratio (min) %.2fx, (median) %.2fx (at "
        "most 2x)\n"
        "  %-12s peak memory %ld kB at %d transactions, %ld kB at %d\n",
        cases[c].name, report.text().c_str(), records, baseline.text().c_str(), ratio,
        report.median() / baseline.median(), "", small[c], n / 10, large[c], n);
    orv::bench::figure(
        "bench_report",
        std::string(cases[c].name) + " over " + std::to_string(n) + " posted transactions",
        report.min(), "s", "reading its records alone " + std::to_string(baseline.min()) + " s");
    orv::bench::figure("bench_report",
                       std::string(cases[c].name) + " peak memory, " + std::to_string(n / 10) +
                           " -> " + std::to_string(n) + " transactions",
                       static_cast<double>(large[c]) / 1024, "MB",
                       std::to_string(static_cast<double>(small[c]) / 1024) + " MB");
  }
  Status st = Status::Ok;
  std::string k(64, ' '), d(128, ' ');
  BTRV(Op::Stop, st, k, 0, d, 0, 1);
  onPostgres(tmp);
  fs::remove_all(tmp);
  return 0;
}
