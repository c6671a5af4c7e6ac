// The posting run against the bare record operations: 10,000 pending transactions (or as many
// as its argument says; half of the items with cost layers, history and usage on) posted to a
// disk recap, then the very same record-manager calls, commits included, replayed straight on a
// copy of the starting files, replayed once more without the journal's calls (what the posting
// cost before it), and the same row work (a plain table per file with an index on its first
// key, the same commits) through SQLite's C API and by the sqlite3 shell on one database file.
// And the record manager's own SQL statements, taken from an untimed run of the posting (texts,
// values bound, steps, BEGIN and COMMIT among them), replayed through SQLite's C API on a copy
// of the starting files, each text prepared once: after each replay every table of the files
// must hold what the posting left, or the benchmark fails.
// Syncs per commit, and opening the files with Stat after the posting against before it. Then
// the posting with its files on PostgreSQL (a private server unless ORV_BENCH_PG names one;
// its record files stay there) against the same calls replayed and the same row work on plain
// tables through libpq, one round trip a statement and pipelined; and all of it once more
// through a proxy adding 1 ms a round trip. `bench_posting --postgresql` runs the PostgreSQL
// side alone.
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/text.h"
#include "bench/figures.h"
#include "bench/latency.h"
#include "bench/pgserver.h"
#include "bench/synccount.h"
#include "bench/timing.h"
#include "postdata/postrec.h"
#include "posting/journal.h"
#include "posting/postrun.h"
#include "recman/btrv.h"
#include "recman/recdef.h"
#include "recman/reckey.h"
#include "recman/recstore.h"
#include "runtime/install.h"

