// Another station holding a record: the posting's lock wait ("LOCK ACTIVE", Enter to retry, Esc
// to give up), and the check that a record did not change since it was read.
#pragma once
#include <string>
#include <string_view>

#include "records/record_file.h"

namespace orv {

inline constexpr std::string_view kChangedElsewhere =
    "This record was changed at another station after you read it.";

// Reads the record of file whose key keyno is key with a lock, asking on line 25 while another
// station holds it. Ok with rec and the lock held; 84 when the user gave up with Esc; 4 when
// the record is no longer there; another status when the read failed.
Status readLocked(RecordFile& file, int keyno, const std::string& key, std::string& rec);

}  // namespace orv
