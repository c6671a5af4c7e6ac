// The catalog of the PostgreSQL backend: table orv_files, a row per record file by directory
// and name (its definition, owner name, the counts Stat reports and the last number given),
// and per file a table of records "r" and its row's number. A backup carries the rows whole.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "recman/pgsession.h"
#include "recman/recsql.h"
#include "recman/recstore.h"

namespace orv {

// The catalog's columns after tab (the row's number), in the table's order. A backup carries
// every one but uname (the name in capitals, made again from name), in a table of its own.
enum class CatalogKind { Text, Int, Bytes };
struct CatalogColumn {
  const char* name;
  const char* serverType;  // in orv_files
  const char* backupType;  // in a backup; null when a backup does not carry it
  CatalogKind kind;
};
const std::vector<CatalogColumn>& catalogColumns();
// The carried columns: their names with ", " between, and where name stands among them (-1).
std::string carriedColumnNames();
int carriedColumn(std::string_view name);

// Makes the catalog when the server has none, one session at a time. Ok, or the failure's
// status with what the server refused in its own words.
Outcome makeCatalog(const PgSession& s);

// The catalog's directory of a host path.
std::string catalogDirOf(const std::string& path);

// The row of file name of dir: its number, file id and what a file knows of itself; 12 when
// there is none, 30 when its definition does not read.
Status loadEntry(const PgSession& s, const std::string& dir, const std::string& name, int64_t& tab,
                 uint32_t& fileId, RecFileInfo& info);
// The number of the row of file name of dir (0: none), locked to the transaction's end.
Status findEntry(const PgSession& s, const std::string& dir, const std::string& name, int64_t& tab);
// Drops the row tab and its record table.
Status dropEntry(const PgSession& s, int64_t tab);
// A new row for file name of dir of def, with a new file id, and its record table; tab gets
// its number.
Status addEntry(const PgSession& s, const std::string& dir, const std::string& name,
                const RecDef& def, int64_t& tab);
// The statement that locks the rows of tabs to the transaction's end, waiting in the queue for
// them a while, and reads their counts.
PgStmt lockEntriesStmt(const std::vector<int64_t>& tabs);
// What that statement found: each row's number and counts (nkeys gives a row's keys).
std::vector<std::pair<int64_t, Stats>> lockedEntries(const PgResult& r,
                                                     const std::map<int64_t, size_t>& nkeys);

// The counts of row tab, locked so that nobody else changes them before the transaction ends;
// 12 when there is no such row.
Status lockStats(const PgSession& s, int64_t tab, size_t nkeys, Stats& stats);
// The statement that writes the counts of row tab back.
PgStmt saveStatsStmt(int64_t tab, const Stats& stats);
// The committed record count and counts of distinct values of row tab; 12 when there is none.
Status readCounts(const PgSession& s, int64_t tab, size_t nkeys, int64_t& records,
                  std::vector<int64_t>& unique);
// Stores the owner name's salt, digest and level in row tab.
Status setOwnerRow(const PgSession& s, int64_t tab, const std::string& salt,
                   const std::string& hash, int level);

// The statements that make the table of records of row tab (named "r" and tab) with its key
// indexes, for a file of def.
std::vector<std::string> recordTableSql(int64_t tab, const RecDef& def);
// The quoted name of row tab's record table.
std::string recordTableName(int64_t tab);

}  // namespace orv