namespace {

struct Call {
  orv::OpCode op;
  int keyno, fileno, mode;
  orv::Status status;
  std::string key, data;
};
std::vector<Call> gTrace;

// Every record-manager call of the posting, as made and with the status it gave.
struct Recorder : orv::CallWatcher {
  void call(orv::OpCode op, const std::string& key, int keyno, const std::string& data, int file,
            int mode) override {
    gTrace.push_back({op, keyno, file, mode, orv::Status::Ok, key, data});
  }
  void done(orv::Status st) override { gTrace.back().status = st; }
};
Recorder gRecorder;

// Every SQL statement the SQLite store ran in the posting, as it ran them.
struct SqlEvent {
  enum Kind { Began, Row, Ended } kind;
  const void* stmt;
  bool done;
  std::string sql, expanded;
};
std::vector<SqlEvent> gSql;
struct SqlRecorder : orv::StatementWatcher {
  void began(const void* s, const char* sql, const char* expanded) override {
    gSql.push_back({SqlEvent::Began, s, false, sql, expanded});
  }
  void row(const void* s) override { gSql.push_back({SqlEvent::Row, s, false, "", ""}); }
  void ended(const void* s, bool done) override {
    gSql.push_back({SqlEvent::Ended, s, done, "", ""});
  }
};
SqlRecorder gSqlRecorder;

using namespace orv;
using Clock = std::chrono::steady_clock;
constexpr int kItems = 2000;
int kTxns = 10000;  // pending transactions; fewer on PostgreSQL, whose commits wait on its disk

Status bt(OpCode op, int file, std::string& key, std::string& data) {
  Status st = Status::Ok;
  BTRV(op, st, key, 0, data, file, 1);
  return st;
}
void stop() {
  std::string k, d;
  (void)bt(Op::Stop, 0, k, d);
}

// Gives the installation's name for a file, not a host path. It works only once loadInstall has
// read the drive table, which puts C: at the benchmark's directory.
std::string path(const char* name) {
  return std::string("C:\\ACCT\\CO1\\") + name;
}

void create(const char* name, int reclen, std::vector<RecSeg> segs, bool dup) {
  RecDef def;
  def.reclen = reclen;
  RecKey k;
  k.segs = std::move(segs), k.dup = dup;
  def.keys.push_back(k);
  std::string key = path(name) + '\0', data = createBuffer(def);
  if (bt(Op::Create, 0, key, data) != Status::Ok)
    throw std::runtime_error(std::string("cannot create ") + name);
}

void load(const char* name, const std::vector<std::string>& recs) {
  std::string key = path(name) + '\0', data(1, '\0');
  (void)bt(Op::Open, 1, key, data);
  (void)bt(Op::BeginTransaction, 1, key, data);
  for (const std::string& r : recs) {
    data = r;
    if (bt(Op::Insert, 1, key, data) != Status::Ok)
      throw std::runtime_error(std::string("cannot load ") + name);
  }
  (void)bt(Op::EndTransaction, 1, key, data);
  (void)bt(Op::Close, 1, key, data);
}

std::string itemOf(int i) {
  // Room for an 18-byte item field and the NUL; item 42 becomes ITEM00042.
  char b[19];
  std::snprintf(b, sizeof b, "ITEM%05d", i);
  return b;
}

void seed() {
  create("IVJC", 106, {{0, 18}, {48, 5}}, true);
  create("JCCURTRN", 110, {{0, 26}}, true);
  create("IVJCDIST", 60, {{0, 8}}, true);
  create("JCONE", 162, {{0, 2}}, false);
  create("IVITMLOC", 160, {{0, 23}}, false);
  create("IVLAYERS", 45, {{0, 29}}, true);
  create("IVHISTRY", 64, {{0, 29}}, true);
  create("IVUSAGE", 535, {{0, 23}}, false);
  create("JCCONTRL", 64, {{0, 2}}, false);
  // The journal as an installation has it, so that every side starts from the same files.
  std::string jkey = path("IVJCJRNL") + '\0', jdata = createBuffer(journalDef());
  if (bt(Op::Create, 0, jkey, jdata) != Status::Ok)
    throw std::runtime_error("cannot create IVJCJRNL");
  JobSegments s;
  s.width[1] = 5, s.width[2] = 3, s.width[3] = 3;
  s.name[1] = "JOB", s.name[2] = "PHASE", s.name[3] = "COST";
  load("JCONE", {r2Record(s)});
  std::vector<std::string> loc, layers, ivjc;
  for (int i = 0; i < kItems; ++i) {
    std::string il(23, ' ');
    putText(il, 0, 18, itemOf(i)), putText(il, 18, 5, "MAIN");
    std::string r(160, ' ');
    putText(r, 0, 23, il), putF64(r, kLocCost, 4.25), putF64(r, kLocOnHand, 1000);
    loc.push_back(r);
    if (i % 2 == 0)
      for (const char* d : {"890101", "900101", "910101"})
        layers.push_back(layerRecord(il, {d, 7, 2.5}));
  }
  for (int t = 0; t < kTxns; ++t) {
    char units[11], job[21];
    std::snprintf(units, sizeof units, "%d.%d", 1 + t % 9, t % 4);
    std::snprintf(job, sizeof job, "%05d%03d%03d", 10000 + t % 50, t % 7, t % 11);
    ivjc.push_back(ivjcRecord({itemOf(t % kItems), "BENCH ITEM", "MAIN", units, "052391", job, "M",
                               "14000000", "50001000"}));
  }
  load("IVITMLOC", loc), load("IVLAYERS", layers), load("IVJC", ivjc);
}

// Borrows the FILE that main opens and closes, so close() leaves it open. Each write is flushed,
// which makes handing the recap to the system part of the posting's time.
struct FileOut : ReportChannel {
  FILE* out;
  explicit FileOut(FILE* f) : out(f) {}
  size_t write(std::string_view s) override {
    size_t n = std::fwrite(s.data(), 1, s.size(), out);
    std::fflush(out);
    return n;
  }
  std::string error() const override { return "BENCH.OUT: write failed"; }
  int errorNumber() const override { return 57; }
  void retry() override {}
  int close() override { return 0; }
};

// Answers every prompt with a fixed value, so the run needs no operator and takes the same path
// each round.
struct BenchUi : PostUi {
  FILE* out;
  explicit BenchUi(FILE* f) : out(f) {}
  void openingFile(std::string_view) override {}
  bool lockActive() override { return false; }
  void updateConflict() override {}
  void serverGone() override {}
  void fatal(const FatalCall& c) override { std::fprintf(stderr, "fatal status %d\n", c.status); }
  void runError(std::string_view what) override {
    std::fprintf(stderr, "error %s\n", std::string(what).c_str());
  }
  void noTransactions() override {}
  std::optional<RecapOutput> chooseOutput(PostBlock&) override {
    RecapOutput o;
    o.DEVICE = 3, o.PGLEN = 66, o.LPP = 61;
    // The channel is shared with the posting, but the FILE behind it is not owned by it and must
    // stay open until MATXFER returns.
    o.channel = std::make_shared<FileOut>(out);
    return o;
  }
  bool outputFailed(int, std::string_view) override { return false; }
  bool unlisted(int, std::string_view, std::string_view, std::string_view) override {
    return false;
  }
  int chooseRun(const std::vector<std::string>&) override { return 0; }
  void showReport(std::string_view) override {}
  void processing() override {}
  void showItem(std::string_view) override {}
  void pageStatus() override {}
  bool escPending() override { return false; }
  bool confirmAbort() override { return false; }
  void ending(std::string_view) override {}
  // A fixed date and time, so that no round's records depend on when it ran.
  std::pair<std::string, std::string> now() override { return {"20261222", "10000000"}; }
  void show() override {}
  void waiting(std::string_view) override {}
  void waited() override {}
  bool stopping() override { return false; }
  void pause(int) override {}
};

// Built anew for each round, so nothing the posting changes in the block carries over to the next.
PostBlock block() {
  PostBlock b;
  b.ENTERKEY = "\r", b.ESCKEY = "\x1b", b.MODLIST = "JC,IV,", b.ROOTDIR = "\\ACCT";
  b.SUBDIR = {"\\CO1", "\\WORK", "\\WORK"};
  b.SLOTPATH[0] = "C:", b.SLOTNAME[1] = "JC";
  const char* names[] = {"IVITMLOC", "IVLAYERS", "IVHISTRY", "IVUSAGE"};
  // Slot s takes names[s - 2]: slot 2 is IVITMLOC and slot 5 is IVUSAGE. The loop's bounds and the
  // array have to change together.
  for (int s = 2; s <= 5; ++s) b.SLOTNAME[s] = names[s - 2];
  b.SLOTNAME[10] = "JCCONTRL";
  for (int s : {2, 3, 4, 5, 10}) b.SLOTPATH[s] = "C:\\ACCT\\CO1", b.SLOTMODE[s] = 1;
  b.COSTMETH = "F", b.IVHIST = "Y", b.IVUSAGE = "Y";
  return b;
}

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// An SQL blob literal: the bytes A and NUL become X'4100'. Quotes and NULs inside a record
// therefore cannot break the script.
std::string blob(std::string_view bytes) {
  return "X'" + hex(bytes) + "'";
}

// The definition of the file at host path, through Stat.
RecDef defOf(const std::string& host) {
  std::string key = host + '\0', data(1, '\0');
  (void)bt(Op::Open, 1, key, data);
  data.assign(512, ' ');
  (void)bt(Op::Stat, 1, key, data);
  RecDef def;
  (void)parseCreateBuffer(data, def);
  (void)bt(Op::Close, 1, key, data);
  return def;
}

// The row work of the traced calls on plain tables, one per file with rows found by the first
// key's bytes: the starting records of each table, and the posting's statements.
struct RowOp {
  enum Kind { Begin, Commit, Rollback, AtLeast, After, First, Insert, Update, Delete } kind;
  int table;
  std::string k, data;
};
struct RowWork {
  std::map<int, std::vector<std::pair<std::string, std::string>>> start;  // table -> (k, data)
  std::vector<RowOp> ops;
};

// startDir holds the files as they were before the posting.
RowWork rowWork(const std::string& startDir, const std::vector<Call>& calls) {
  RowWork w;
  std::map<int, RecDef> defs;  // by file number
  for (const Call& c : calls) {
    Op base = c.op.op();
    if (base == Op::Open) {
      std::string name = c.key.substr(c.key.rfind('\\') + 1);
      name = name.substr(0, name.find('\0'));
      defs[c.fileno] = defOf(startDir + "/" + name);
      auto& rows = w.start[c.fileno];
      rows.clear();
      std::string key = startDir + "/" + name + '\0', data(1, '\0');
      (void)bt(Op::Open, 1, key, data);
      data.assign(size_t(defs[c.fileno].reclen), ' ');
      for (Status st = bt(Op::GetFirst, 1, key, data); st == Status::Ok;
           st = bt(Op::GetNext, 1, key, data))
        rows.emplace_back(keyBytes(defs[c.fileno].keys[0], data), data);
      (void)bt(Op::Close, 1, key, data);
      continue;
    }
    if (base == Op::BeginTransaction) w.ops.push_back({RowOp::Begin, 0, "", ""});
    if (base == Op::EndTransaction) w.ops.push_back({RowOp::Commit, 0, "", ""});
    if (base == Op::AbortTransaction) w.ops.push_back({RowOp::Rollback, 0, "", ""});
    if (!defs.count(c.fileno)) continue;
    const RecDef& def = defs[c.fileno];
    std::string k = def.keys.empty() ? "" : c.key.substr(0, size_t(keyLength(def.keys[0])));
    switch (base) {
      case Op::GetEqual:
      case Op::GetGreaterOrEqual:
        w.ops.push_back({RowOp::AtLeast, c.fileno, k, ""});
        break;
      case Op::GetNext:
      case Op::GetGreater:
        w.ops.push_back({RowOp::After, c.fileno, k, ""});
        break;
      case Op::GetFirst:
        w.ops.push_back({RowOp::First, c.fileno, "", ""});
        break;
      case Op::Insert:
        w.ops.push_back({RowOp::Insert, c.fileno, keyBytes(def.keys[0], c.data), c.data});
        break;
      case Op::Update:
        w.ops.push_back({RowOp::Update, c.fileno, keyBytes(def.keys[0], c.data), c.data});
        break;
      case Op::Delete:
        w.ops.push_back({RowOp::Delete, c.fileno, k, ""});
        break;
      default:
        break;
    }
  }
  return w;
}

// The row work as SQL for the shell: the starting records into load, the posting's into work.
void shellScripts(const RowWork& rw, const std::string& load, const std::string& work) {
  std::ofstream l(load), w(work);
  l << "PRAGMA journal_mode=DELETE;\nBEGIN;\n";
  for (const auto& [table, rows] : rw.start) {
    std::string t = "f" + std::to_string(table);
    l << "CREATE TABLE " << t << "(id INTEGER PRIMARY KEY, k BLOB, data BLOB NOT NULL);"
      << "CREATE INDEX " << t << "k ON " << t << "(k);\n";
    for (const auto& [k, data] : rows)
      l << "INSERT INTO " << t << "(k, data) VALUES(" << blob(k) << ", " << blob(data) << ");\n";
  }
  l << "COMMIT;\n";
  for (const RowOp& o : rw.ops) {
    std::string t = "f" + std::to_string(o.table);
    std::string one = "(SELECT id FROM " + t + " WHERE k = " + blob(o.k) + " LIMIT 1)";
    switch (o.kind) {
      case RowOp::Begin:
        w << "BEGIN;\n";
        break;
      case RowOp::Commit:
        w << "COMMIT;\n";
        break;
      case RowOp::Rollback:
        w << "ROLLBACK;\n";
        break;
      case RowOp::AtLeast:
        w << "SELECT data FROM " << t << " WHERE k >= " << blob(o.k) << " ORDER BY k LIMIT 1;\n";
        break;
      case RowOp::After:
        w << "SELECT data FROM " << t << " WHERE k > " << blob(o.k) << " ORDER BY k LIMIT 1;\n";
        break;
      case RowOp::First:
        w << "SELECT data FROM " << t << " ORDER BY k LIMIT 1;\n";
        break;
      case RowOp::Insert:
        w << "INSERT INTO " << t << "(k, data) VALUES(" << blob(o.k) << ", " << blob(o.data)
          << ");\n";
        break;
      case RowOp::Update:
        w << "UPDATE " << t << " SET data = " << blob(o.data) << " WHERE id = " << one << ";\n";
        break;
      case RowOp::Delete:
        w << "DELETE FROM " << t << " WHERE id = " << one << ";\n";
        break;
    }
  }
}

// The same row work through SQLite's C API, each statement prepared once, on plain tables in
// one database file synced as ours: the starting records loaded first, untimed; seconds of the
// rest (-1 when a statement fails), and its syncs.
double capiRun(const std::string& db, const RowWork& rw, long& syncs, double& cpu) {
  std::filesystem::remove(db);
  sqlite3* c = nullptr;
  if (sqlite3_open(db.c_str(), &c) != SQLITE_OK) return sqlite3_close(c), -1;
  auto exec = [&](const std::string& sql) {
    return sqlite3_exec(c, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  };
  enum { Ge, Gt, First, Ins, Upd, Del, Kinds };
  std::map<int, std::array<sqlite3_stmt*, Kinds>> stmts;
  bool ok = exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN");
  for (const auto& [table, rows] : rw.start) {
    std::string t = "f" + std::to_string(table);
    ok = ok && exec("CREATE TABLE " + t + "(id INTEGER PRIMARY KEY, k BLOB, data BLOB NOT NULL);" +
                    "CREATE INDEX " + t + "k ON " + t + "(k)");
    sqlite3_stmt* load = nullptr;
    ok = ok && sqlite3_prepare_v2(c, ("INSERT INTO " + t + "(k, data) VALUES(?1, ?2)").c_str(), -1,
                                  &load, nullptr) == SQLITE_OK;
    for (const auto& [k, data] : rows) {
      sqlite3_bind_blob(load, 1, k.data(), int(k.size()), SQLITE_STATIC);
      sqlite3_bind_blob(load, 2, data.data(), int(data.size()), SQLITE_STATIC);
      ok = ok && sqlite3_step(load) == SQLITE_DONE;
      sqlite3_reset(load);
    }
    sqlite3_finalize(load);
    const std::string one = "(SELECT id FROM " + t + " WHERE k = ?1 LIMIT 1)";
    const std::string sql[Kinds] = {
        "SELECT data FROM " + t + " WHERE k >= ?1 ORDER BY k LIMIT 1",
        "SELECT data FROM " + t + " WHERE k > ?1 ORDER BY k LIMIT 1",
        "SELECT data FROM " + t + " ORDER BY k LIMIT 1",
        "INSERT INTO " + t + "(k, data) VALUES(?1, ?2)",
        "UPDATE " + t + " SET data = ?2 WHERE id = " + one,
        "DELETE FROM " + t + " WHERE id = " + one};
    auto& st = stmts[table];
    for (int i = 0; i < Kinds; ++i)
      ok = ok && sqlite3_prepare_v3(c, sql[i].c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st[i],
                                    nullptr) == SQLITE_OK;
  }
  ok = ok && exec("COMMIT");
  sqlite3_stmt *begin = nullptr, *commit = nullptr, *rollback = nullptr;
  for (auto [s, sql] : {std::pair{&begin, "BEGIN"}, {&commit, "COMMIT"}, {&rollback, "ROLLBACK"}})
    ok = ok && sqlite3_prepare_v2(c, sql, -1, s, nullptr) == SQLITE_OK;
  sync();
  const long s0 = gSyncs;
  std::string data;  // a read's record, as a caller keeps it
  auto t0 = Clock::now();
  const std::clock_t c0 = std::clock();
  for (const RowOp& o : rw.ops) {
    if (!ok) break;
    sqlite3_stmt* s = o.kind == RowOp::Begin      ? begin
                      : o.kind == RowOp::Commit   ? commit
                      : o.kind == RowOp::Rollback ? rollback
                                                  : nullptr;
    if (!s) {
      auto& st = stmts[o.table];
      s = st[o.kind == RowOp::AtLeast ? Ge
             : o.kind == RowOp::After ? Gt
             : o.kind == RowOp::First ? First
             : o.kind == RowOp::Insert ? Ins
             : o.kind == RowOp::Update ? Upd
                                       : Del];
      if (o.kind != RowOp::First) sqlite3_bind_blob(s, 1, o.k.data(), int(o.k.size()), SQLITE_STATIC);
      if (o.kind == RowOp::Insert || o.kind == RowOp::Update)
        sqlite3_bind_blob(s, 2, o.data.data(), int(o.data.size()), SQLITE_STATIC);
    }
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
      data.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)),
                  size_t(sqlite3_column_bytes(s, 0)));
    ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    sqlite3_reset(s);
  }
  double t = seconds(Clock::now() - t0);
  cpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
  syncs = gSyncs - s0;
  for (auto& [table, st] : stmts)
    for (sqlite3_stmt* s : st) sqlite3_finalize(s);
  for (sqlite3_stmt* s : {begin, commit, rollback}) sqlite3_finalize(s);
  sqlite3_close(c);
  return ok ? t : -1;
}

