// Record files on a PostgreSQL server taken whole by the host directory they are found by:
// counted, moved and dropped with everything below a directory, for the setup tool and the
// backups. Each says Ok, or what went wrong in one line.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "recman/outcome.h"

namespace orv {

// How many record files dir and the directories below it hold.
Outcome countServerFiles(const std::string& url, const std::string& dir, int64_t& files);

// Moves the files of each first directory and below it to the same places under its second,
// all in one transaction; nothing moves when one of the second already holds a file.
Outcome moveServerFiles(const std::string& url,
                        const std::vector<std::pair<std::string, std::string>>& moves);

// Drops every record file of dir and of the directories below it.
Outcome dropServerFiles(const std::string& url, const std::string& dir);

}  // namespace orv
