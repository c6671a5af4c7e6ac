// How a write the record manager refused is told to the user: what failed, its status, and for
// the statuses a user can do something about (a full disk, another station's lock, a lost
// server) what happened in words.
#pragma once
#include <string>
#include <string_view>

#include "recman/btcodes.h"

namespace orv {

// The reason in words for st, with what to do; empty for a status the user cannot act on.
std::string writeReason(Status st);
// what, " (status N)" and, when st has a reason, ": " and the reason; never fails.
std::string writeFailure(std::string_view what, Status st);

}  // namespace orv
