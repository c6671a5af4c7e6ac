// What the record manager costs over its database itself, on each backend: Get Equal, Get
// Next, Insert and Update through BTRV against a plain table with one index doing the same row
// work (SQLite's C API, or libpq on the same PostgreSQL server), in the same run, inside and
// outside a transaction; bytes per record; then commits per second (and SQLite's fsyncs per
// commit) against the plain table's. The PostgreSQL server is a private one unless ORV_BENCH_PG
// names one (its record files then stay there).
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "bench/figures.h"
#include "bench/pgserver.h"
#include "bench/synccount.h"
#include "bench/timing.h"
#include "recman/btrv.h"
#include "recman/recconfig.h"
#include "recman/recdef.h"
#include "recman/reckey.h"

namespace {

using namespace orv;
using Clock = std::chrono::steady_clock;

constexpr int RL = 100;
constexpr int N = 20000;          // records, and operations per cheap case
constexpr int Autocommits = 200;  // operations per case that syncs every time

// The single key is the four-byte integer at offset 0, where record() stores the id. All three
// files of the benchmark use this definition.
RecDef def() {
  RecDef s;
  s.reclen = RL;
  s.keys.push_back(RecKey{{RecSeg{0, 4, SegType::Integer}}});
  return s;
}

// Bytes 0 to 3 hold the id, 4 to 13 a name, 20 to 23 the version, and the rest stays blank. Id 100
// gets the name NAME3, since 100 % 97 is 3.
std::string record(int id, int version = 0) {
  std::string r(RL, ' ');
  putI32(r, 0, id);
  putText(r, 4, 10, "NAME" + std::to_string(id % 97));
  putI32(r, 20, version);
  return r;
}

Status bt(OpCode op, int file, std::string& key, std::string& data, int keyno = 0) {
  Status st = Status::Ok;
  BTRV(op, st, key, keyno, data, file, 1);
  return st;
}

// Wall-clock time, so waiting for the disk counts as well as the processor's work.
double seconds(const std::function<void()>& work) {
  auto t0 = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A failure unwinds to main, so that a private server is stopped on the way.
void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + " failed");
}

// The honest baseline: a plain table with one index, on the key, doing the same row work on
// a connection of our own, synced as ours.
struct Plain {
  virtual ~Plain() = default;
  virtual bool getEqual(int id, int64_t& rid, std::string& data) = 0;
  // The record after key id; id gets its key.
  virtual bool getNext(int64_t& id, std::string& data) = 0;
  // Every record in key order through one statement stepped row by row, each record's bytes
  // copied to data; how many.
  virtual int scan(std::string& data) = 0;
  virtual bool insert(const std::string& data) = 0;
  virtual bool set(int64_t rid, const std::string& data) = 0;
  virtual void exec(const char* sql) = 0;
  bool update(int id, int version) {
    int64_t rid;
    if (!getEqual(id, rid, old)) return false;
    return set(rid, record(id, version));
  }
  std::string old;  // the record an update reads, its buffer kept as a caller's would be
};

// SQLite on its C API.
struct PlainSqlite final : Plain {
  sqlite3* db = nullptr;
  sqlite3_stmt *eq = nullptr, *next = nullptr, *ins = nullptr, *upd = nullptr, *all = nullptr;

