// Record files in PostgreSQL: a catalog table of the record files (by directory and name) and
// per file a table of records with an index per key on its ordered image, the same images as
// the SQLite backend's. Record locks are session advisory locks, so they end with the session.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "recman/recstore.h"

namespace orv {

// The store on a connection to url (a libpq connection string); null when it cannot connect,
// with why in error.
std::unique_ptr<RecStore> pgStore(const std::string& url, std::string& error);

// Why url may not name a server for the record manager (it carries a password), or "".
std::string refusedUrl(const std::string& url);

}  // namespace orv
