// The PostgreSQL backend's own rules: a url may not carry a password, and a server that goes
// away gives 91 to the calls that need it.
#include <libpq-fe.h>
#include <unistd.h>

#include "recman/pgstore.h"
#include "tests/recman/rectest.h"

namespace orv {
namespace {

using namespace rectest;
using enum Op;

TEST(PostgresUrl, APasswordInTheUrlIsRefused) {
  EXPECT_EQ(refusedUrl("host=/run/db dbname=orv user=clerk"), "");
  EXPECT_EQ(refusedUrl("postgresql://clerk@db.example/orv"), "");
  for (const char* url : {"host=/run/db password=secret", "postgresql://clerk:secret@db/orv"}) {
    std::string why = refusedUrl(url);
    EXPECT_NE(why.find("password"), std::string::npos) << url;
    EXPECT_EQ(why.find("secret"), std::string::npos) << "the message never shows it";
  }
  EXPECT_NE(refusedUrl("host='unterminated"), "");
  RecConfig c;
  c.backend = "postgresql";
  c.url = "host=/nonexistent password=secret";
  configureRecords(c);
  ScratchDir dir;
  EXPECT_EQ(create(dir / "F.DAT", RecDef{}), Status::ServerGone);
}

TEST(PostgresServer, AServerGoneGives91) {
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

  unsetenv("PGAPPNAME");
  PGconn* admin = PQconnectdb(testServer().c_str());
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

  EXPECT_EQ(bt(GetFirst, 1, key, data), Status::ServerGone);
  EXPECT_EQ(bt(BeginTransaction), Status::ServerGone);
  EXPECT_EQ(bt(Insert, 1, key, data), Status::ServerGone);
}

}  // namespace
}  // namespace orv
