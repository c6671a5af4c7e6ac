// A small file's bytes read at once, for what the programs load whole: layouts, rules, form
// documents, the installation's company lines.
#pragma once
#include <optional>
#include <string>

namespace orv {

// The bytes of the file at path; nullopt when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::string& path);

}  // namespace orv
