// SQL that both SQL backends share: a record table's columns and its key-path reads. Names
// here are made by the record manager, never taken from outside.
#pragma once
#include <string>

#include "recman/recstore.h"

namespace orv {

// Column c of key i: k (its ordered image) or o (its order among duplicates).
std::string keyColumn(char c, int i);

// The read of seek how on key k of table: columns id, ver, data, key image, order; the key
// image is $1 and the order $2 where the seek needs them.
std::string seekSql(const std::string& table, int k, bool dup, Seek how);

// How many parameters seekSql's read takes.
int seekParams(int k, bool dup, Seek how);

}  // namespace orv
