// The record manager's statuses in words, for the tools' messages ("file already exists
// (status 59)") and the error texts an installation gives the posting.
#pragma once
#include <span>
#include <string>
#include <utility>

namespace orv {

// Every status the tools name, in lower case, by number.
std::span<const std::pair<int, const char*>> statusTexts();
// "WORDS (status N)", or "status N" for a status without words.
std::string statusMessage(int status);

}  // namespace orv
