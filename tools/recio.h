// Record files through the record manager, for recutil and the setup tool: create with keys
// and owner name, statistics, and records dumped and loaded as JSON lines.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "recman/recdef.h"
#include "tools/reclayout.h"

namespace orv {

struct FileStat {
  int reclen = 0;
  uint32_t records = 0;
  std::vector<RecKey> keys;
};

// path is a host path or a DOS path of the installation. Failures throw RecError naming the
// file and the record manager's status.

// Creates a new file (an existing one is refused); owner, when not empty, is then required
// for every access.
void createFile(const std::string& path, const RecDef& def, const std::string& owner);
FileStat statFile(const std::string& path, const std::string& owner);
// One JSON line per record in the order of key `order`.
void dumpFile(const std::string& path, const std::string& owner, int order, const Layout* layout,
              std::ostream& out);
// Inserts one record per JSON line (blank lines skipped), after emptying the file when replace
// is set, in one transaction: on any failure the file is left as it was and the error names
// the line. Returns the number of records inserted.
size_t loadFile(const std::string& path, const std::string& owner, std::istream& in, bool replace,
                const Layout* layout);

// A host path made absolute; a DOS path ("D:\...") as given.
std::string recPath(const std::string& arg);

}  // namespace orv
