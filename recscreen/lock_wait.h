// Another station holding a record: the posting's lock wait ("LOCK ACTIVE", Enter to retry, Esc
// to give up), and the check that a record did not change since it was read.
#pragma once
#include <string>
#include <string_view>

#include <functional>
#include <optional>

#include "records/checker.h"
#include "records/record_file.h"
#include "runtime/help.h"

namespace orv {

inline constexpr std::string_view kChangedElsewhere =
    "This record was changed at another station after you read it.";

// Reads the record of file whose key keyno is key with a lock, asking on line 25 while another
// station holds it. Ok with rec and the lock held; 84 when the user gave up with Esc; 4 when
// the record is no longer there; another status when the read failed.
Status readLocked(RecordFile& file, int keyno, const std::string& key, std::string& rec);
// The same for the record at a position (a file whose keys allow duplicates); 43 when gone.
Status readLockedAt(RecordFile& file, int32_t pos, std::string& rec);

// Writes r over the record read earlier as asRead, which readNow reads again with its lock (as
// readLocked does). When another station changed it meanwhile, says so and offers to reload it
// (r and asRead then hold it as it is now) or to save r over it. nullopt when r was written;
// else a problem to show (empty when nothing is to be said).
std::optional<Problem> saveOverRead(RecordFile& file, const std::function<Status(std::string&)>& readNow,
                                    std::string& asRead, std::string& r, Topic help);

}  // namespace orv