  explicit PlainSqlite(const std::string& path) {
    check(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "plain open");
    exec(
        "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
        "CREATE TABLE t(id INTEGER PRIMARY KEY, k INTEGER NOT NULL, data BLOB NOT NULL);"
        "CREATE UNIQUE INDEX t_k ON t(k)");
    prep(eq, "SELECT id, data FROM t WHERE k = ?1");
    prep(next, "SELECT k, data FROM t WHERE k > ?1 ORDER BY k LIMIT 1");
    prep(ins, "INSERT INTO t(k, data) VALUES(?1, ?2)");
    prep(upd, "UPDATE t SET data = ?2 WHERE id = ?1");
    prep(all, "SELECT k, data FROM t ORDER BY k");
  }
  ~PlainSqlite() override {
    for (auto* s : {eq, next, ins, upd, all}) sqlite3_finalize(s);
    sqlite3_close(db);
  }
  void prep(sqlite3_stmt*& s, const char* sql) {
    check(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) == SQLITE_OK,
          sql);
  }
  // One row of a read statement: id and data.
  bool row(sqlite3_stmt* s, int64_t& id, std::string& data) {
    bool found = sqlite3_step(s) == SQLITE_ROW;
    if (found) {
      id = sqlite3_column_int64(s, 0);
      data.assign(static_cast<const char*>(sqlite3_column_blob(s, 1)),
                  size_t(sqlite3_column_bytes(s, 1)));
    }
    sqlite3_reset(s);
    return found;
  }
  bool getEqual(int id, int64_t& rid, std::string& data) override {
    sqlite3_bind_int64(eq, 1, id);
    return row(eq, rid, data);
  }
  bool getNext(int64_t& id, std::string& data) override {
    sqlite3_bind_int64(next, 1, id);
    return row(next, id, data);
  }
  int scan(std::string& data) override {
    int n = 0;
    for (; sqlite3_step(all) == SQLITE_ROW; ++n)
      data.assign(static_cast<const char*>(sqlite3_column_blob(all, 1)),
                  size_t(sqlite3_column_bytes(all, 1)));
    sqlite3_reset(all);
    return n;
  }
  bool step(sqlite3_stmt* s) {
    bool ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
    return ok;
  }
  bool insert(const std::string& data) override {
    sqlite3_bind_int64(ins, 1, getI32(data, 0));
    sqlite3_bind_blob(ins, 2, data.data(), int(data.size()), SQLITE_STATIC);
    return step(ins);
  }
  bool set(int64_t rid, const std::string& data) override {
    sqlite3_bind_int64(upd, 1, rid);
    sqlite3_bind_blob(upd, 2, data.data(), int(data.size()), SQLITE_STATIC);
    return step(upd);
  }
  void exec(const char* sql) override { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

// PostgreSQL through libpq, with prepared statements, in a schema of its own on the server.
struct PlainPg final : Plain {
  PGconn* c;
  std::string schema;

  PlainPg(const std::string& url, std::string name) : c(PQconnectdb(url.c_str())), schema(name) {
    check(PQstatus(c) == CONNECTION_OK, "plain connect");
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    // The session as the record manager's: reads by index.
    exec(("DROP SCHEMA IF EXISTS " + schema + " CASCADE; CREATE SCHEMA " + schema +
          "; SET search_path = " + schema + "; SET enable_seqscan = off" +
          "; CREATE TABLE t(id BIGSERIAL PRIMARY KEY, k BIGINT NOT NULL, data BYTEA NOT NULL);"
          "CREATE UNIQUE INDEX t_k ON t(k)")
             .c_str());
    prep("eq", "SELECT id, data FROM t WHERE k = $1");
    prep("next", "SELECT k, data FROM t WHERE k > $1 ORDER BY k LIMIT 1");
    prep("ins", "INSERT INTO t(k, data) VALUES($1, $2)");
    prep("upd", "UPDATE t SET data = $2 WHERE id = $1");
  }
  ~PlainPg() override {
    exec(("DROP SCHEMA " + schema + " CASCADE").c_str());
    PQfinish(c);
  }
  void prep(const char* name, const char* sql) {
    PGresult* r = PQprepare(c, name, sql, 0, nullptr);
    check(PQresultStatus(r) == PGRES_COMMAND_OK, sql);
    PQclear(r);
  }
  // Runs a prepared statement on a number and, when given, bytes; results come in binary.
  PGresult* run(const char* name, int64_t n, const std::string* bytes = nullptr) {
    std::string num = std::to_string(n);
    const char* values[] = {num.c_str(), bytes ? bytes->data() : nullptr};
    int lengths[] = {0, bytes ? int(bytes->size()) : 0}, formats[] = {0, 1};
    return PQexecPrepared(c, name, bytes ? 2 : 1, values, lengths, formats, 1);
  }
  static int64_t i64(const PGresult* r, int col) {
    const auto* p = reinterpret_cast<const unsigned char*>(PQgetvalue(r, 0, col));
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
    return int64_t(v);
  }
  bool row(PGresult* r, int64_t& id, std::string& data) {
    bool found = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
    if (found) {
      id = i64(r, 0);
      data.assign(PQgetvalue(r, 0, 1), size_t(PQgetlength(r, 0, 1)));
    }
    PQclear(r);
    return found;
  }
  bool done(PGresult* r) {
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK && std::atoi(PQcmdTuples(r)) == 1;
    PQclear(r);
    return ok;
  }
  bool getEqual(int id, int64_t& rid, std::string& data) override {
    return row(run("eq", id), rid, data);
  }
  bool getNext(int64_t& id, std::string& data) override { return row(run("next", id), id, data); }
  // The rows come one by one as the server sends them (libpq's single-row mode).
  int scan(std::string& data) override {
    int n = 0;
    check(PQsendQueryParams(c, "SELECT k, data FROM t ORDER BY k", 0, nullptr, nullptr, nullptr,
                            nullptr, 1) == 1,
          "scan");
    PQsetSingleRowMode(c);
    while (PGresult* r = PQgetResult(c)) {
      if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
        data.assign(PQgetvalue(r, 0, 1), size_t(PQgetlength(r, 0, 1)));
        ++n;
      }
      PQclear(r);
    }
    return n;
  }
  bool insert(const std::string& data) override { return done(run("ins", getI32(data, 0), &data)); }
  bool set(int64_t rid, const std::string& data) override { return done(run("upd", rid, &data)); }
  void exec(const char* sql) override { PQclear(PQexec(c, sql)); }
};