// The record manager's statements ready to replay: each distinct text once (a text run twice at
// the same time, as two cursors, twice), then per event its statement and the values bound.
struct Bound {
  int index, type;  // SQLite's column type
  int64_t i = 0;
  std::string bytes;
};
struct SqlStep {
  SqlEvent::Kind kind;
  int stmt;
  bool done;
  std::vector<Bound> values;
};
struct SqlReplay {
  std::vector<std::string> texts;
  std::vector<SqlStep> steps;
  long runs = 0, stepped = 0;
};

// The values bound in sql, read off its expanded text ex (literals where its parameters
// stand); false when the two do not match.
bool boundValues(const std::string& sql, const std::string& ex, std::vector<Bound>& out) {
  size_t i = 0, j = 0;
  int last = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {  // a quoted part comes as it is
      size_t e = i + 1;
      while (e < sql.size() && !(sql[e] == c && (e + 1 >= sql.size() || sql[e + 1] != c)))
        e += sql[e] == c ? 2 : 1;
      const size_t n = std::min(e + 1, sql.size()) - i;
      if (ex.compare(j, n, sql, i, n) != 0) return false;
      i += n, j += n;
      continue;
    }
    if (c != '?') {
      if (j >= ex.size() || ex[j] != c) return false;
      ++i, ++j;
      continue;
    }
    size_t k = i + 1;
    while (k < sql.size() && std::isdigit(static_cast<unsigned char>(sql[k]))) ++k;
    Bound b;
    b.index = k > i + 1 ? std::stoi(sql.substr(i + 1, k - i - 1)) : last + 1;
    last = std::max(last, b.index);
    i = k;
    if (ex.compare(j, 4, "NULL") == 0) {
      b.type = SQLITE_NULL, j += 4;
    } else if ((ex[j] == 'x' || ex[j] == 'X') && j + 1 < ex.size() && ex[j + 1] == '\'') {
      const size_t e = ex.find('\'', j + 2);
      if (e == std::string::npos) return false;
      for (size_t h = j + 2; h + 1 < e; h += 2)
        b.bytes.push_back(char(std::stoi(ex.substr(h, 2), nullptr, 16)));
      b.type = SQLITE_BLOB, j = e + 1;
    } else if (ex[j] == '\'') {
      for (++j; j < ex.size(); ++j) {
        if (ex[j] == '\'' && (j + 1 >= ex.size() || ex[j + 1] != '\'')) break;
        if (ex[j] == '\'') ++j;
        b.bytes.push_back(ex[j]);
      }
      if (j >= ex.size()) return false;
      b.type = SQLITE_TEXT, ++j;
    } else {
      size_t e = j + (ex[j] == '-' ? 1 : 0);
      while (e < ex.size() && std::isdigit(static_cast<unsigned char>(ex[e]))) ++e;
      if (e == j || (e < ex.size() && (ex[e] == '.' || ex[e] == 'e' || ex[e] == 'E')))
        return false;  // the store binds no floating values
      b.type = SQLITE_INTEGER, b.i = std::stoll(ex.substr(j, e - j)), j = e;
    }
    if (std::none_of(out.begin(), out.end(), [&](const Bound& o) { return o.index == b.index; }))
      out.push_back(std::move(b));
  }
  return j == ex.size();
}

