// Runs of records read ahead from the PostgreSQL server: the statement that fills a key path's
// run from a point on, and the rows of its answer taken into the run. A run read so is good
// only inside the snapshot it was read in.
#pragma once
#include <string>

#include "recman/keyrun.h"
#include "recman/pgsession.h"
#include "recman/recstore.h"

namespace orv {

// Row i of a read of columns id, ver, data, key image, order into row.
void readPgRow(const PgResult& r, int i, RecRow& row);

// The read of fill on key keyno of table (quoted; dup: the key has duplicates): up to
// fill.limit records from fill.from on, or the records before it when backward, nearest first.
PgStmt fillStmt(const std::string& table, int keyno, bool dup, const KeyRun::Fill& fill);

// The records of r, the answer to fill's read, added to run, which then knows how far it holds
// the path.
void takeFill(const PgResult& r, const KeyRun::Fill& fill, KeyRun& run);

}  // namespace orv
