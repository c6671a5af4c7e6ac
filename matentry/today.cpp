/*
 * Formats the current local time with strftime; a result longer than 31 characters comes back
 * empty.
 */
#include "matentry/today.h"

#include <ctime>

namespace orv {

std::string todayText(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  return std::string(buf, std::strftime(buf, sizeof buf, format, &tm));
}

}  // namespace orv