// The statement events made ready to replay, untimed.
SqlReplay sqlReplayOf(const std::vector<SqlEvent>& events) {
  SqlReplay r;
  std::map<std::string, std::vector<int>> byText;
  std::vector<bool> running;
  std::map<const void*, int> live;  // the store's statement -> ours
  for (const SqlEvent& e : events) {
    SqlStep step{e.kind, 0, e.done, {}};
    if (e.kind == SqlEvent::Began) {
      if (live.count(e.stmt)) throw std::runtime_error("a statement began twice: " + e.sql);
      int id = -1;
      for (int c : byText[e.sql])
        if (!running[size_t(c)]) id = c;
      if (id < 0) {
        id = int(r.texts.size());
        r.texts.push_back(e.sql), running.push_back(false), byText[e.sql].push_back(id);
      }
      running[size_t(id)] = true, live[e.stmt] = id, step.stmt = id, ++r.runs;
      if (!boundValues(e.sql, e.expanded, step.values))
        throw std::runtime_error("cannot read the values bound in: " + e.expanded);
    } else {
      auto it = live.find(e.stmt);
      // A reset of a statement begun before the posting is nothing to replay.
      if (it == live.end() && e.kind == SqlEvent::Ended && !e.done) continue;
      if (it == live.end())
        throw std::runtime_error(e.kind == SqlEvent::Row ? "a statement stepped before it began"
                                                         : "a statement ended before it began");
      if (e.kind == SqlEvent::Row || e.done) ++r.stepped;
      step.stmt = it->second;
      if (e.kind == SqlEvent::Ended) running[size_t(it->second)] = false, live.erase(it);
    }
    r.steps.push_back(std::move(step));
  }
  return r;
}

// The record manager's statements through SQLite's C API on the station's file at mainPath,
// opened as the store opens it, with the directories' files it attaches: each text prepared
// once, its values bound and its steps made as the store made them, every row's columns read.
// Seconds, or -1 when a statement fails to prepare; differ counts steps that gave another kind
// of result (a row where the store had none or the other way).
double sqlReplayRun(const std::string& mainPath, const SqlReplay& r, long& differ, long& syncs,
                    double& cpu) {
  sync();
  const long s0 = gSyncs;
  auto t0 = Clock::now();
  const std::clock_t c0 = std::clock();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(mainPath.c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI,
                      nullptr) != SQLITE_OK)
    return sqlite3_close_v2(db), -1;
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 500);
  sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr,
               nullptr);
  std::vector<sqlite3_stmt*> stmts(r.texts.size(), nullptr);
  std::string column;  // a row's value, as a caller takes it
  bool ok = true;
  for (const SqlStep& step : r.steps) {
    sqlite3_stmt*& s = stmts[size_t(step.stmt)];
    switch (step.kind) {
      case SqlEvent::Began:
        if (!s && sqlite3_prepare_v3(db, r.texts[size_t(step.stmt)].c_str(), -1,
                                     SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
          std::fprintf(stderr, "bench_posting: %s: %s\n", r.texts[size_t(step.stmt)].c_str(),
                       sqlite3_errmsg(db));
          ok = false;
          break;
        }
        for (const Bound& b : step.values) {
          if (b.type == SQLITE_INTEGER) sqlite3_bind_int64(s, b.index, b.i);
          if (b.type == SQLITE_NULL) sqlite3_bind_null(s, b.index);
          if (b.type == SQLITE_BLOB)
            sqlite3_bind_blob(s, b.index, b.bytes.data(), int(b.bytes.size()), SQLITE_STATIC);
          if (b.type == SQLITE_TEXT)
            sqlite3_bind_text(s, b.index, b.bytes.data(), int(b.bytes.size()), SQLITE_STATIC);
        }
        break;
      case SqlEvent::Row:
        if (sqlite3_step(s) != SQLITE_ROW) {
          ++differ;
          break;
        }
        for (int c = 0, n = sqlite3_column_count(s); c < n; ++c)
          if (sqlite3_column_type(s, c) == SQLITE_INTEGER)
            (void)sqlite3_column_int64(s, c);
          else
            column.assign(static_cast<const char*>(sqlite3_column_blob(s, c)),
                          size_t(sqlite3_column_bytes(s, c)));
        break;
      case SqlEvent::Ended:
        if (step.done && sqlite3_step(s) == SQLITE_ROW) ++differ;
        sqlite3_reset(s);
        break;
    }
    if (!ok) break;
  }
  for (sqlite3_stmt* s : stmts) sqlite3_finalize(s);
  sqlite3_close_v2(db);
  const double t = seconds(Clock::now() - t0);
  cpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
  syncs = gSyncs - s0;
  return ok ? t : -1;
}

// Per table of the SQLite file at path: its rows and a hash of their values in order.
std::map<std::string, std::pair<long, uint64_t>> tableHashes(const std::string& path) {
  std::map<std::string, std::pair<long, uint64_t>> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot open " + path);
  std::vector<std::string> tables;
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1,
                     &s, nullptr);
  while (s && sqlite3_step(s) == SQLITE_ROW)
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  for (const std::string& t : tables) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* p, size_t n) {
      for (size_t i = 0; i < n; ++i)
        h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
    };
    long rows = 0;
    s = nullptr;
    sqlite3_prepare_v2(db, ("SELECT * FROM \"" + t + "\"").c_str(), -1, &s, nullptr);
    for (; s && sqlite3_step(s) == SQLITE_ROW; ++rows)
      for (int c = 0, n = sqlite3_column_count(s); c < n; ++c) {
        const int type = sqlite3_column_type(s, c);
        const int len = sqlite3_column_bytes(s, c);
        mix(&type, sizeof type), mix(&len, sizeof len);
        if (type != SQLITE_NULL) mix(sqlite3_column_blob(s, c), size_t(len));
      }
    sqlite3_finalize(s);
    out[t] = {rows, h};
  }
  sqlite3_close(db);
  return out;
}

