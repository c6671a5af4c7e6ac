// The pending transactions this station entered, by their positions in "IVJC", kept in a file of
// the station's directory so that its own entries come first in the list at every start.
#pragma once
#include <cstdint>
#include <set>
#include <string>

namespace orv {

class OwnEntries {
 public:
  // The station's list; none when the file is not there or cannot be read.
  OwnEntries();
  bool has(int32_t pos) const { return positions_.count(pos) > 0; }
  // Adds or drops a position and writes the list again; a list that cannot be written is
  // only lost for the order of the next start.
  void add(int32_t pos);
  void drop(int32_t pos);
  // Forgets the positions not among pending (posted meanwhile, or deleted at another station).
  void keepOnly(const std::set<int32_t>& pending);

 private:
  void save() const;
  std::string path_;
  std::set<int32_t> positions_;
};

}  // namespace orv
