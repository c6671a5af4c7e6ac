/*
 * Copies the stream's buffer in binary mode; an empty file gives an empty string, not nullopt.
 */
#include "base/whole_file.h"

#include <fstream>
#include <sstream>

namespace orv {

std::optional<std::string> readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(bytes).str();
}

}  // namespace orv