// Whether every SQLite file under dir holds what the same file under like holds, table for
// table; tables and rows compared add to the counts.
bool sameDatabases(const std::string& dir, const std::string& like, long& tables, long& rows) {
  namespace fs = std::filesystem;
  bool same = true;
  for (const auto& f : fs::recursive_directory_iterator(like)) {
    if (f.path().extension() != ".db") continue;
    const std::string rel = fs::relative(f.path(), like).string();
    const auto want = tableHashes(f.path().string()), got = tableHashes(dir + "/" + rel);
    same = same && want == got;
    for (const auto& [name, t] : want) ++tables, rows += t.first;
  }
  return same;
}

// How a libpq baseline waits for the server: for each statement's answer before the next; in
// pipeline mode, writes sent without waiting and a sync before each read and at each commit;
// or one sync per commit group, reads included (the bound: nothing waits but the commit).
enum class Trips { EachStatement, SyncBeforeRead, SyncPerCommit };

// The same row work through libpq with prepared statements, on plain tables in a schema of its
// own on the server at url: the starting records loaded first, untimed; seconds of the rest
// (-1 when a statement fails).
double libpqRun(const std::string& url, const RowWork& rw, Trips trips) {
  PGconn* c = PQconnectdb(url.c_str());
  if (PQstatus(c) != CONNECTION_OK) return PQfinish(c), -1;
  PQsetNoticeProcessor(
      c, [](void*, const char*) {}, nullptr);
  std::string schema = "bench_rows_" + std::to_string(getpid());
  auto exec = [&](const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    return ok;
  };
  // In pipeline mode: statements sent and not yet answered, and a read's record as a caller
  // keeps it.
  long unanswered = 0;
  std::string record;
  auto answered = [&](PGresult* r) {
    ExecStatusType es = PQresultStatus(r);
    if (es == PGRES_TUPLES_OK && PQntuples(r) > 0)
      record.assign(PQgetvalue(r, 0, 0), size_t(PQgetlength(r, 0, 0)));
    bool good = es == PGRES_COMMAND_OK || es == PGRES_TUPLES_OK || es == PGRES_PIPELINE_SYNC;
    PQclear(r);
    return good;
  };
  // The answers that have come, without waiting (so that neither side's buffers fill); with
  // wait, every answer up to the last sync.
  auto take = [&](bool wait, long syncs) {
    bool good = true;
    while (unanswered > 0 || syncs > 0) {
      if (!wait && (PQconsumeInput(c) == 0 || PQisBusy(c))) break;
      PGresult* r = PQgetResult(c);
      if (!r) {
        --unanswered;  // the end of one statement's results
        continue;
      }
      if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) --syncs;
      good = answered(r) && good;
    }
    return good;
  };
  long syncsSent = 0;
  auto sync = [&] {
    ++syncsSent;
    bool good = PQpipelineSync(c) == 1 && take(true, syncsSent);
    syncsSent = 0;
    return good;
  };
  auto prepared = [&](const std::string& name, const std::string* k, const std::string* data,
                      bool read) {
    const char* v[] = {k ? k->data() : nullptr, data ? data->data() : nullptr};
    int len[] = {k ? int(k->size()) : 0, data ? int(data->size()) : 0}, fmt[] = {1, 1};
    const int n = data ? 2 : k ? 1 : 0;
    if (trips == Trips::EachStatement)
      return answered(PQexecPrepared(c, name.c_str(), n, v, len, fmt, 1));
    if (PQsendQueryPrepared(c, name.c_str(), n, v, len, fmt, 1) != 1) return false;
    ++unanswered;
    if (read && trips == Trips::SyncBeforeRead) return sync();
    return take(false, 0);
  };
  auto control = [&](const char* name, bool ends) {
    if (trips == Trips::EachStatement) return answered(PQexecPrepared(c, name, 0, nullptr, nullptr, nullptr, 1));
    return PQsendQueryPrepared(c, name, 0, nullptr, nullptr, nullptr, 1) == 1 && ++unanswered &&
           (ends ? sync() : take(false, 0));
  };
  // The session as the record manager's: reads by index.
  bool ok = exec("DROP SCHEMA IF EXISTS " + schema + " CASCADE") &&
            exec("CREATE SCHEMA " + schema) && exec("SET search_path = " + schema) &&
            exec("SET enable_seqscan = off") && exec("BEGIN");
  for (const auto& [table, rows] : rw.start) {
    std::string t = "f" + std::to_string(table), n = std::to_string(table);
    ok = ok &&
         exec("CREATE TABLE " + t + "(id BIGSERIAL PRIMARY KEY, k BYTEA, data BYTEA NOT NULL)") &&
         exec("CREATE INDEX " + t + "k ON " + t + "(k)");
    const std::pair<const char*, std::string> stmts[] = {
        {"ge", "SELECT data FROM " + t + " WHERE k >= $1 ORDER BY k LIMIT 1"},
        {"gt", "SELECT data FROM " + t + " WHERE k > $1 ORDER BY k LIMIT 1"},
        {"first", "SELECT data FROM " + t + " ORDER BY k LIMIT 1"},
        {"ins", "INSERT INTO " + t + "(k, data) VALUES($1, $2)"},
        {"upd", "UPDATE " + t + " SET data = $2 WHERE id = (SELECT id FROM " + t +
                    " WHERE k = $1 LIMIT 1)"},
        {"del",
         "DELETE FROM " + t + " WHERE id = (SELECT id FROM " + t + " WHERE k = $1 LIMIT 1)"}};
    // Prepared once the records are in, as a program finds its tables.
    for (const auto& [k, data] : rows) {
      const char* v[] = {k.data(), data.data()};
      int len[] = {int(k.size()), int(data.size())}, fmt[] = {1, 1};
      PGresult* r = PQexecParams(c, ("INSERT INTO " + t + "(k, data) VALUES($1, $2)").c_str(), 2,
                                 nullptr, v, len, fmt, 1);
      ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
      PQclear(r);
    }
    for (const auto& [name, sql] : stmts) {
      PGresult* r = PQprepare(c, (name + n).c_str(), sql.c_str(), 0, nullptr);
      ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
      PQclear(r);
    }
  }
  for (const auto& [name, sql] : {std::pair{"begin", "BEGIN"}, {"commit", "COMMIT"},
                                  {"rollback", "ROLLBACK"}}) {
    PGresult* r = PQprepare(c, name, sql, 0, nullptr);
    ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
  }
  ok = ok && exec("COMMIT");
  ok = ok && (trips == Trips::EachStatement || PQenterPipelineMode(c) == 1);
  auto t0 = Clock::now();
  for (const RowOp& o : rw.ops) {
    if (!ok) break;
    std::string n = std::to_string(o.table);
    switch (o.kind) {
      case RowOp::Begin:
        ok = control("begin", false);
        break;
      case RowOp::Commit:
        ok = control("commit", true);
        break;
      case RowOp::Rollback:
        ok = control("rollback", true);
        break;
      case RowOp::AtLeast:
        ok = prepared("ge" + n, &o.k, nullptr, true);
        break;
      case RowOp::After:
        ok = prepared("gt" + n, &o.k, nullptr, true);
        break;
      case RowOp::First:
        ok = prepared("first" + n, nullptr, nullptr, true);
        break;
      case RowOp::Insert:
        ok = prepared("ins" + n, &o.k, &o.data, false);
        break;
      case RowOp::Update:
        ok = prepared("upd" + n, &o.k, &o.data, false);
        break;
      case RowOp::Delete:
        ok = prepared("del" + n, &o.k, nullptr, false);
        break;
    }
  }
  ok = ok && (trips == Trips::EachStatement || (sync() && PQexitPipelineMode(c) == 1));
  double t = seconds(Clock::now() - t0);
  exec("DROP SCHEMA " + schema + " CASCADE");
  PQfinish(c);
  return ok ? t : -1;
}

