// The record manager's statuses in words, for the tools' messages ("file already exists
// (status 59)") and the error texts an installation gives the posting.
#pragma once
#include <span>
#include <string>
#include <utility>

#include "recman/btcodes.h"

namespace orv {

// Every status the tools name, in lower case.
std::span<const std::pair<Status, const char*>> statusTexts();
// "WORDS (status N)", or "status N" for a status without words.
std::string statusMessage(Status status);

}  // namespace orv