// Through BTRV, file number 1, with a key buffer and a record buffer kept as a program keeps
// its own.
struct Btrv {
  std::string k = std::string(4, ' '), d = std::string(RL, ' ');

  bool getEqual(int id) {
    putI32(k, 0, id);
    return bt(Op::GetEqual, 1, k, d) == Status::Ok;
  }
  int scan() {
    int n = 0;
    for (Status st = bt(Op::GetFirst, 1, k, d); st == Status::Ok; st = bt(Op::GetNext, 1, k, d))
      ++n;
    return n;
  }
  bool insert(const std::string& data) {
    d = data;
    return bt(Op::Insert, 1, k, d) == Status::Ok;
  }
  bool update(int id, int version) {
    if (!getEqual(id)) return false;
    d = record(id, version);
    return bt(Op::Update, 1, k, d) == Status::Ok;
  }
};

struct Row {
  const char* what;
  int ops;
  double ours, direct;              // best runs
  double oursMedian, directMedian;  // median runs
  double oursSyncs, directSyncs;    // per operation
};

// One backend's side of the run: where its record files go and its baseline.
struct Backend {
  const char* name;   // as the figures say it
  std::string label;  // the prefix of its figures
  RecConfig config;
  Plain& plain;
  bool syncsHere;  // its syncs are this process's (not a server's)
};

void print(const Backend& b, const Row& r) {
  std::printf("%-44s %8.0f /s %8.0f /s   %5.2fx  %5.2fx", r.what, r.ops / r.ours,
              r.ops / r.direct, r.ours / r.direct, r.oursMedian / r.directMedian);
  if (b.syncsHere) std::printf("   %4.1f %4.1f", r.oursSyncs, r.directSyncs);
  std::printf("\n");
  char plain[80];
  std::snprintf(plain, sizeof plain, "plain table %.0f /s (%.2fx; medians %.2fx)",
                r.ops / r.direct, r.ours / r.direct, r.oursMedian / r.directMedian);
  orv::bench::figure("recman", b.label + r.what, r.ops / r.ours, "/s", plain);
}

