// SQL that both SQL backends share: a record table's columns and its key-path reads. Names
// here are made by the record manager, never taken from outside.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "recman/recstore.h"

namespace orv {

// ident quoted as a name of SQL (SQLite and PostgreSQL quote alike).
std::string sqlName(const std::string& ident);

// Column c of key i: k (its ordered image) or o (its order among duplicates).
std::string keyColumn(char c, int i);

// The columns of a record table of a file of def, in their order: id, ver, data, then per key
// its image and, with duplicates, its order.
std::vector<std::string> recordColumns(const RecDef& def);

// The read of seek how on key k of table: columns id, ver, data, key image, order; the key
// image is $1 and the order $2 where the seek needs them.
std::string seekSql(const std::string& table, int k, bool dup, Seek how);

// How many parameters seekSql's read takes.
int seekParams(int k, bool dup, Seek how);

// Whether a record other than the one written has image on key k; Ok or a status.
using OthersWithKey = std::function<Status(int k, const std::string& image, bool& found)>;

// How a record going from keys was to keys now changes each key's count of distinct values: a
// value it leaves counts down unless another record keeps it, a value it takes counts up unless
// another has it (only asked for keys with duplicates). Ok or others' status.
Status distinctChange(const RecDef& def, const RecKeys& was, const RecKeys& now,
                      const OthersWithKey& others, std::vector<int>& change);

// Counts of a file while this process's transaction writes it: read once, written back at
// its end.
struct Stats {
  bool live = false;
  int64_t seq = 0, records = 0;
  std::vector<int64_t> unique;
};

// The per-key counts of distinct values as stored in the catalog (8 bytes a key), and back;
// a stored value of the wrong size reads as zeros.
std::string uniqueBlob(const std::vector<int64_t>& u);
std::vector<int64_t> uniqueOf(std::string_view stored, size_t nkeys);

// The row a write leaves: the record as written, with its key image and order on the key read.
void writtenRow(RecRow& row, int64_t id, int64_t ver, int64_t o,
                const std::optional<std::string>& k, std::string_view data);

}  // namespace orv