// Seconds the shell takes for script on db; syncs: its fsync and fdatasync calls when strace
// can count them (-1 otherwise).
double shellRun(const std::string& db, const std::string& script, long* syncs) {
  // -bail stops at the first SQL error. The command's nonzero exit, also what a machine without
  // sqlite3 gives, becomes the result -1.
  std::string cmd = "sqlite3 -batch -bail '" + db + "' < '" + script + "' > /dev/null";
  auto t0 = Clock::now();
  if (std::system(cmd.c_str()) != 0) return -1;
  double t = seconds(Clock::now() - t0);
  // The syncs are counted in a second run of the script, on the database the timed run left, so
  // that strace's slowdown stays out of t.
  if (syncs) {
    *syncs = -1;
    std::string out = db + ".strace";
    if (std::system(
            ("strace -f -c -e trace=fsync,fdatasync -o '" + out + "' " + cmd + " 2>/dev/null")
                .c_str()) == 0) {
      std::ifstream in(out);
      long n = 0;
      for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        std::vector<std::string> w{std::istream_iterator<std::string>(f), {}};
        // In strace's table the fourth column is the number of calls, and the errors column is
        // blank when there are none. A line such as "60.00 0.012 12 1000 fsync" has five words and
        // adds 1000.
        if (w.size() >= 5 && (w.back() == "fsync" || w.back() == "fdatasync")) n += std::stol(w[3]);
      }
      *syncs = n;
    }
  }
  return t;
}

// Opening every posting file and its Stat, in microseconds (best of several).
double openAll(const std::string& dir) {
  double best = 1e9;
  for (int r = 0; r < 20; ++r) {
    stop();
    auto t0 = Clock::now();
    for (const char* name : {"IVJC", "JCCURTRN", "IVJCDIST", "JCONE", "IVITMLOC", "IVLAYERS",
                             "IVHISTRY", "IVUSAGE", "JCCONTRL"}) {
      std::string key = dir + "/" + name + '\0', data(1, '\0');
      (void)bt(Op::Open, 1, key, data);
      data.assign(512, ' ');
      (void)bt(Op::Stat, 1, key, data);
      (void)bt(Op::Close, 1, key, data);
    }
    best = std::min(best, seconds(Clock::now() - t0) * 1e6);
  }
  return best;
}

// An installation with drive C at dir and its files seeded; recman is its [recman] table.
void install(const std::string& dir, const std::string& recman = "") {
  namespace fs = std::filesystem;
  fs::create_directories(dir + "/ACCT/CO1");
  fs::create_directories(dir + "/ACCT/WORK");
  std::ofstream(dir + "/orvane.toml")
      << "[install]\nroot = 'C:\\ACCT'\ncompany = 'CO1'\nstation = 'ST1'\n"
         "workdir = 'WORK'\n[drives]\nC = '"
      << dir << "'\n"
      << recman;
  loadInstall(dir + "/orvane.toml");
  seed();
  stop();
}

// One posting run on the installation loaded; its seconds (and CPU seconds in cpu).
double postOnce(const std::string& dir, bool record, double* cpu = nullptr) {
  FILE* recap = std::fopen((dir + "/ACCT/WORK/BENCH.OUT").c_str(), "wb");
  BenchUi ui(recap);
  PostBlock blk = block();
  if (record) watchCalls(&gRecorder), watchStatements(&gSqlRecorder);
  auto t0 = Clock::now();
  std::clock_t c0 = std::clock();
  MATXFER(blk, ui, [](long) { return 'C'; });
  double t = seconds(Clock::now() - t0);
  if (cpu) *cpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
  watchCalls(nullptr), watchStatements(nullptr);
  std::fclose(recap);
  return t;
}

// The calls replayed; differ counts statuses other than traced, commits the commits.
double replay(std::vector<Call> calls, long& differ, long& commits, double* cpu = nullptr) {
  commits = 0;
  auto t0 = Clock::now();
  std::clock_t c0 = std::clock();
  for (Call& c : calls) {
    Status st = Status::Ok;
    BTRV(c.op, st, c.key, c.keyno, c.data, c.fileno, c.mode);
    if (st != c.status) ++differ;
    if (c.op == Op::EndTransaction) ++commits;
  }
  if (cpu) *cpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
  return seconds(Clock::now() - t0);
}

// The libpq baselines of the row work on the server at url, each run once more into runs.
struct LibpqRuns {
  bench::Runs each, beforeRead, perCommit;
  // Statements, and reads among them, of the row work.
  size_t statements = 0, reads = 0;
  bool add(const std::string& url, const RowWork& work) {
    bench::Runs* runs[] = {&each, &beforeRead, &perCommit};
    const Trips ways[] = {Trips::EachStatement, Trips::SyncBeforeRead, Trips::SyncPerCommit};
    for (int i = 0; i < 3; ++i) {
      const double t = libpqRun(url, work, ways[i]);
      if (t < 0) {
        std::fprintf(stderr, "bench_posting: the row work through libpq failed\n");
        return false;
      }
      runs[i]->add(t);
    }
    statements = work.ops.size();
    reads = size_t(std::count_if(work.ops.begin(), work.ops.end(), [](const RowOp& o) {
      return o.kind == RowOp::AtLeast || o.kind == RowOp::After || o.kind == RowOp::First;
    }));
    return true;
  }
  // The three lines of figures against the posting's best run.
  void show(const char* where, double run) const {
    const std::pair<const char*, const bench::Runs*> sides[] = {
        {"one round trip a statement", &each},
        {"pipelined, a sync before each read and at each commit", &beforeRead},
        {"pipelined, one sync per commit group (the bound)", &perCommit}};
    for (int i = 0; i < 3; ++i) {
      const auto& [what, r] = sides[i];
      std::printf("PostgreSQL%s plain tables through libpq, %s: %.0f transactions/s; %s; posting "
                  "/ libpq %.2fx",
                  where, what, kTxns / r->min(), r->text().c_str(), run / r->min());
      std::printf("\n");
    }
    std::printf("  (%.1f statements a transaction, %.1f of them reads)\n",
                double(statements) / kTxns, double(reads) / kTxns);
  }
};

