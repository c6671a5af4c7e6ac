// The PostgreSQL server a benchmark runs against: the one ORV_BENCH_PG names (a libpq
// connection string), or else a private one started through scripts/pgtest.sh for the run and
// stopped at its end. Without PostgreSQL's programs there is none, and why is said.
#pragma once
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace orv::bench {

class PgServer {
 public:
  PgServer() {
    if (const char* given = std::getenv("ORV_BENCH_PG")) {
      url_ = given;
      return;
    }
    // Short: the socket's path has a limit.
    char tmpl[] = "/tmp/orv-bench-pgXXXXXX";
    if (!mkdtemp(tmpl)) return;
    dir_ = tmpl;
    std::string cmd = std::string(ORV_SOURCE_DIR "/scripts/pgtest.sh start ") + dir_;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char line[512];
      if (std::fgets(line, sizeof line, p)) url_ = line;
      if (pclose(p) != 0) url_.clear();
    }
    while (!url_.empty() && (url_.back() == '\n' || url_.back() == '\r')) url_.pop_back();
    if (url_.empty()) why_ = "the private server could not be started (scripts/pgtest.sh)";
  }
  ~PgServer() {
    if (dir_.empty()) return;
    std::string cmd = std::string(ORV_SOURCE_DIR "/scripts/pgtest.sh stop ") + dir_;
    if (std::system(cmd.c_str()) != 0)
      std::fprintf(stderr, "cannot stop the server in %s\n", dir_.c_str());
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);  // left when no server could start in it
  }
  PgServer(const PgServer&) = delete;
  PgServer& operator=(const PgServer&) = delete;

  // The connection string, or "" when there is no server.
  const std::string& url() const { return url_; }
  const std::string& why() const { return why_; }

 private:
  std::string url_, dir_, why_;
};

}  // namespace orv::bench
