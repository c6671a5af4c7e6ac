// The PostgreSQL backend's own rules: a url may not carry a password, and a server that goes
// away gives 91 to the call that finds it gone; a later call connects again.
#include <algorithm>
#include <libpq-fe.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "recman/recconfig.h"
#include "recman/reckey.h"
#include "tests/recman/rectest.h"

namespace orv {
namespace {

using namespace rectest;
using enum Op;

TEST(PostgresUrl, APasswordInTheUrlIsRefused) {
  EXPECT_TRUE(refusedUrl("host=/run/db dbname=orv user=clerk").ok());
  EXPECT_TRUE(refusedUrl("postgresql://clerk@db.example/orv").ok());
  for (const char* url : {"host=/run/db password=secret", "postgresql://clerk:secret@db/orv"}) {
    std::string why = refusedUrl(url).message();
    EXPECT_NE(why.find("password"), std::string::npos) << url;
    EXPECT_EQ(why.find("secret"), std::string::npos) << "the message never shows it";
  }
  EXPECT_FALSE(refusedUrl("host='unterminated").ok());
}

// A store that cannot start gives 91 to the call, and keeps the reason for the user's message.
TEST(PostgresUrl, ARefusedConnectionKeepsItsReason) {
  struct Case {
    const char* url;
    Status kept;
    const char* said;
  };
  for (const Case& c :
       {Case{"host=/nonexistent password=secret", Status::InvalidOperation, "password"},
        Case{"host=/nonexistent/socketdir dbname=orv", Status::ServerGone,
             "/nonexistent/socketdir"}}) {
    SCOPED_TRACE(c.url);
    RecConfig config;
    config.backend = "postgresql";
    config.url = c.url;
    configureRecords(config);
    ScratchDir dir;
    EXPECT_EQ(create(dir / "F.DAT", RecDef{}), Status::ServerGone);
    const Outcome why = storeStart();
    EXPECT_EQ(why.status(), c.kept);
    EXPECT_NE(why.message().find(c.said), std::string::npos) << why.message();
    EXPECT_EQ(why.message().find("secret"), std::string::npos);
  }
}

// Ends the server session of the application named app, as a server restart would.
void endSession(const std::string& app) {
  PGconn* admin = PQconnectdb((testServer() + " application_name=admin").c_str());
  ASSERT_EQ(PQstatus(admin), CONNECTION_OK);
  const char* params[] = {app.c_str()};
  PGresult* r = PQexecParams(
      admin, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = $1",
      1, nullptr, params, nullptr, nullptr, 0);
  EXPECT_EQ(PQntuples(r), 1);
  PQclear(r);
  // Terminating is a signal: the session is gone once the server no longer lists it.
  for (int tries = 0; tries < 500; ++tries) {
    r = PQexecParams(admin, "SELECT 1 FROM pg_stat_activity WHERE application_name = $1", 1,
                     nullptr, params, nullptr, nullptr, 0);
    bool listed = PQntuples(r) > 0;
    PQclear(r);
    if (!listed) break;
    usleep(10000);
  }
  PQfinish(admin);
}

// Advisory locks the sessions of app hold.
int locksOf(const std::string& app) {
  PGconn* admin = PQconnectdb((testServer() + " application_name=admin").c_str());
  const char* params[] = {app.c_str()};
  PGresult* r = PQexecParams(admin,
                             "SELECT count(*) FROM pg_locks l JOIN pg_stat_activity a USING (pid)"
                             " WHERE l.locktype = 'advisory' AND a.application_name = $1",
                             1, nullptr, params, nullptr, nullptr, 0);
  int n = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atoi(PQgetvalue(r, 0, 0)) : -1;
  PQclear(r);
  PQfinish(admin);
  return n;
}

// The call that finds the session gone gives 91; a later one starts a new session, with the
// record locks of the old one. Inside a transaction every call gives 91 until it ends, and
// nothing of it is committed.
TEST(PostgresServer, AServerGoneGives91AndALaterCallReconnects) {
  ORV_NEED_BACKEND(Backend::Postgres);
  // The session is found by its application name, unique to this process.
  std::string app = "orvgone" + std::to_string(getpid());
  setenv("PGAPPNAME", app.c_str(), 1);
  useStation("gone", Backend::Postgres);
  ScratchDir dir;
  RecDef def;
  def.reclen = CounterLength;
  def.keys.push_back(RecKey{{RecSeg{0, 4, SegType::Integer}}});
  ASSERT_EQ(create(dir / "C.DAT", def), Status::Ok);
  ASSERT_EQ(open(1, dir / "C.DAT"), Status::Ok);
  std::string key(64, ' '), data = counterRecord(1, 1);
  ASSERT_EQ(bt(Insert, 1, key, data), Status::Ok);
  ASSERT_EQ(bt(withLock(GetEqual, Lock::SingleNoWait), 1, key, data), Status::Ok);
  ASSERT_EQ(locksOf(app), 1);

  endSession(app);
  EXPECT_EQ(bt(GetFirst, 1, key, data), Status::ServerGone);
  EXPECT_EQ(bt(GetFirst, 1, key, data), Status::Ok);
  EXPECT_EQ(data, counterRecord(1, 1));
  EXPECT_EQ(locksOf(app), 1) << "the record lock is taken again";

  ASSERT_EQ(bt(Unlock, 1, key, data), Status::Ok);
  ASSERT_EQ(bt(BeginTransaction), Status::Ok);
  data = counterRecord(2, 2);
  ASSERT_EQ(bt(Insert, 1, key, data), Status::Ok);
  endSession(app);
  data = counterRecord(3, 3);
  EXPECT_EQ(bt(Insert, 1, key, data), Status::ServerGone);
  data = counterRecord(1, 5);
  EXPECT_EQ(bt(Update, 1, key, data), Status::ServerGone) << "not 85: the file's claim failed";
  EXPECT_EQ(bt(GetFirst, 1, key, data), Status::ServerGone) << "the transaction is lost";
  EXPECT_EQ(bt(EndTransaction), Status::ServerGone);
  unsetenv("PGAPPNAME");
  key = counterRecord(2, 0).substr(0, 4);
  EXPECT_EQ(bt(GetEqual, 1, key, data), Status::KeyNotFound);
  data = counterRecord(3, 3);
  EXPECT_EQ(bt(Insert, 1, key, data), Status::Ok);
}

// A session gone while reads are held: what the snapshot read ahead is still given, the read
// that needs the server gives 91, and the one after it reads on in a new session's snapshot.
TEST(PostgresServer, ASessionGoneWhileReadsAreHeldGives91OnceAndReadsOn) {
  ORV_NEED_BACKEND(Backend::Postgres);
  std::string app = "orvheld" + std::to_string(getpid());
  setenv("PGAPPNAME", app.c_str(), 1);
  useStation("held", Backend::Postgres);
  ScratchDir dir;
  RecDef def;
  def.reclen = CounterLength;
  def.keys.push_back(RecKey{{RecSeg{0, 4, SegType::Integer}}});
  ASSERT_EQ(create(dir / "H.DAT", def), Status::Ok);
  ASSERT_EQ(open(1, dir / "H.DAT"), Status::Ok);
  std::string key(64, ' '), data;
  ASSERT_EQ(bt(BeginTransaction), Status::Ok);
  for (int id = 1; id <= 40; ++id)
    ASSERT_EQ(bt(Insert, 1, key, data = counterRecord(id, 0)), Status::Ok);
  ASSERT_EQ(bt(EndTransaction), Status::Ok);
  {
    HeldReads hold;
    data.assign(CounterLength, ' ');
    ASSERT_EQ(bt(GetFirst, 1, key, data), Status::Ok);
    endSession(app);
    // Each status and record id read on, until the session is made again.
    std::vector<std::pair<int, int>> seen;
    for (int i = 0; i < 20; ++i) {
      Status st = bt(GetNext, 1, key, data);
      seen.emplace_back(statusNumber(st), st == Status::Ok ? getI32(data, 0) : 0);
    }
    auto gone = std::find(seen.begin(), seen.end(), std::pair(statusNumber(Status::ServerGone), 0));
    ASSERT_NE(gone, seen.end()) << "no read found the session gone";
    // Before it the records in turn, after it the rest of them.
    int want = 2;
    for (auto it = seen.begin(); it != seen.end(); ++it) {
      if (it == gone) continue;
      EXPECT_EQ(*it, std::pair(0, want++));
    }
    EXPECT_GT(gone - seen.begin(), 0) << "the records read ahead come without the server";
  }
  unsetenv("PGAPPNAME");
}

// Another station's transaction takes a unique key value after this station's transaction has
// looked for it: the server ends this station's transaction at the update, and the record
// manager says 80 (changed by another: start again), not 5 in a transaction that can no longer
// go on. The other station is a session of its own that holds its change uncommitted until
// this station's update waits for it.
TEST(PostgresServer, AUniqueKeyTakenMeanwhileInATransactionGives80) {
  ORV_NEED_BACKEND(Backend::Postgres);
  useStation("race", Backend::Postgres);
  ScratchDir dir;
  RecDef def;
  def.reclen = CounterLength;
  def.keys.push_back(RecKey{{RecSeg{0, 4, SegType::Integer}}});
  RecKey value{{RecSeg{4, 4, SegType::Integer}}};
  value.mod = true;
  def.keys.push_back(value);
  ASSERT_EQ(create(dir / "R.DAT", def), Status::Ok);
  ASSERT_EQ(open(1, dir / "R.DAT"), Status::Ok);
  for (int id : {1, 2}) {
    std::string key(64, ' '), data = counterRecord(id, id * 10);
    ASSERT_EQ(bt(Insert, 1, key, data), Status::Ok);
  }
  PGconn* other = PQconnectdb(testServer().c_str());
  ASSERT_EQ(PQstatus(other), CONNECTION_OK);
  const std::string dirName = dir.path, image = *recordKeys(def, counterRecord(1, 99))[1];
  const char* find[] = {dirName.c_str()};
  PGresult* r = PQexecParams(other, "SELECT tab FROM orv_files WHERE dir = $1 AND uname = 'R.DAT'",
                             1, nullptr, find, nullptr, nullptr, 0);
  ASSERT_EQ(PQntuples(r), 1);
  const std::string table = std::string("r") + PQgetvalue(r, 0, 0);
  PQclear(r);
  PQclear(PQexec(other, "BEGIN"));
  const char* take[] = {image.data()};
  const int lengths[] = {int(image.size())}, binary[] = {1};
  r = PQexecParams(other, ("UPDATE " + table + " SET k1 = $1 WHERE id = 1").c_str(), 1, nullptr,
                   take, lengths, binary, 0);
  ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
  PQclear(r);
  std::thread commit([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    PQclear(PQexec(other, "COMMIT"));
  });
  ASSERT_EQ(bt(BeginTransaction), Status::Ok);
  std::string key = counterRecord(2, 0).substr(0, 4), data(CounterLength, ' ');
  ASSERT_EQ(bt(GetEqual, 1, key, data), Status::Ok);
  data = counterRecord(2, 99);
  EXPECT_EQ(bt(Update, 1, key, data), Status::Conflict);
  commit.join();
  PQfinish(other);
  // A statement first used in the failed transaction is refused with it, and prepared again at
  // its next use.
  std::string lastKey(64, ' ');
  EXPECT_NE(bt(GetLast, 1, lastKey, data), Status::Ok);
  EXPECT_EQ(bt(AbortTransaction), Status::Ok);
  ASSERT_EQ(bt(GetLast, 1, lastKey, data), Status::Ok);
  EXPECT_EQ(data, counterRecord(2, 20));
  // Started again, the value is seen as taken, and the transaction goes on.
  ASSERT_EQ(bt(BeginTransaction), Status::Ok);
  key = counterRecord(2, 0).substr(0, 4);
  ASSERT_EQ(bt(GetEqual, 1, key, data), Status::Ok);
  data = counterRecord(2, 99);
  EXPECT_EQ(bt(Update, 1, key, data), Status::DuplicateKey);
  data = counterRecord(2, 98);
  EXPECT_EQ(bt(Update, 1, key, data), Status::Ok);
  EXPECT_EQ(bt(EndTransaction), Status::Ok);
}

// Files are found by their host directories: on both backends a file goes only into a
// directory that exists.
TEST(PostgresServer, ACreateInADirectoryThatIsNotThereGives12AsOnSqlite) {
  ORV_NEED_BACKEND(Backend::Postgres);
  RecDef def;
  def.reclen = CounterLength;
  def.keys.push_back(RecKey{{RecSeg{0, 4, SegType::Integer}}});
  for (Backend b : {Backend::Sqlite, Backend::Postgres}) {
    useStation("nodir", b);
    ScratchDir dir;
    EXPECT_EQ(create(dir / "missing/F.DAT", def), Status::FileNotFound)
        << ::testing::PrintToString(b);
    EXPECT_EQ(create(dir / "F.DAT", def), Status::Ok) << ::testing::PrintToString(b);
  }
}

// The record manager of this process as the station of a clerk's login (role orvclerk), on
// the test server with more in its url.
void useClerk(const std::string& more) {
  RecConfig clerk;
  clerk.station = "clerk";
  clerk.backend = "postgresql";
  clerk.url = testServer() + more + " user=orvclerk";
  configureRecords(clerk);
}

// A clerk's login that may read and write the records but not create tables (the schema's
// CREATE right is the administrator's) works once the catalog is there.
TEST(PostgresServer, ALoginWithoutCreateRightsUsesTheRecordFiles) {
  ORV_NEED_BACKEND(Backend::Postgres);
  RecDef def;
  def.reclen = CounterLength;
  def.keys.push_back(RecKey{{RecSeg{0, 4, SegType::Integer}}});
  useStation("admin", Backend::Postgres);
  ScratchDir dir;
  ASSERT_EQ(create(dir / "F.DAT", def), Status::Ok);
  ASSERT_EQ(bt(Op::Stop), Status::Ok);
  PGconn* c = PQconnectdb(testServer().c_str());
  ASSERT_EQ(PQstatus(c), CONNECTION_OK);
  // The rights are given on the catalog and this file's table by name: other tests make and
  // drop tables on the server meanwhile, and a grant on all tables fails when one goes.
  const char* dirs[1] = {dir.path.c_str()};
  PGresult* r = PQexecParams(c, "SELECT 'r' || tab FROM orv_files WHERE dir = $1", 1, nullptr,
                             dirs, nullptr, nullptr, 0);
  ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
  ASSERT_EQ(PQntuples(r), 1);
  const std::string table = PQgetvalue(r, 0, 0);
  PQclear(r);
  r = PQexec(c, ("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'orvclerk') "
                 "THEN CREATE ROLE orvclerk LOGIN; END IF; END$$;"
                 "REVOKE CREATE ON SCHEMA public FROM PUBLIC;"
                 "GRANT SELECT, INSERT, UPDATE, DELETE ON orv_files, " +
                 table +
                 " TO orvclerk;"
                 "GRANT USAGE, SELECT ON SEQUENCE orv_files_tab_seq TO orvclerk;")
                    .c_str());
  ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
  PQclear(r);
  r = PQexec(c, "SELECT has_schema_privilege('orvclerk', 'public', 'CREATE')");
  ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
  EXPECT_STREQ(PQgetvalue(r, 0, 0), "f");
  PQclear(r);
  PQfinish(c);

  useClerk("");
  ASSERT_EQ(open(1, dir / "F.DAT"), Status::Ok);
  std::string k(30, ' '), d = counterRecord(1, 5);
  EXPECT_EQ(bt(Op::Insert, 1, k, d), Status::Ok);
  d.assign(CounterLength, ' ');
  k = counterRecord(1, 0).substr(0, 4);
  EXPECT_EQ(bt(Op::GetEqual, 1, k, d), Status::Ok);
  EXPECT_EQ(getI32(d, 4), 5);
  ASSERT_EQ(bt(Op::Stop), Status::Ok);
}

// The same login on an installation whose catalog is not made yet: the store does not start,
// and what the user is told is what the server refused, in its own words.
TEST(PostgresServer, ALoginWithoutCreateRightsIsToldWhatTheServerRefused) {
  ORV_NEED_BACKEND(Backend::Postgres);
  PGconn* c = PQconnectdb(testServer().c_str());
  ASSERT_EQ(PQstatus(c), CONNECTION_OK);
  PQclear(PQexec(c, "DROP DATABASE IF EXISTS orvbare"));
  PGresult* r = PQexec(c, "CREATE DATABASE orvbare");
  ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
  PQclear(r);
  PQclear(PQexec(c,
                 "DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'orvclerk') "
                 "THEN CREATE ROLE orvclerk LOGIN; END IF; END$$;"));
  PQfinish(c);

  useClerk(" dbname=orvbare");
  ScratchDir dir;
  RecDef def;
  def.reclen = CounterLength;
  def.keys.push_back(RecKey{{RecSeg{0, 4, SegType::Integer}}});
  EXPECT_EQ(create(dir / "F.DAT", def), Status::ServerGone);
  const Outcome why = storeStart();
  EXPECT_NE(why.message().find("permission denied for schema public"), std::string::npos)
      << why.message();
  EXPECT_NE(why.message().find("catalog"), std::string::npos) << why.message();
  EXPECT_NE(why.status(), Status::ServerGone) << "the server answered; it was not gone";
}

}  // namespace
}  // namespace orv