// The posting with its files on the PostgreSQL server at url, against the same record calls
// replayed and the same row work through libpq (one round trip a statement, and pipelined two
// ways); each side five times in turn, the best counting. Every run starts from files seeded
// afresh under a directory of its own.
long postgres(const std::string& url, const std::string& dir) {
  std::string recman = "[recman]\nbackend = 'postgresql'\nurl = '" + url + "'\n";
  int n = 0;
  auto fresh = [&] {
    std::string d = dir + "/r" + std::to_string(n++);
    install(d, recman);
    return d;
  };
  std::string start = fresh();
  bench::Runs runs, bares;
  double runCpu = 1e9;  // the posting's own, without the server's
  LibpqRuns rows;
  long differ = 0, commits = 0;
  std::vector<Call> trace;
  RowWork work;
  for (int round = 0; round < 5; ++round) {
    gTrace.clear();
    std::string d = fresh();
    double cpu = 0;
    runs.add(postOnce(d, round == 0, &cpu));
    runCpu = std::min(runCpu, cpu);
    if (round == 0) {
      trace = gTrace;
      work = rowWork(start + "/ACCT/CO1", trace);
    }
    fresh();
    bares.add(replay(trace, differ, commits));
    stop();
    if (!rows.add(url, work)) return 1;
  }
  const double run = runs.min(), bare = bares.min(), each = rows.each.min();
  std::printf(
      "PostgreSQL posting: %d transactions in %.3f s = %.0f transactions/s (%zu record calls, %ld "
      "commits); %s; the posting's own CPU %.3f s\n",
      kTxns, run, kTxns / run, trace.size(), commits, runs.text().c_str(), runCpu);
  std::printf("PostgreSQL bare record operations, same calls and commits: %.3f s = %.0f /s%s\n",
              bare, kTxns / bare, differ ? " (replayed statuses differ!)" : "");
  rows.show("", run);
  char text[128];
  std::snprintf(text, sizeof text,
                "libpq one trip a statement %.0f /s (%.2fx); pipelined %.0f /s, %.0f /s; goal "
                "2500 /s and 2x",
                kTxns / each, each / run, kTxns / rows.beforeRead.min(),
                kTxns / rows.perCommit.min());
  orv::bench::figure("posting", "PostgreSQL: posting run", kTxns / run, "transactions/s", text);
  std::snprintf(text, sizeof text, "bare record calls %.0f /s (%.2fx)", kTxns / bare, run / bare);
  orv::bench::figure("posting", "PostgreSQL: posting run, against the bare calls", kTxns / run,
                     "transactions/s", text);
  return differ;
}

// The posting on the server at url reached through a proxy adding a millisecond to every
// round trip, as a LAN does: its files seeded straight, the posting run through the proxy,
// then the same row work through libpq through the proxy.
void postgresAcrossLan(const std::string& url, const std::string& dir) {
  bench::LatencyProxy lan(url, std::chrono::milliseconds(1));
  if (lan.url().empty()) {
    std::printf("PostgreSQL with 1 ms per round trip: not run (no proxy)\n");
    return;
  }
  const std::string recman = "[recman]\nbackend = 'postgresql'\nurl = '" + url + "'\n";
  install(dir + "/start", recman);
  install(dir, recman);
  lan.route(dir + "/orvane.toml");
  loadInstall(dir + "/orvane.toml");
  gTrace.clear();
  const uint64_t before = lan.sends();
  const double t = postOnce(dir, true);
  const double trips = double(lan.sends() - before) / kTxns;
  stop();
  RowWork work = rowWork(dir + "/start/ACCT/CO1", gTrace);
  stop();
  LibpqRuns rows;
  if (!rows.add(lan.url(), work)) return;
  std::printf("PostgreSQL posting with 1 ms added per round trip: %d transactions in %.3f s = %.0f "
              "transactions/s, %.1f round trips a transaction (goal at least 200/s)\n",
              kTxns, t, kTxns / t, trips);
  rows.show(" with 1 ms per round trip,", t);
  char text[128];
  std::snprintf(text, sizeof text,
                "%.1f round trips a transaction; libpq %.0f /s, pipelined %.0f /s, %.0f /s; goal "
                "200 /s",
                trips, kTxns / rows.each.min(), kTxns / rows.beforeRead.min(),
                kTxns / rows.perCommit.min());
  orv::bench::figure("posting", "PostgreSQL: posting run, 1 ms per round trip", kTxns / t,
                     "transactions/s", text);
}

}  // namespace

