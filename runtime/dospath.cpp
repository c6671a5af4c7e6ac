/*
 * Maps DOS paths through the installation's drives; a path beginning with "/" returns before
 * install() could load anything.
 */
#include "runtime/dospath.h"

#include "recman/drivemap.h"
#include "runtime/install.h"

namespace orv {

std::optional<std::string> hostPath(std::string_view dosPath) {
  if (!dosPath.empty() && dosPath[0] == '/') return std::string(dosPath);
  const Installation& in = install();
  return mapPath(DriveMap{in.root[0], in.drives}, dosPath);
}

}  // namespace orv
