// A session of its own on the record server for the functions that take record files whole
// (counting, moving, dropping, backups): statements not kept prepared, results in binary, and
// a failure said in words as the server said it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "recman/outcome.h"
#include "recman/pgsession.h"

namespace orv {

// A connection to the server of url, the record files' catalog made first when missing.
class ServerSession {
 public:
  // why says why there is none (then ok() is false).
  ServerSession(const std::string& url, Outcome& why);
  ~ServerSession();
  ServerSession(const ServerSession&) = delete;
  ServerSession& operator=(const ServerSession&) = delete;
  bool ok() const { return conn_ != nullptr; }

  // Runs sql with values, results in binary; nullptr, with why, when it fails.
  std::shared_ptr<PGresult> run(const std::string& sql, const std::vector<PgValue>& values,
                                Outcome& why);
  // Runs sql without values.
  Outcome exec(const std::string& sql);

 private:
  PGconn* conn_ = nullptr;
};

}  // namespace orv