// The posting on SQLite against its baselines; how many replayed calls gave another status.
long sqliteBenchmarks() {
  namespace fs = std::filesystem;
  std::string tmpl = (fs::temp_directory_path() / "benchpostXXXXXX").string();
  std::string dir = mkdtemp(tmpl.data());
  install(dir);
  stop();
  fs::copy(dir + "/ACCT/CO1", dir + "/start", fs::copy_options::recursive);

  auto restore = [&] {
    stop();
    fs::remove_all(dir + "/ACCT/CO1");
    fs::copy(dir + "/start", dir + "/ACCT/CO1", fs::copy_options::recursive);
    sync();  // the copy's writes are not charged to the first commits
  };
  // The machine is shared: each side runs five times, in turn; the best run counts, and the
  // median is shown beside it.
  bench::Runs runs, bares, capis, sames;
  double runCpu = 1e9, bareCpu = 1e9, capiCpu = 1e9, sameCpu = 1e9, bareNoJournal = 1e9;
  long commits = 0, differ = 0, runSyncs = 0, journalCalls = 0, s0 = 0, capiSyncs = 0,
       sameSyncs = 0, sameDiffer = 0, sameTables = 0, sameRows = 0;
  bool sameFiles = true;
  const std::string capiDb = dir + "/capi.db";
  // The record calls and the SQL statements of the posting, taken in a run of their own,
  // untimed, and the files as it left them.
  restore();
  gTrace.clear(), gSql.clear();
  (void)postOnce(dir, true);
  stop();
  fs::copy(dir + "/ACCT/CO1", dir + "/posted", fs::copy_options::recursive);
  const RowWork work = rowWork(dir + "/start", gTrace);
  stop();
  const SqlReplay sql = sqlReplayOf(gSql);
  gSql.clear();
  // The station's file, the store's main database.
  std::string station;
  for (const auto& f : fs::directory_iterator(dir + "/ACCT/CO1/.recman"))
    if (f.path().extension() == ".db") station = f.path().string();
  for (int round = 0; round < 5; ++round) {
    restore();
    s0 = gSyncs;
    double cpu;
    runs.add(postOnce(dir, false, &cpu));
    runSyncs = gSyncs - s0;
    runCpu = std::min(runCpu, cpu);

    // The posting's own statements on the starting files, then what they left against what
    // the posting left.
    restore();
    const double same = sqlReplayRun(station, sql, sameDiffer, sameSyncs, cpu);
    if (same < 0) throw std::runtime_error("the record manager's statements failed to prepare");
    sames.add(same);
    sameCpu = std::min(sameCpu, cpu);
    sameTables = sameRows = 0;
    sameFiles =
        sameDatabases(dir + "/ACCT/CO1", dir + "/posted", sameTables, sameRows) && sameFiles;

    restore();
    bares.add(replay(gTrace, differ, commits, &cpu));
    bareCpu = std::min(bareCpu, cpu);

    const double direct = capiRun(capiDb, work, capiSyncs, cpu);
    capiCpu = std::min(capiCpu, cpu);
    if (direct < 0) throw std::runtime_error("the row work through the C API failed");
    capis.add(direct);

    // The posting as it was before the journal: the same calls without the journal's, and
    // without the transactions that wrote only the run record.
    restore();
    std::vector<Call> calls = gTrace;
    std::vector<bool> skip(calls.size());
    for (size_t i = 0; i < calls.size(); ++i) {
      const Call& c = calls[i];
      skip[i] = c.fileno == kJournalSlot ||
                (c.op == Op::Create && c.key.find("IVJCJRNL") != std::string::npos);
      if (c.op != Op::BeginTransaction) continue;
      size_t end = i + 1;
      bool onlyJournal = true;
      for (; end < calls.size() && calls[end].op != Op::EndTransaction; ++end)
        onlyJournal = onlyJournal && calls[end].fileno == kJournalSlot;
      if (onlyJournal && end < calls.size()) skip[i] = skip[end] = true;
    }
    journalCalls = std::count(skip.begin(), skip.end(), true);
    auto t2 = Clock::now();
    for (size_t i = 0; i < calls.size(); ++i) {
      if (skip[i]) continue;
      Call& c = calls[i];
      Status st = Status::Ok;
      BTRV(c.op, st, c.key, c.keyno, c.data, c.fileno, c.mode);
    }
    bareNoJournal = std::min(bareNoJournal, seconds(Clock::now() - t2));
  }
  double openPosted = openAll(dir + "/ACCT/CO1"), openStart = openAll(dir + "/start");
  stop();
  // The shell: the starting rows loaded first, untimed; then the posting's row work.
  std::string load = dir + "/load.sql", db = dir + "/shell.db";
  shellScripts(work, load, dir + "/work.sql");
  stop();
  double shell = 1e9;
  long shellSyncs = -1;
  for (int round = 0; round < 3; ++round) {
    fs::remove(db);
    if (shellRun(db, load, nullptr) < 0) break;
    sync();
    shell = std::min(shell, shellRun(db, dir + "/work.sql", round == 0 ? &shellSyncs : nullptr));
  }
  fs::remove_all(dir);

  const double run = runs.min(), bare = bares.min(), capi = capis.min();
  std::printf(
      "posting: %d transactions in %.3f s = %.0f transactions/s (%zu record calls, %ld commits); "
      "%s\n",
      kTxns, run, kTxns / run, gTrace.size(), commits, runs.text().c_str());
  std::printf(
      "SQLite C API on plain tables (id, k, data, an index on the first key), statements "
      "prepared once, same row work and commits in one database file: %.3f s = %.0f "
      "transactions/s, %.1f syncs per commit; %s; posting / C API "
      "%.2fx (medians %.2fx), CPU %.3f s against %.3f s (%.2fx)\n",
      capi, kTxns / capi, double(capiSyncs) / commits, capis.text().c_str(), run / capi,
      runs.median() / capis.median(), runCpu, capiCpu, runCpu / capiCpu);
  const double same = sames.min();
  std::printf(
      "SQLite C API, the record manager's own statements (%zu texts prepared once; %ld runs, %ld "
      "steps) on the same files: %.3f s = %.0f transactions/s, %.1f syncs per commit; %s; "
      "posting / same statements %.2fx (medians %.2fx), CPU %.3f s against %.3f s (%.2fx)\n",
      sql.texts.size(), sql.runs, sql.stepped, same, kTxns / same, double(sameSyncs) / commits,
      sames.text().c_str(), run / same, runs.median() / sames.median(), runCpu, sameCpu,
      runCpu / sameCpu);
  std::printf(
      "  after each replay the files hold what the posting left, table for table: %s (%ld "
      "tables, %ld rows)%s\n",
      sameFiles ? "yes" : "NO", sameTables, sameRows,
      sameDiffer ? "; steps gave other results!" : "");
  std::printf("bare record operations, same calls and commits: %.3f s = %.0f transactions/s; %s\n",
              bare, kTxns / bare, bares.text().c_str());
  std::printf("ratio posting / bare: %.2fx wall, %.2fx CPU (%.3f s against %.3f s)%s\n", run / bare,
              runCpu / bareCpu, runCpu, bareCpu, differ ? " (replayed statuses differ!)" : "");
  std::printf("syncs: %.1f per commit group in the posting\n", double(runSyncs) / commits);
  if (shell < 1e9)
    std::printf(
        "sqlite3 shell (the baseline of earlier figures, parsing every statement), same row work "
        "in one database file: %.3f s = %.0f transactions/s, %s syncs per commit; posting / shell "
        "%.2fx\n",
        shell, kTxns / shell,
        shellSyncs < 0 ? "?" : std::to_string(double(shellSyncs) / commits).substr(0, 4).c_str(),
        run / shell);
  else
    std::printf("sqlite3 shell: not run (no sqlite3 command)\n");
  std::printf("opening the 9 files with Stat: %.0f us after the posting, %.0f us before (%.2fx)\n",
              openPosted, openStart, openPosted / openStart);
  std::printf(
      "bare record operations without the journal's %ld calls: %.3f s = %.0f transactions/s; "
      "the journal costs %.0f%% of the throughput\n",
      journalCalls, bareNoJournal, kTxns / bareNoJournal, 100 * (1 - bareNoJournal / bare));
  char text[128];
  std::snprintf(text, sizeof text, "SQLite C API %.0f /s (%.2fx; medians %.2fx; CPU %.2fx)",
                kTxns / capi, run / capi, runs.median() / capis.median(), runCpu / capiCpu);
  orv::bench::figure("posting", "posting run", kTxns / run, "transactions/s", text);
  std::snprintf(text, sizeof text,
                "same statements through the C API %.0f /s (%.2fx; medians %.2fx)", kTxns / same,
                run / same, runs.median() / sames.median());
  orv::bench::figure("posting", "posting run, against its own statements", kTxns / run,
                     "transactions/s", text);
  std::snprintf(text, sizeof text, "bare record calls %.0f /s (%.2fx)", kTxns / bare, run / bare);
  orv::bench::figure("posting", "posting run, against the bare calls", kTxns / run,
                     "transactions/s", text);
  if (shell < 1e9) {
    std::snprintf(text, sizeof text, "sqlite3 shell %.0f /s (%.2fx), earlier baseline",
                  kTxns / shell, run / shell);
    orv::bench::figure("posting", "posting run, against the shell", kTxns / run, "transactions/s",
                       text);
  }
  std::snprintf(text, sizeof text, "SQLite C API: %.1f", double(capiSyncs) / commits);
  orv::bench::figure("posting", "syncs per commit group", double(runSyncs) / commits, "fsyncs",
                     text);
  orv::bench::figure("posting", "opening the files with Stat after the posting", openPosted, "us",
                     "before it " + std::to_string(int(openStart)) + " us");
  std::snprintf(text, sizeof text, "journal costs %.0f%%", 100 * (1 - bareNoJournal / bare));
  orv::bench::figure("posting", "record calls without the journal", kTxns / bareNoJournal,
                     "transactions/s", text);

  if (!sameFiles || sameDiffer)
    throw std::runtime_error("the record manager's statements replayed left other files");
  return differ;
}

// A failure unwinds to main, so that a private server is stopped on the way. With
// --postgresql only the PostgreSQL side runs.
int runBenchmarks(bool sqlite) {
  namespace fs = std::filesystem;
  long differ = sqlite ? sqliteBenchmarks() : 0;
  std::string tmpl;
  orv::bench::PgServer server;
  if (server.url().empty()) {
    std::printf("PostgreSQL: not run (%s)\n", server.why().c_str());
  } else {
    kTxns = 3000;
    std::string pgdir =
        mkdtemp(tmpl.assign((fs::temp_directory_path() / "benchpostXXXXXX").string()).data());
    differ += postgres(server.url(), pgdir);
    kTxns = 300;
    postgresAcrossLan(server.url(), pgdir + "/lan");
    fs::remove_all(pgdir);
  }
  return differ ? 1 : 0;
}

// bench_posting [TRANSACTIONS]: the SQLite side posts that many (10,000 when not given);
// bench_posting --postgresql: the PostgreSQL side alone.
int main(int argc, char** argv) {
  const bool pgOnly = argc > 1 && std::string(argv[1]) == "--postgresql";
  if (argc > 1 && !pgOnly) kTxns = std::max(1, std::atoi(argv[1]));
  try {
    return runBenchmarks(!pgOnly);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_posting: %s\n", e.what());
    return 1;
  }
}
