// Shared helpers of the record manager tests: a scratch directory and short forms of the calls.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "base/bytes.h"
#include "recman/btrv.h"
#include "recman/recconfig.h"
#include "recman/recdef.h"

namespace orv::rectest {

// A scratch directory, removed with everything in it; the record manager is stopped first so
// that nothing stays open in it.
struct ScratchDir {
  std::string path;
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "recmanXXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~ScratchDir() {
    std::string k, d;
    Status st;
    BTRV(Op::Stop, st, k, 0, d, 0, 1);
    std::filesystem::remove_all(path);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// Records of 8 bytes: an id (key 0) and a counter.
constexpr int CounterLength = 8;
inline std::string counterRecord(int id, int value) {
  std::string r(CounterLength, '\0');
  putI32(r, 0, id);
  putI32(r, 4, value);
  return r;
}

// The backends the scenario tables run against.
enum class Backend { Sqlite, Postgres };

inline void PrintTo(Backend b, std::ostream* os) {
  *os << (b == Backend::Sqlite ? "Sqlite" : "Postgres");
}

inline std::string backendName(const ::testing::TestParamInfo<Backend>& p) {
  return ::testing::PrintToString(p.param);
}

// The test server's connection string (set by the test fixture that starts it), or "".
inline std::string testServer() {
  const char* url = std::getenv("ORV_TEST_PG");
  return url ? url : "";
}

// The record manager of this process as the station of that name, on backend b.
inline void useStation(const std::string& name, Backend b = Backend::Sqlite) {
  RecConfig c;
  c.station = name;
  if (b == Backend::Postgres) {
    c.backend = "postgresql";
    c.url = testServer();
  }
  configureRecords(c);
}

// Skips a PostgreSQL case when no test server runs, saying so.
#define ORV_NEED_BACKEND(b)                                                               \
  do {                                                                                    \
    if ((b) == ::orv::rectest::Backend::Postgres && ::orv::rectest::testServer().empty()) \
      GTEST_SKIP() << "no PostgreSQL server for the tests (ORV_TEST_PG is not set)";      \
  } while (0)

inline Status bt(OpCode op, int file, std::string& key, std::string& data, int keyno = 0) {
  Status st = Status::Ok;
  BTRV(op, st, key, keyno, data, file, 1);
  return st;
}

inline Status bt(OpCode op, int file = 0) {
  std::string key(64, ' '), data(128, ' ');
  return bt(op, file, key, data);
}

inline Status create(const std::string& path, const RecDef& def, int keyno = 0) {
  std::string key = path + '\0', data = createBuffer(def);
  return bt(Op::Create, 0, key, data, keyno);
}

inline Status open(int file, const std::string& path, const std::string& owner = "") {
  std::string key = path + '\0', data = owner + '\0';
  return bt(Op::Open, file, key, data);
}

}  // namespace orv::rectest
