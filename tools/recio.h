// Record files through the record manager, for recutil and the setup tool: create with keys
// and owner name, statistics, and records dumped and loaded as JSON lines.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "recman/recdef.h"
#include "records/reclayout.h"

namespace orv {

struct FileStat {
  int reclen = 0;
  uint32_t records = 0;
  std::vector<RecKey> keys;
};

// How records travel: JSON lines, or CSV under a layout (see records/reccsv.h).
enum class RecFormat { JsonLines, Csv };

// path is a host path or a DOS path of the installation. Failures throw RecError naming the
// file and the record manager's status in words. A layout must be one for the file's record
// length.

// Creates a new file (an existing one is refused); owner, when not empty, is then required
// for every access. Everything is checked before the file is made, and a file whose owner name
// could not be set is removed again.
void createFile(const std::string& path, const RecDef& def, const std::string& owner);
FileStat statFile(const std::string& path, const std::string& owner);
// One line per record in the order of key `order`; a write error on out is an error.
void dumpFile(const std::string& path, const std::string& owner, int order, const Layout* layout,
              std::ostream& out, RecFormat format = RecFormat::JsonLines);
// Inserts one record per line (blank lines skipped), after emptying the file when replace is
// set, in one transaction: the whole input is read and checked first, and on any failure the
// file is left as it was and the error names the line. Returns the number of records inserted.
size_t loadFile(const std::string& path, const std::string& owner, std::istream& in, bool replace,
                const Layout* layout, RecFormat format = RecFormat::JsonLines);

// A host path made absolute; a DOS path ("D:\...") as given. An empty one is refused.
std::string recPath(const std::string& arg);
// Flushes out; a write error (a full disk) throws RecError.
void flushOutput(std::ostream& out);
// Refuses an owner name the record manager would not take (1 to 8 characters, no NUL).
void checkOwnerName(const std::string& owner);
// The first line of in, without its line end: an owner name kept out of the command line.
std::string readOwnerName(std::istream& in, const std::string& name);

}  // namespace orv
