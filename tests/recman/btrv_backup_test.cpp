// Backups taken while a station moves amounts between files of two directories: every copy
// holds whole transactions, and comes back as it was taken.
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "base/bytes.h"
#include "recman/backup.h"
#include "tests/recman/rectest.h"

namespace orv {
namespace {

using namespace rectest;
using enum Op;

// Takes backups of directories of record files, restores, converts and compares them, and checks
// the live records after each fault. The tests write one amount, back it up, then write another,
// so that the amount read after a restore tells which state a directory is in. Forked children
// play the parts that have to die or run short: a station at work, a writer killed before its
// commit, a restore under a file size limit or killed midway. Calls through bt share the process's
// station and its file numbers, so the tests name the station first and issue Stop before they
// fork.
constexpr int RL = CounterLength;
// A record holds its id in bytes 0 to 3 and its amount in bytes 4 to 7, which is why lookups take
// the first four bytes of a record as their key.
constexpr auto& rec = counterRecord;

// The amount of account id of the file open as file number f.
int amount(int f, int id) {
  // The key is cut from a record built with the same id, so its bytes match the stored ones. A
  // lookup that fails gives -1, which no test stores as an amount to look for.
  std::string k = rec(id, 0).substr(0, 4), d(RL, ' ');
  return bt(GetEqual, f, k, d) == Status::Ok ? getI32(d, 4) : -1;
}

// The parameter is the storage backend; the suite below runs the same test on SQLite and on
// PostgreSQL.
struct Backup : ::testing::TestWithParam<Backend> {};

TEST_P(Backup, CopiesTakenWhileStationsWorkHoldWholeTransactions) {
  const Backend backend = GetParam();
  ORV_NEED_BACKEND(backend);
  const std::string url = backend == Backend::Postgres ? testServer() : "";
  useStation("backup", backend);
  ScratchDir dir;
  std::filesystem::create_directories(dir / "A");
  std::filesystem::create_directories(dir / "B");
  const std::string files[2] = {dir / "A/ACC", dir / "B/ACC"};
  RecDef def;
  def.reclen = RL;
  def.keys.push_back(RecKey{{RecSeg{0, 4, SegType::Integer}}});
  for (int f = 0; f < 2; ++f) {
    ASSERT_EQ(create(files[f], def), Status::Ok);
    ASSERT_EQ(open(f + 1, files[f]), Status::Ok);
    std::string k(30, ' '), d = rec(1, 1000);
    ASSERT_EQ(bt(Insert, f + 1, k, d), Status::Ok);
  }
  // Stop comes before the fork because a database connection must not be carried over into a
  // child; parent and child then open the files for themselves.
  ASSERT_EQ(bt(Stop), Status::Ok);
  // A station moves one from A to B in each transaction, until it is stopped.
  pid_t pid = fork();
  // The child leaves through _exit or by being killed, so it runs neither the rest of the test nor
  // the destructor of dir, which still belongs to the parent.
  if (pid == 0) {
    useStation("mover", backend);
    if (open(1, files[0]) != Status::Ok || open(2, files[1]) != Status::Ok) _exit(1);
    for (;;) {
      if (bt(BeginTransaction) != Status::Ok) continue;
      // Both amounts are read inside the transaction that writes them back. From 1000 and 1000 the
      // first round writes 999 and 1001, so the sum stays 2000 after any commit.
      int a = amount(1, 1), b = amount(2, 1);
      std::string k(30, ' '), da = rec(1, a - 1), db = rec(1, b + 1);
      // If either update fails the pair is aborted, since one update alone would leave a sum of
      // 1999 or 2001. The next round reads the amounts afresh.
      if (bt(Update, 1, k, da) != Status::Ok || bt(Update, 2, k, db) != Status::Ok) {
        (void)bt(AbortTransaction);
        continue;
      }
      (void)bt(EndTransaction);
    }
  }
  // The different amounts of A found in the copies. Five copies of 1000 and 1000 would pass the
  // check of the sum without any transfer having been caught.
  std::set<int> seen;
  for (int n = 0; n < 5; ++n) {
    // The pause gives the mover time to commit transfers between two copies.
    usleep(30000);
    std::string file = dir / ("copy" + std::to_string(n));
    std::vector<std::string> copied, restored;
    // Three directories are named but two entries are expected in copied: the scratch directory
    // itself has no record file directly in it.
    ASSERT_EQ(
        backupDirectories(url, dir.path, {dir / "A", dir / "B", dir.path}, file, copied).message(),
        "");
    EXPECT_EQ(copied.size(), 2u);
    std::string into = dir / ("restored" + std::to_string(n));
    // Each copy is restored into a new directory of its own, so the files the mover is writing
    // stay out of it and the copies can't mix.
    ASSERT_EQ(restoreDirectories(file, url, into, restored).message(), "");
    EXPECT_EQ(restored.size(), 2u);
    ASSERT_EQ(open(1, into + "/A/ACC"), Status::Ok);
    ASSERT_EQ(open(2, into + "/B/ACC"), Status::Ok);
    int a = amount(1, 1), b = amount(2, 1);
    EXPECT_EQ(a + b, 2000) << "copy " << n << ": " << a << " and " << b;
    seen.insert(a);
    // Stop frees file numbers 1 and 2 for the next copy's files.
    ASSERT_EQ(bt(Stop), Status::Ok);
  }
  // The mover's loop has no end, so it has to be killed. It may die in the middle of a
  // transaction, which does no harm here because its live files are not read again.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_GT(seen.size(), 1u) << "the station never got on between the copies";
  std::vector<std::string> none;
  std::ofstream(dir / "notes") << "not a backup\n";
  EXPECT_FALSE(restoreDirectories(dir / "notes", url, dir / "x", none).ok()) << "not a backup";
  // A backup goes back into a place of its own kind only.
  EXPECT_FALSE(
      restoreDirectories(dir / "copy0", url.empty() ? "host=/nonexistent" : "", dir / "y", none)
          .ok());
}

INSTANTIATE_TEST_SUITE_P(Backends, Backup, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

// Runs sql on the SQLite database at path; false when it fails.
bool sql(const std::string& path, const std::string& text) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  // SQLite normally hands out a handle even when the open fails, so it is closed on both paths.
  sqlite3_close_v2(db);
  return ok;
}

// A restore run by a child whose files may not grow past limit bytes (0: no limit), as on a
// disk that is full; what it said.
std::string restoreLimited(const std::string& file, const std::string& url, const std::string& base,
                           rlim_t limit) {
  // The pipe brings the child's message back. The restore needs a process of its own because the
  // size limit holds for the whole process and, with the hard limit lowered too, could not be
  // raised again by an ordinary user.
  int p[2];
  if (pipe(p) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(p[0]);
    // Writing past the limit raises SIGXFSZ, which would end the child. With the signal ignored
    // the write fails with the error "File too large" instead, and the restore has to deal with
    // it.
    signal(SIGXFSZ, SIG_IGN);
    if (limit) {
      rlimit rl{limit, limit};
      setrlimit(RLIMIT_FSIZE, &rl);
    }
    std::vector<std::string> restored;
    std::string why = restoreDirectories(file, url, base, restored).message();
    // An empty message means success and is replaced by a count, so restoring A and B reads
    // "restored 2".
    if (why.empty()) why = "restored " + std::to_string(restored.size());
    (void)!write(p[1], why.data(), why.size());
    _exit(0);
  }
  // The parent must give up its own writing end, or read would not see the end of the pipe once
  // the child is gone.
  close(p[1]);
  std::string out;
  char buf[512];
  // The pipe is emptied before waitpid, so a child with a long message can't block on a full pipe
  // while the parent waits for it.
  for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  close(p[0]);
  waitpid(pid, nullptr, 0);
  return out;
}

// Leaves a hot journal in the directory database of dir: a writer that zeroed every record and
// spilled its changes into the file is killed before its commit.
void leaveHotJournal(const std::string& dir) {
  pid_t pid = fork();
  if (pid == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open((dir + "/records.db").c_str(), &db) != SQLITE_OK) _exit(1);
    // A cache of two pages forces SQLite to write changed pages into the database file before any
    // commit, and the old pages must be in the journal before that. The transaction begun here has
    // no COMMIT.
    std::string zero = "PRAGMA cache_size=2; BEGIN;";
    sqlite3_stmt* s = nullptr;
    // The record tables are found by their definition, any table whose SQL mentions data, so their
    // names need not be known here.
    sqlite3_prepare_v2(db,
                       "SELECT name FROM sqlite_master WHERE type='table' AND sql LIKE '%data%'",
                       -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
      zero += std::string("UPDATE \"") + reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) +
              "\" SET data = zeroblob(length(data));";
    sqlite3_finalize(s);
    // 400 rows of 900 random bytes make about 360 KB, far more than two pages can hold, so the
    // spill happens even when the record tables are small.
    zero +=
        "CREATE TABLE spill(x); WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c "
        "WHERE i < 400) INSERT INTO spill SELECT randomblob(900) FROM c;";
    if (sqlite3_exec(db, zero.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) _exit(2);
    // SIGKILL leaves no chance to roll back or to close the database. The journal stays beside it,
    // and the next connection that reads the database has to play it back.
    kill(getpid(), SIGKILL);
  }
  waitpid(pid, nullptr, 0);
}

// A restore over live directories, one fault at a time: a full disk while the copies are
// written, a crash journal in a live database, a damaged or misplaced copy in the backup.
// Whatever fails, every directory is as it was, the crash journal is played back and not lost,
// and no partial copy is left; a restore that succeeds brings exactly the backup back.
TEST(RestoreFaults, NothingOfTheInstallationChangesUnlessAllIsWritten) {
  useStation("restore");
  ScratchDir dir;
  RecDef def;
  def.reclen = RL;
  def.keys.push_back(RecKey{{RecSeg{0, 4, SegType::Integer}}});
  const std::string backup = dir / "copy";
  // Brings the twenty records of A and B to value, whether the files are new or left over from the
  // case before. It ends with Stop, so the children forked afterwards inherit no open file.
  auto setAll = [&](int value) {
    for (const char* d : {"A", "B"}) {
      std::filesystem::create_directories(dir / d);
      std::string path = dir / (std::string(d) + "/ACC");
      (void)create(path, def);
      ASSERT_EQ(open(1, path), Status::Ok);
      for (int id = 1; id <= 20; ++id) {
        std::string k(30, ' '), dt = rec(id, value);
        // The lookup decides between Update and Insert, and a record found becomes the current one
        // that Update replaces. It also overwrites dt with the stored record, so dt is built again
        // below.
        Status st = bt(GetEqual, 1, k = rec(id, 0).substr(0, 4), dt);
        dt = rec(id, value);
        ASSERT_EQ(bt(st == Status::Ok ? Update : Insert, 1, k, dt), Status::Ok);
      }
      ASSERT_EQ(bt(Close, 1), Status::Ok);
    }
    ASSERT_EQ(bt(Stop), Status::Ok);
  };
  // Reads record 7 as a sample of the twenty. Opening the file is also what makes SQLite play back
  // a journal still lying in the directory.
  auto amountIn = [&](const char* d) {
    EXPECT_EQ(open(1, dir / (std::string(d) + "/ACC")), Status::Ok);
    int a = amount(1, 7);
    (void)bt(Stop);
    return a;
  };
  setAll(1000);
  std::vector<std::string> copied;
  ASSERT_EQ(backupDirectories("", dir.path, {dir / "A", dir / "B"}, backup, copied).message(), "");

  // The backup holds 1000 and the live records 500 in each case, so 1000 afterwards means restored
  // and 500 means untouched.
  struct Case {
    const char* what;
    bool hotJournal;
    std::string damage;  // SQL run on the backup file first
    rlim_t limit;
    std::string said;  // "": the restore succeeds
  } cases[] = {
      {"full disk", false, "", 12000, "File too large; nothing was changed"},
      {"full disk, crash journal", true, "", 12000, "File too large; nothing was changed"},
      {"crash journal", true, "", 0, ""},
      {"damaged copy", false, "UPDATE backup SET image = randomblob(8192) WHERE dir = 'B'", 0,
       "the copy of B is damaged; nothing was changed"},
      {"copy outside", false, "UPDATE backup SET dir = '../elsewhere' WHERE dir = 'B'", 0,
       "bad directory name ../elsewhere; nothing was changed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts the live records back to 500, as the case that succeeds leaves them at 1000.
    setAll(500);
    std::string file = backup;
    if (!c.damage.empty()) {
      // The damage goes into a second file, overwritten for each case that needs it, so the good
      // backup remains for the others.
      file = dir / "crafted";
      std::filesystem::copy_file(backup, file, std::filesystem::copy_options::overwrite_existing);
      ASSERT_TRUE(sql(file, c.damage));
    }
    if (c.hotJournal) {
      leaveHotJournal(dir / "A");
      // Makes sure the killed writer really left its journal; without one the case would test an
      // ordinary restore.
      ASSERT_TRUE(std::filesystem::exists(dir / "A/records.db-journal"));
    }
    std::string said = restoreLimited(file, "", dir.path, c.limit);
    if (c.said.empty()) {
      EXPECT_EQ(said, "restored 2");
      EXPECT_EQ(amountIn("A"), 1000);
      EXPECT_EQ(amountIn("B"), 1000);
    } else {
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
      // This has to come before amountIn, whose opening of A plays the journal back and removes
      // it. A refused restore must leave the journal where it was.
      EXPECT_EQ(std::filesystem::exists(dir / "A/records.db-journal"), c.hotJournal);
      // The killed writer had zeroed the data in the file, so 500 also shows that its journal was
      // played back; losing the journal would leave the zeros.
      EXPECT_EQ(amountIn("A"), 500) << "the live records changed";
      EXPECT_EQ(amountIn("B"), 500);
    }
    // By now the journal is used up in either outcome, by the restore that succeeded or by the
    // opening in amountIn.
    EXPECT_FALSE(std::filesystem::exists(dir / "A/records.db-journal"));
    for (const char* d : {"A", "B"}) {
      EXPECT_FALSE(std::filesystem::exists(dir / (std::string(d) + "/records.db.restore"))) << d;
      EXPECT_TRUE(sql(dir / (std::string(d) + "/records.db"), "PRAGMA quick_check")) << d;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "../elsewhere"));
  }
}

// A backup file is outside input: table and column names that are not the record manager's
// own, tables it does not have, and a catalog naming directories outside the installation are
// refused before anything changes on the server.
TEST(CraftedBackupPostgres, ForeignNamesAreRefusedWithNothingChanged) {
  ORV_NEED_BACKEND(Backend::Postgres);
  const std::string url = testServer();
  useStation("crafted", Backend::Postgres);
  ScratchDir dir;
  // OTHER is left out of the backup. Its record of 77 stands for data that a restore of A must
  // neither read nor change.
  for (const char* d : {"A", "OTHER"}) std::filesystem::create_directories(dir / d);
  RecDef def;
  def.reclen = RL;
  def.keys.push_back(RecKey{{RecSeg{0, 4, SegType::Integer}}});
  // Sets record 1 of one file to value, creating the file if need be. The lookup overwrites d, so
  // the new record is built after it.
  auto put = [&](const std::string& path, int value) {
    (void)create(path, def);
    ASSERT_EQ(open(1, path), Status::Ok);
    std::string k = rec(1, 0).substr(0, 4), d(RL, ' ');
    Status st = bt(GetEqual, 1, k, d);
    d = rec(1, value);
    ASSERT_EQ(bt(st == Status::Ok ? Update : Insert, 1, k, d), Status::Ok);
    ASSERT_EQ(bt(Stop), Status::Ok);
  };
  put(dir / "A/ACC", 1000);
  put(dir / "OTHER/SECRET", 77);
  const std::string backup = dir / "copy";
  std::vector<std::string> copied;
  ASSERT_EQ(backupDirectories(url, dir.path, {dir / "A"}, backup, copied).message(), "");
  put(dir / "A/ACC", 500);
  // The number under which the backup's catalog lists the file of A. It stays -1 if the catalog
  // has no row, and the assertion below then ends the test.
  int64_t n = -1;
  {
    sqlite3* db = nullptr;
    sqlite3_open(backup.c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT n FROM server_files", -1, &s, nullptr);
    if (sqlite3_step(s) == SQLITE_ROW) n = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    sqlite3_close_v2(db);
  }
  ASSERT_GE(n, 0);
  // The backup keeps the file's records in a table named after that number, so 3 would give r3.
  // The damages below need the name.
  const std::string table = "r" + std::to_string(n);
  // The first column name would close a column list and go on to select from orv_files if it were
  // put into a statement unquoted. Adding 1000 to n makes the catalog point to a table the backup
  // lacks.
  struct Case {
    const char* what;
    std::string damage;
    std::string said;
  } cases[] = {
      {"a column's name carrying SQL",
       "ALTER TABLE " + table +
           " RENAME COLUMN k0 TO \"k0) SELECT id, ver, data, k0 FROM orv_files --\"",
       "are not in the columns of a record file; nothing was changed"},
      {"a column too many", "ALTER TABLE " + table + " ADD COLUMN extra BLOB",
       "are not in the columns of a record file; nothing was changed"},
      {"a table it does not have", "UPDATE server_files SET n = n + 1000",
       "are not in the columns of a record file; nothing was changed"},
      {"another directory", "UPDATE server_files SET dir = '../OTHER'",
       "bad directory name ../OTHER; nothing was changed"},
      {"an absolute directory", "UPDATE server_files SET dir = '" + (dir / "OTHER") + "'",
       "bad directory name /"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = dir / "crafted";
    std::filesystem::copy_file(backup, file, std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(sql(file, c.damage));
    std::vector<std::string> restored;
    std::string said = restoreDirectories(file, url, dir.path, restored).message();
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_TRUE(restored.empty());
    // Both files are opened again after each refusal: A must still have the 500 written after the
    // backup, and OTHER its 77.
    ASSERT_EQ(open(1, dir / "A/ACC"), Status::Ok);
    ASSERT_EQ(open(2, dir / "OTHER/SECRET"), Status::Ok);
    EXPECT_EQ(amount(1, 1), 500);
    EXPECT_EQ(amount(2, 1), 77);
    ASSERT_EQ(bt(Stop), Status::Ok);
  }
  // The undamaged backup goes in at the end, which shows that the refusals came from the damage
  // and not from the backup or the server.
  std::vector<std::string> restored;
  EXPECT_EQ(restoreDirectories(backup, url, dir.path, restored).message(), "");
  ASSERT_EQ(open(1, dir / "A/ACC"), Status::Ok);
  EXPECT_EQ(amount(1, 1), 1000);
}

// The comparison a move runs: a backup and its copy in the other form hold the same records;
// one record changed, a file missing, or a file more is found and named. Installation files
// named outside the installation refuse the backup.
TEST(BackupForms, BothFormsHoldTheSameRecordsAndTheComparisonFindsADifference) {
  useStation("forms");
  ScratchDir dir;
  RecDef def;
  def.reclen = RL;
  def.keys.push_back(RecKey{{RecSeg{0, 4, SegType::Integer}}});
  // The second key covers the amount, the part of record 7 that changes further down.
  RecKey amounts{{RecSeg{4, 4, SegType::Integer}}};
  amounts.dup = amounts.mod = true;  // duplicates, in their order
  def.keys.push_back(amounts);
  std::filesystem::create_directories(dir / "A");
  ASSERT_EQ(create(dir / "A/ACC", def), Status::Ok);
  ASSERT_EQ(open(1, dir / "A/ACC"), Status::Ok);
  for (int id = 1; id <= 30; ++id) {
    // Amounts run from 0 to 3 over thirty records, so seven or eight records share each value: ids
    // 3, 7, 11 and on to 27 all have 3. That gives the forms duplicates to keep.
    std::string k(30, ' '), d = rec(id, id % 4);
    ASSERT_EQ(bt(Insert, 1, k, d), Status::Ok);
  }
  ASSERT_EQ(bt(Stop), Status::Ok);
  // Backs up A under the given name, with any installation files handed in, and returns the path
  // of the copy.
  auto take = [&](const std::string& name, const std::vector<BackupFile>& files = {}) {
    std::vector<std::string> copied;
    EXPECT_TRUE(backupDirectories("", dir.path, {dir / "A"}, dir / name, copied, files).ok());
    return dir / name;
  };
  const std::string first = take("first", {{"notes/a.txt", 0640, "kept\n"}});
  const std::string server = dir / "server", sqlite = dir / "sqlite";
  // The backup goes to the server form and from there back to the SQLite form, so a loss in either
  // direction shows when both results are compared with the first.
  ASSERT_TRUE(convertBackup(first, server, true).ok());
  ASSERT_TRUE(convertBackup(server, sqlite, false).ok());
  for (const std::string& other : {server, sqlite}) {
    size_t files = 0, records = 0;
    Outcome same = compareBackups(first, other, files, records);
    EXPECT_TRUE(same.ok()) << same.message();
    // The one file counted is A/ACC. The note is not among the record files, so it is read back
    // separately below.
    EXPECT_EQ(files, 1u);
    EXPECT_EQ(records, 30u);
    std::vector<BackupFile> kept;
    ASSERT_TRUE(backupFiles(other, kept).ok());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].path, "notes/a.txt");
    EXPECT_EQ(kept[0].data, "kept\n");
  }

  ASSERT_EQ(open(1, dir / "A/ACC"), Status::Ok);
  std::string k = rec(7, 0).substr(0, 4), d(RL, ' ');
  ASSERT_EQ(bt(GetEqual, 1, k, d), Status::Ok);
  // Record 7 had the amount 7 % 4 = 3; the other 29 records stay as they were, so the comparison
  // must name this one.
  d = rec(7, 99);
  ASSERT_EQ(bt(Update, 1, k, d), Status::Ok);
  ASSERT_EQ(bt(Stop), Status::Ok);
  const std::string changed = take("changed");
  std::filesystem::create_directories(dir / "B");
  ASSERT_EQ(create(dir / "B/MORE", def), Status::Ok);
  ASSERT_EQ(bt(Stop), Status::Ok);
  std::vector<std::string> copied;
  ASSERT_TRUE(backupDirectories("", dir.path, {dir / "A", dir / "B"}, dir / "more", copied).ok());
  // The order of a and b matters: a file that just b has is one too many, and with the two swapped
  // the same file is missing.
  struct Case {
    std::string a, b, said;
  } cases[] = {
      {first, changed, "A/ACC: record 7 differs"},
      {server, changed, "A/ACC: record 7 differs"},
      {changed, dir / "more", "B/MORE is there too many"},
      {dir / "more", changed, "B/MORE is missing"},
  };
  for (const Case& c : cases) {
    size_t files = 0, records = 0;
    Outcome o = compareBackups(c.a, c.b, files, records);
    EXPECT_FALSE(o.ok()) << c.said;
    EXPECT_NE(o.message().find(c.said), std::string::npos) << o.message();
  }

  // The change is made in first itself, which is possible here because the comparisons that needed
  // it are done.
  ASSERT_TRUE(sql(first, "UPDATE install_files SET path = '../outside.txt'"));
  std::vector<BackupFile> files;
  Outcome bad = backupFiles(first, files);
  EXPECT_NE(bad.message().find("bad file name ../outside.txt"), std::string::npos) << bad.message();
}

// A restore killed at a random moment, the replacing included: every directory's database is
// whole and either as it was or as the backup has it; a restore run again brings all back.
TEST(RestoreFaults, AKillAnywhereLeavesEachDirectoryOldOrNewAndWhole) {
  useStation("restorekill");
  ScratchDir dir;
  RecDef def;
  def.reclen = RL;
  def.keys.push_back(RecKey{{RecSeg{0, 4, SegType::Integer}}});
  const char* names[] = {"A", "B", "C"};
  // Gives record 1 of all three directories the same amount and ends with Stop, so the child
  // forked next starts with no file open.
  auto setAll = [&](int value) {
    for (const char* d : names) {
      std::filesystem::create_directories(dir / d);
      std::string path = dir / (std::string(d) + "/ACC");
      (void)create(path, def);
      ASSERT_EQ(open(1, path), Status::Ok);
      std::string k = rec(1, 0).substr(0, 4), dt(RL, ' ');
      Status st = bt(GetEqual, 1, k, dt);
      dt = rec(1, value);
      ASSERT_EQ(bt(st == Status::Ok ? Update : Insert, 1, k, dt), Status::Ok);
    }
    ASSERT_EQ(bt(Stop), Status::Ok);
  };
  setAll(1000);
  const std::string backup = dir / "copy";
  std::vector<std::string> copied;
  ASSERT_TRUE(
      backupDirectories("", dir.path, {dir / "A", dir / "B", dir / "C"}, backup, copied).ok());
  // The fixed seed repeats the same delays from run to run, though where a kill lands in the
  // restore still depends on the machine's speed.
  std::mt19937 rng(27);
  int cut = 0;
  for (int trial = 0; trial < 24; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    setAll(500);
    pid_t pid = fork();
    if (pid == 0) {
      std::vector<std::string> restored;
      _exit(restoreDirectories(backup, "", dir.path, restored).ok() ? 0 : 1);
    }
    // Waits between 0 and 4 milliseconds, so that the kills land at different stages of the
    // restore.
    usleep(std::uniform_int_distribution<useconds_t>(0, 4000)(rng));
    // A child that has already finished is still waiting to be reaped, so the signal does nothing
    // to it and its own exit status is kept.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Counts the trials in which the signal ended the child; a restore that finished first adds 0.
    cut += WIFSIGNALED(status);
    for (const char* d : names) {
      EXPECT_TRUE(sql(dir / (std::string(d) + "/records.db"), "PRAGMA quick_check")) << d;
      ASSERT_EQ(open(1, dir / (std::string(d) + "/ACC")), Status::Ok) << d;
      // The directories are judged one by one: A may already have 1000 while C still has 500, but
      // no other amount may turn up.
      const int a = amount(1, 1);
      EXPECT_TRUE(a == 500 || a == 1000) << d << ": " << a;
      ASSERT_EQ(bt(Stop), Status::Ok);
    }
  }
  // With no child killed, the trials would have tested nothing but completed restores.
  EXPECT_GT(cut, 0) << "no restore was killed before its end";
  std::vector<std::string> restored;
  ASSERT_TRUE(restoreDirectories(backup, "", dir.path, restored).ok());
  for (const char* d : names) {
    // Copies that killed restores left half written must be gone too once a restore has run to its
    // end.
    EXPECT_FALSE(std::filesystem::exists(dir / (std::string(d) + "/records.db.restore"))) << d;
    ASSERT_EQ(open(1, dir / (std::string(d) + "/ACC")), Status::Ok);
    EXPECT_EQ(amount(1, 1), 1000) << d;
    ASSERT_EQ(bt(Stop), Status::Ok);
  }
}

}  // namespace
}  // namespace orv
