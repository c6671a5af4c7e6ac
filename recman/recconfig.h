// What the record manager is told at a program's start: how DOS file names map to host files
// and the name of this station (its private files are named after it), and where the record
// files are kept: SQLite databases in their directories, or a PostgreSQL server.
#pragma once
#include <string>

#include "recman/drivemap.h"
#include "recman/outcome.h"

namespace orv {

struct RecConfig {
  DriveMap paths;
  std::string station = "station";
  std::string backend = "sqlite";  // or "postgresql"
  std::string url;                 // libpq connection string of the postgresql backend
};

// Replaces the configuration; files already open keep theirs.
void configureRecords(RecConfig config);

// Whether this process's locks live in a server session, which it can lose while it runs
// (postgresql); a SQLite file's locks end only with the process.
bool sessionLocks();

// Whether url may name a server for the record manager: Ok, or why not (it is no connection
// string, or it carries a password).
Outcome refusedUrl(const std::string& url);

}  // namespace orv
