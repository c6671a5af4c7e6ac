/*
 * Holds record positions in a set and mirrors them to a text file, one number a line. The
 * constructor reads the file once; later changes rewrite it whole.
 */
#include "matentry/own_entries.h"

#include <fstream>

#include "runtime/dospath.h"
#include "runtime/system.h"

namespace orv {

OwnEntries::OwnEntries() {
  std::optional<std::string> host = hostPath(SYSROOT() + "\\" + STATION() + "\\MATENTRY.OWN");
  if (!host) return;
  path_ = *host;
  std::ifstream in(path_);
  // Reading stops at the end or at the first text that is not a number; what came before is kept.
  for (int32_t p; in >> p;) positions_.insert(p);
}

void OwnEntries::add(int32_t pos) {
  positions_.insert(pos);
  save();
}

void OwnEntries::drop(int32_t pos) {
  if (positions_.erase(pos)) save();
}

void OwnEntries::keepOnly(const std::set<int32_t>& pending) {
  const size_t before = positions_.size();
  std::erase_if(positions_, [&](int32_t p) { return !pending.count(p); });
  if (positions_.size() != before) save();
}

void OwnEntries::save() const {
  if (path_.empty()) return;
  // The old list stays in place when this side file cannot be opened.
  const std::string tmp = path_ + ".new";
  {
    std::ofstream out(tmp, std::ios::trunc);
    for (int32_t p : positions_) out << p << '\n';
    if (!out) return;
  }
  std::rename(tmp.c_str(), path_.c_str());
}

}  // namespace orv
