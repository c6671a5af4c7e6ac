// DOS paths ("D:\ACCT\CO1\ARVXTITL") mapped to host paths through a drive map. Letter case is
// ignored on lookup: an existing entry of any case is found.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orv {

struct DriveMap {
  char current = 'C';                  // the drive of a path that names none
  std::map<char, std::string> drives;  // 'C' -> host directory (absolute)
};

// The host path of a DOS path; a path that is already a host path (begins with "/") is kept.
// nullopt when the drive is not mapped.
std::optional<std::string> mapPath(const DriveMap& map, std::string_view dosPath);

}  // namespace orv
