/*
 * Creates, describes, dumps and loads record files through the record manager, with records as
 * JSON lines or CSV. An OpenFile opens the file, reads its record length and keys, and closes it
 * when the scope ends, also when an error is thrown. The layout is checked against that length
 * before records are converted. Failures are thrown as RecError, in most cases with the file's
 * path in front. A load reads and converts its whole input before it begins the transaction that
 * changes the file.
 */
#include "tools/recio.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>

#include "recman/btrv.h"
#include "recman/recfile.h"
#include "records/reccsv.h"
#include "runtime/dospath.h"
#include "tools/recstatus.h"

namespace orv {
namespace {

// The position block this tool works in; every routine closes it again.
constexpr int kFile = 1;
// The bytes of dumped lines gathered between two writes of the output.
constexpr size_t kDumpStretch = 256 * 1024;

// Every operation goes through the one position block kFile, so no second OpenFile may exist while
// one is open.
Status btrv(OpCode op, std::string& key, int keyno, std::string& data) {
  Status status = Status::Ok;
  BTRV(op, status, key, keyno, data, kFile, 0);
  return status;
}

[[noreturn]] void fail(const std::string& path, const std::string& what, Status status) {
  // A store that did not start says why in the server's words (a refused connection, a
  // catalog it may not make), not that the server went away.
  const Outcome start = storeStart();
  if (!start.ok() && status == Status::ServerGone)
    throw RecError(path + ": " + what + ": " + start.message() + " (status " +
                   std::to_string(statusNumber(status)) + ")");
  throw RecError(path + ": " + what + ": " + statusMessage(status));
}

// Must run before any CSV work, as the code after it dereferences layout without a test. JSON may
// come without a layout.
void checkLayout(const std::string& path, const Layout* layout, int reclen, RecFormat format) {
  if (!layout && format == RecFormat::Csv) throw RecError("CSV records need a layout");
  // A layout of 128 bytes for a file of 130 is refused, since records converted by it would not
  // fit the file.
  if (layout && layout->length != reclen)
    throw RecError(path + ": the layout is for records of " + std::to_string(layout->length) +
                   " bytes, the file's records have " + std::to_string(reclen));
}

// Every record of the input as an image, each with the line it began on.
std::vector<std::pair<int, std::string>> readRecords(std::istream& in, const Layout* layout,
                                                     int reclen, RecFormat format) {
  std::vector<std::pair<int, std::string>> records;
  auto atLine = [](int n, const std::string& what) {
    return RecError("line " + std::to_string(n) + ": " + what);
  };
  if (format == RecFormat::Csv) {
    CsvReader csv(in);
    std::vector<std::string> header, cells;
    // A CSV document starts with its header: without one it is not the records of a layout.
    if (!csv.next(header)) throw RecError("the input has no header line; nothing was loaded");
    checkCsvHeader(*layout, header);
    while (csv.next(cells)) {
      // An empty line arrives as a single blank cell and is passed over, as blank lines are in
      // JSON input.
      if (cells.size() == 1 && cells[0].find_first_not_of(" \t\r") == std::string::npos) continue;
      try {
        // A CSV row is turned into JSON first, so both formats build the record image through
        // recordFromJson.
        records.emplace_back(csv.line(),
                             recordFromJson(layout, csvRecord(*layout, header, cells), reclen));
      } catch (const RecError& e) {
        throw atLine(csv.line(), e.what());
      }
    }
    return records;
  }
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // With exceptions switched off, a bad line yields a discarded value, which is then reported
    // with its line number.
    Json j = Json::parse(line, nullptr, false);
    if (j.is_discarded()) throw atLine(n, "not valid JSON");
    try {
      records.emplace_back(n, recordFromJson(layout, j, reclen));
    } catch (const RecError& e) {
      throw atLine(n, e.what());
    }
  }
  return records;
}

// Open with its record length from Stat; closes again on destruction.
class OpenFile {
 public:
  // If Open fails, the constructor throws and the destructor does not run, which is right, as
  // there is nothing to close. After a failed Stat the file is open, so it is closed by hand
  // before fail throws.
  OpenFile(const std::string& path, const std::string& owner) : path_(path) {
    std::string key = path + '\0', data = owner + '\0';
    Status status = btrv(Op::Open, key, 0, data);
    if (status != Status::Ok) fail(path, "cannot open", status);
    std::string statKey(64, ' '), statData(16 + 16 * 256, ' ');
    status = btrv(Op::Stat, statKey, 0, statData);
    if (status != Status::Ok || parseCreateBuffer(statData, def_) != Status::Ok) {
      close();
      fail(path, "cannot read its statistics", status);
    }
    records_ = statRecords(statData);
  }
  ~OpenFile() { close(); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  const RecDef& def() const { return def_; }
  uint32_t records() const { return records_; }
  const std::string& path() const { return path_; }

 private:
  void close() {
    // Makes a second call do nothing. The flag starts out true because close is only reached once
    // Open has succeeded.
    if (!open_) return;
    open_ = false;
    std::string key(64, ' '), data;
    (void)btrv(Op::Close, key, 0, data);
  }
  std::string path_;
  RecDef def_;
  uint32_t records_ = 0;
  bool open_ = true;
};

}  // namespace

std::string recPath(const std::string& arg) {
  if (arg.empty()) throw RecError("the file's path is empty");
  // A path with a drive letter, such as C:\DATA, is kept as it stands; made absolute on the host
  // it would land under the current directory. The cast is there because isalpha is undefined for
  // negative values.
  if (arg.size() >= 2 && std::isalpha(static_cast<unsigned char>(arg[0])) && arg[1] == ':')
    return arg;
  // From /srv, a/../b.dat becomes /srv/b.dat.
  return std::filesystem::absolute(arg).lexically_normal().string();
}

void flushOutput(std::ostream& out) {
  // A stream stays failed after a failed write, so this also reports an error from an earlier
  // write.
  if (!out.flush()) throw RecError(std::string("cannot write the output: ") + std::strerror(errno));
}

void checkOwnerName(const std::string& owner) {
  // The name is passed on with a NUL at its end, so a NUL inside it would cut it short.
  if (owner.empty() || owner.size() > 8 || owner.find('\0') != std::string::npos)
    throw RecError("an owner name has 1 to 8 characters");
}

std::string readOwnerName(std::istream& in, const std::string& name) {
  std::string owner;
  std::getline(in, owner);
  // Only a read error is caught here. Input that ends at once leaves the name empty, and
  // checkOwnerName refuses that.
  if (in.bad()) throw RecError("cannot read the owner name from " + name);
  // Takes off the carriage return of a line that ended in CR LF, which would otherwise count as
  // part of the name.
  if (!owner.empty() && owner.back() == '\r') owner.pop_back();
  checkOwnerName(owner);
  return owner;
}

void createFile(const std::string& path, const RecDef& def, const std::string& owner) {
  try {
    // Keys and owner name are checked before Create, so a bad definition leaves no file behind.
    checkKeys(def);
    if (!owner.empty()) checkOwnerName(owner);
  } catch (const RecError& e) {
    throw RecError(path + ": " + e.what());
  }
  std::string key = path + '\0', data = createBuffer(def);
  // Key number -1: an existing file is refused, never replaced.
  Status status = btrv(Op::Create, key, -1, data);
  if (status != Status::Ok) fail(path, "cannot create", status);
  if (owner.empty()) return;
  {
    // The block closes the file before the status is looked at, so the file is no longer open when
    // it is dropped. It opens with an empty owner, as none has been set yet.
    OpenFile f(path, "");
    // The operation takes the owner name twice, in the key and in the data buffer.
    std::string ownerKey = owner + '\0', ownerData = owner + '\0';
    status = btrv(Op::SetOwner, ownerKey, 0, ownerData);
  }
  if (status != Status::Ok) {
    // Never left behind unprotected.
    if (auto host = hostPath(path)) (void)dropRecordFile(*host);
    fail(path, "cannot set the owner name", status);
  }
}

FileStat statFile(const std::string& path, const std::string& owner) {
  OpenFile f(path, owner);
  return FileStat{f.def().reclen, f.records(), f.def().keys};
}

void dumpFile(const std::string& path, const std::string& owner, int order, const Layout* layout,
              std::ostream& out, RecFormat format) {
  // The file stays open for the whole dump, and GetNext goes on from the record read last, in the
  // order of the chosen key.
  OpenFile f(path, owner);
  checkLayout(path, layout, f.def().reclen, format);
  // Keys count from 0: a file with two keys takes 0 or 1.
  if (order < 0 || order >= static_cast<int>(f.def().keys.size()))
    throw RecError(path + ": the file has no key " + std::to_string(order));
  const bool csv = format == RecFormat::Csv;
  if (csv) out << csvHeader(*layout);
  std::string key(255, ' '), lines;
  // The records are read in batches with the reads held, and the hold let go before each
  // stretch of lines is written: a reader of the output (a pager) may keep it waiting.
  std::optional<HeldReads> held;
  for (Op op = Op::GetFirst;; op = Op::GetNext) {
    // Taken again on the first read after each write, since the write let it go.
    if (!held) held.emplace();
    std::string data(static_cast<size_t>(f.def().reclen), ' ');
    Status status = btrv(op, key, order, data);
    if (status == Status::EndOfFile) break;
    if (status != Status::Ok) fail(path, "cannot read", status);
    const Json rec = recordToJson(layout, data);
    // Only the JSON branch adds a newline; csvRow has to bring its own line end.
    lines += csv ? csvRow(*layout, rec) : rec.dump() + '\n';
    if (lines.size() >= kDumpStretch) {
      held.reset();
      out << lines;
      lines.clear();
      // A failed write stops the reading; flushOutput below then throws for it.
      if (!out) break;
    }
  }
  held.reset();
  // Writes what gathered since the last full stretch; a small file is written only here.
  out << lines;
  flushOutput(out);
}

size_t loadFile(const std::string& path, const std::string& owner, std::istream& in, bool replace,
                const Layout* layout, RecFormat format) {
  OpenFile f(path, owner);
  checkLayout(path, layout, f.def().reclen, format);
  std::vector<std::pair<int, std::string>> records;
  try {
    records = readRecords(in, layout, f.def().reclen, format);
  } catch (const RecError& e) {
    throw RecError(path + ": " + e.what());
  }
  // A read error ends the line loop just as the end of the input does. Without this test a part of
  // the input would be loaded as if it were all, and with replace the old records would be gone.
  if (in.bad()) throw RecError(path + ": the input cannot be read; nothing was loaded");
  std::string key(255, ' '), data;
  Status status = btrv(Op::BeginTransaction, key, 0, data);
  if (status != Status::Ok) fail(path, "cannot begin a transaction", status);
  // Works on buffers of its own and reports the status that caused the abort, not that of the
  // abort itself. It does not return, because fail throws.
  auto abort = [&](const std::string& what, Status st) {
    std::string k(255, ' '), d;
    (void)btrv(Op::AbortTransaction, k, 0, d);
    fail(path, what, st);
  };
  if (replace) {
    // Delete removes the record GetFirst has just made current, so the next one becomes the first.
    // Three records take three deletes and a fourth GetFirst that meets the end of the file.
    for (;;) {
      data.assign(static_cast<size_t>(f.def().reclen), ' ');
      status = btrv(Op::GetFirst, key, 0, data);
      if (status == Status::EndOfFile) break;
      if (status != Status::Ok) abort("cannot empty the file", status);
      status = btrv(Op::Delete, key, 0, data);
      if (status != Status::Ok) abort("cannot empty the file", status);
    }
  }
  // The line number kept with each image is used only here, to name the input line whose record
  // was refused, such as one with a duplicate key.
  for (auto& [n, rec] : records) {
    status = btrv(Op::Insert, key, 0, rec);
    if (status != Status::Ok)
      abort("line " + std::to_string(n) + ": cannot insert the record", status);
  }
  // Only now do the deletions and inserts take effect, together; any failure before this undoes
  // both.
  status = btrv(Op::EndTransaction, key, 0, data);
  if (status != Status::Ok) abort("cannot commit", status);
  // Blank lines and the CSV header are not in the count.
  return records.size();
}

}  // namespace orv