// The operations through BTRV against the plain table, then the commits; dir names the
// record files (a scratch directory).
void measure(Backend& b, const std::string& dir) {
  configureRecords(b.config);
  std::string ours = dir + "/OURS.DAT";
  {
    std::string k = ours + '\0', d = createBuffer(def());
    check(bt(Op::Create, 0, k, d) == Status::Ok, "create");
  }
  {
    std::string k = ours + '\0', d(1, '\0');
    check(bt(Op::Open, 1, k, d) == Status::Ok, "open");
  }
  Plain& sq = b.plain;
  Btrv us;
  std::mt19937 rnd(7);
  std::vector<int> ids(N);
  for (int i = 0; i < N; ++i) ids[i] = i * 7 % N;  // not in key order
  std::vector<int> probes(N);
  for (int& p : probes) p = ids[rnd() % N];

  std::vector<Row> rows;
  std::string kx, dx(RL, ' ');
  // Both sides run reps times, alternating, and the best time of each counts: the machine's
  // other work then weighs on the ratio as little as it can. Each run gets its number.
  auto compare = [&](const char* what, int ops, int reps, const std::function<void(int)>& a,
                     const std::function<void(int)>& c) {
    orv::bench::Runs ta, tb;
    long sa = 0, sb = 0;
    // Other programs' writes still on their way to the disk are not charged to either
    // side's commits.
    for (int r = 0; r < reps; ++r) {
      sync();
      long s0 = gSyncs;
      ta.add(seconds([&] { a(r); }));
      sync();
      long s1 = gSyncs;
      tb.add(seconds([&] { c(r); }));
      sa += s1 - s0, sb += gSyncs - s1;
    }
    rows.push_back({what, ops, ta.min(), tb.min(), ta.median(), tb.median(),
                    double(sa) / reps / ops, double(sb) / reps / ops});
  };
  constexpr int Reps = 5, Batch = N / Reps;
  compare(
      "Insert, in a transaction", Batch, Reps,
      [&](int r) {
        check(bt(Op::BeginTransaction, 0, kx, dx) == Status::Ok, "begin");
        for (int i = r * Batch; i < (r + 1) * Batch; ++i)
          check(us.insert(record(ids[i])), "insert");
        check(bt(Op::EndTransaction, 0, kx, dx) == Status::Ok, "end");
      },
      [&](int r) {
        sq.exec("BEGIN");
        for (int i = r * Batch; i < (r + 1) * Batch; ++i)
          check(sq.insert(record(ids[i])), "direct insert");
        sq.exec("COMMIT");
      });
  compare(
      "Insert, each committed", Autocommits / 2, 2,
      [&](int r) {
        for (int i = 0; i < Autocommits / 2; ++i)
          check(us.insert(record(N + r * Autocommits / 2 + i)), "insert");
      },
      [&](int r) {
        for (int i = 0; i < Autocommits / 2; ++i)
          check(sq.insert(record(N + r * Autocommits / 2 + i)), "direct insert");
      });
  for (bool txn : {false, true}) {
    auto in = [&](const std::function<void()>& f) {
      return [&, f](int) {
        if (txn) check(bt(Op::BeginTransaction, 0, kx, dx) == Status::Ok, "begin");
        f();
        if (txn) check(bt(Op::EndTransaction, 0, kx, dx) == Status::Ok, "end");
      };
    };
    auto inDirect = [&](const std::function<void()>& f) {
      return [&, f](int) {
        if (txn) sq.exec("BEGIN");
        f();
        if (txn) sq.exec("COMMIT");
      };
    };
    compare(txn ? "Get Equal, in a transaction" : "Get Equal", N, Reps, in([&] {
              for (int id : probes) check(us.getEqual(id), "get equal");
            }),
            inDirect([&] {
              std::string d;
              int64_t rid;
              for (int id : probes) check(sq.getEqual(id, rid, d), "direct equal");
            }));
    int total = N + Autocommits;
    compare(txn ? "Get Next, in a transaction" : "Get Next", total, Reps,
            in([&] { check(us.scan() == total, "scan"); }), inDirect([&] {
              std::string d;
              check(sq.scan(d) == total, "direct scan");
            }));
    // Outside a transaction with the reads held (read ahead on PostgreSQL), against the
    // stepped statement.
    if (!txn)
      compare("Get Next, reads held", total, Reps, [&](int) {
                HeldReads held;
                check(us.scan() == total, "scan");
              },
              [&](int) {
                std::string d;
                check(sq.scan(d) == total, "direct scan");
              });
    // Against a seek for each record, the baseline of earlier figures.
    compare(txn ? "Get Next, in a transaction, against re-seeks" : "Get Next, against re-seeks",
            total, Reps, in([&] { check(us.scan() == total, "scan"); }), inDirect([&] {
              int64_t id = -1;
              std::string d;
              int n = 0;
              while (sq.getNext(id, d)) ++n;
              check(n == total, "direct scan");
            }));
    int updates = txn ? N : Autocommits / 2;
    int version = 0;  // every update writes new contents
    compare(txn ? "Update, in a transaction" : "Update, each committed", updates, txn ? Reps : 2,
            in([&] {
              for (int i = 0; i < updates; ++i) check(us.update(probes[i], ++version), "update");
            }),
            inDirect([&] {
              for (int i = 0; i < updates; ++i)
                check(sq.update(probes[i], ++version), "direct update");
            }));
  }
  std::printf("%s (best of each side's runs, alternating; ratio of the best and of the medians)\n"
              "%-44s %11s %11s   %6s  %6s%s\n",
              b.name, "operation", "BTRV", "plain", "best", "median",
              b.syncsHere ? "   syncs/op" : "");
  for (const Row& r : rows) print(b, r);
  if (b.syncsHere) {
    auto bytes = [](const std::string& path) { return double(std::filesystem::file_size(path)); };
    int records = N + Autocommits;
    double plainBytes = bytes(dir + "/plain.db") / records;
    std::printf(
        "bytes per record of %d bytes: %.0f in the directory's database, %.0f in the plain "
        "table\n",
        RL, bytes(dir + "/records.db") / records, plainBytes);
    char plainText[48];
    std::snprintf(plainText, sizeof plainText, "plain table %.0f", plainBytes);
    orv::bench::figure("recman", b.label + "bytes per record of " + std::to_string(RL) + " bytes",
                       bytes(dir + "/records.db") / records, "bytes", plainText);
  }

  // Commits: one record updated in each of 1 and 3 files per transaction, against the same
  // updates of the plain table's records, committed as often.
  for (int f = 2; f <= 3; ++f) {
    std::string path = dir + "/F" + std::to_string(f) + ".DAT";
    std::string k = path + '\0', d = createBuffer(def());
    check(bt(Op::Create, 0, k, d) == Status::Ok, "create");
    k = path + '\0', d.assign(1, '\0');
    check(bt(Op::Open, f, k, d) == Status::Ok, "open");
    for (int id = 0; id < 10; ++id) {
      std::string kk(14, ' '), dd = record(id);
      check(bt(Op::Insert, f, kk, dd) == Status::Ok, "insert");
    }
  }
  for (int nfiles : {1, 3}) {
    constexpr int Commits = 200;
    long syncs0 = gSyncs;
    double t = seconds([&] {
      for (int c = 0; c < Commits; ++c) {
        check(bt(concurrently(Op::BeginTransaction), 0, kx, dx) == Status::Ok, "begin");
        for (int f = 1; f <= nfiles; ++f) {
          std::string k = record(c % 10).substr(0, 4), d(RL, ' ');
          check(bt(withLock(Op::GetEqual, Lock::SingleNoWait), f, k, d) == Status::Ok,
                "locked read");
          putI32(d, 24, c);
          check(bt(Op::Update, f, k, d) == Status::Ok, "update");
        }
        check(bt(Op::EndTransaction, 0, kx, dx) == Status::Ok, "end");
      }
    });
    double syncs = double(gSyncs - syncs0) / Commits;
    double tp = seconds([&] {
      for (int c = 0; c < Commits; ++c) {
        sq.exec("BEGIN");
        for (int f = 1; f <= nfiles; ++f)
          check(sq.update(ids[(c % 10) * 3 + f - 1], c), "direct update");
        sq.exec("COMMIT");
      }
    });
    std::printf("transaction updating %d file%s: %6.0f commits/s, plain table %6.0f commits/s",
                nfiles, nfiles > 1 ? "s" : " ", Commits / t, Commits / tp);
    if (b.syncsHere) std::printf(", %.1f fsyncs per commit", syncs);
    std::printf("\n");
    char what[48], base[64];
    std::snprintf(what, sizeof what, "transaction updating %d file%s", nfiles,
                  nfiles > 1 ? "s" : "");
    if (b.syncsHere)
      std::snprintf(base, sizeof base, "plain table %.0f /s; %.1f fsyncs per commit", Commits / tp,
                    syncs);
    else
      std::snprintf(base, sizeof base, "plain table %.0f /s (%.2fx)", Commits / tp, t / tp);
    orv::bench::figure("recman", b.label + what, Commits / t, "commits/s", base);
  }
  std::string k, d;
  (void)bt(Op::Stop, 0, k, d);
}

}  // namespace

int runBenchmarks() {
  std::string dir = (std::filesystem::temp_directory_path() / "bench_recmanXXXXXX").string();
  check(mkdtemp(dir.data()) != nullptr, "scratch directory");
  RecConfig config;
  config.station = "bench";
  {
    PlainSqlite plain(dir + "/plain.db");
    Backend sqlite{"SQLite", "", config, plain, true};
    measure(sqlite, dir);
  }
  // The same on a PostgreSQL server, its record files named by another directory.
  orv::bench::PgServer server;
  if (server.url().empty()) {
    std::printf("PostgreSQL: not run (%s)\n", server.why().c_str());
  } else {
    config.backend = "postgresql";
    config.url = server.url();
    // A record file goes only into a directory that exists on this host, on either backend.
    std::string pgdir = dir + "/pg";
    std::filesystem::create_directories(pgdir);
    std::string schema = "bench_plain_" + std::to_string(getpid());
    PlainPg plain(server.url(), schema);
    Backend pg{"PostgreSQL", "PostgreSQL: ", config, plain, false};
    measure(pg, pgdir);
  }
  std::filesystem::remove_all(dir);
  return 0;
}

int main() {
  try {
    return runBenchmarks();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_recman: %s\n", e.what());
    return 1;
  }
}
