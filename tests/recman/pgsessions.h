// The server sessions of a test's child process. A station killed in the middle of a commit
// leaves the server finishing it for a while; a test that reads the records right after the
// kill waits first until the server has ended every session of the dead process.
#pragma once
#include <libpq-fe.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/recman/rectest.h"

namespace orv::rectest {

inline std::string sessionName(pid_t pid) { return "orvtest-" + std::to_string(pid); }

// In a child, before its first call: the sessions it opens carry its process id.
inline void nameSessions() { setenv("PGAPPNAME", sessionName(getpid()).c_str(), 1); }

// Waits until the test server shows no session of process pid (which has ended); false when
// one is still there after a minute or the server does not answer. True without a server.
inline bool sessionsEnded(pid_t pid) {
  if (testServer().empty()) return true;
  PGconn* c = PQconnectdb(testServer().c_str());
  const std::string name = sessionName(pid);
  const char* values[1] = {name.c_str()};
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  bool ended = false;
  while (PQstatus(c) == CONNECTION_OK && std::chrono::steady_clock::now() < giveUp) {
    PGresult* r = PQexecParams(c, "SELECT count(*) FROM pg_stat_activity WHERE application_name = $1",
                               1, nullptr, values, nullptr, nullptr, 0);
    const bool read = PQresultStatus(r) == PGRES_TUPLES_OK;
    ended = read && std::string(PQgetvalue(r, 0, 0)) == "0";
    PQclear(r);
    if (ended || !read) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  PQfinish(c);
  return ended;
}

}  // namespace orv::rectest
