// DOS paths ("D:\ACCT\CO1\ARVXTITL") mapped to host paths through the installation's drive map.
// Letter case is ignored on lookup: an existing entry of any case is found.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace orv {

// The host path of a DOS path; a path that is already a host path (begins with "/") is kept.
// nullopt when the drive is not mapped.
std::optional<std::string> hostPath(std::string_view dosPath);

}  // namespace orv
