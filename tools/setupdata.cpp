/*
 * Linear search through the built-in files for an exact, case-sensitive path match.
 */
#include "tools/setupdata.h"

#include <stdexcept>

namespace orv {

std::string_view setupFile(std::string_view path) {
  for (const EmbeddedFile& f : setupFiles())
    if (f.path == path) return f.data;
  throw std::out_of_range("no built-in file " + std::string(path));
}

}  // namespace orv
