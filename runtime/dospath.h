// DOS paths mapped to host paths through the installation's drive map.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace orv {

// The host path of a DOS path; a path that is already a host path (begins with "/") is kept.
// nullopt when the drive is not mapped.
std::optional<std::string> hostPath(std::string_view dosPath);

}  // namespace orv
