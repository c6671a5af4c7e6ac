// Record files on a PostgreSQL server taken whole by the host directory they are found by:
// counted, moved and dropped with everything below a directory, for the setup tool and the
// backups. Each answer is empty, or what went wrong in one line.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace orv {

// One value bound to a statement: text, bytes (bytea) sent as they are, or SQL NULL.
struct PgValue {
  std::string value;
  bool binary = false;
  bool null = false;
};

// Values as libpq takes them: pointers, lengths and formats, valid while the values live.
struct PgBound {
  std::vector<const char*> values;
  std::vector<int> lengths, formats;
  explicit PgBound(const std::vector<PgValue>& params);
};

// A connection of its own to the server of url, with the record files' catalog made.
class ServerSession {
 public:
  // error says why there is none (then ok() is false).
  ServerSession(const std::string& url, std::string& error);
  ~ServerSession();
  ServerSession(const ServerSession&) = delete;
  ServerSession& operator=(const ServerSession&) = delete;
  bool ok() const { return conn_ != nullptr; }

  // Runs sql with values, results in binary; nullptr, with why in error, when it fails.
  std::shared_ptr<PGresult> run(const std::string& sql, const std::vector<PgValue>& values,
                                std::string& error);
  // Runs sql without values; empty, or why it failed.
  std::string exec(const std::string& sql);

 private:
  PGconn* conn_ = nullptr;
};

// A binary result's column as an integer (bool, int2, int4 and int8 read as what they hold),
// or as its bytes.
int64_t resultInt(const PGresult* r, int row, int col);
std::string resultBytes(const PGresult* r, int row, int col);

// How many record files dir and the directories below it hold.
std::string countServerFiles(const std::string& url, const std::string& dir, int64_t& files);

// Moves the files of each first directory and below it to the same places under its second,
// all in one transaction; nothing moves when one of the second already holds a file.
std::string moveServerFiles(const std::string& url,
                            const std::vector<std::pair<std::string, std::string>>& moves);

// Drops every record file of dir and of the directories below it.
std::string dropServerFiles(const std::string& url, const std::string& dir);

}  // namespace orv
