// Record files in SQLite: each record file is one database (tables meta, keyseg, rec with an
// index per key on its ordered image), all reached through one connection of the process whose
// main database is the station's file, so that a transaction over several files commits whole.
#pragma once
#include <memory>
#include <string>

#include "recman/recstore.h"

namespace orv {

// The store whose connection has its main database at mainPath (created when missing); null
// when that file cannot be opened.
std::unique_ptr<RecStore> sqliteStore(const std::string& mainPath);

}  // namespace orv
