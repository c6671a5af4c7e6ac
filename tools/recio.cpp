#include "tools/recio.h"

#include <cctype>
#include <filesystem>
#include <istream>
#include <ostream>

#include "recman/btrv.h"

namespace orv {
namespace {

// The position block this tool works in; every routine closes it again.
constexpr int kFile = 1;

int btrv(int op, std::string& key, int keyno, std::string& data) {
  int status = 0;
  BTRV(op, status, key, keyno, data, kFile, 0);
  return status;
}

[[noreturn]] void fail(const std::string& path, const std::string& what, int status) {
  throw RecError(path + ": " + what + " (status " + std::to_string(status) + ")");
}

// Open with its record length from Stat; closes again on destruction.
class OpenFile {
 public:
  OpenFile(const std::string& path, const std::string& owner) : path_(path) {
    std::string key = path + '\0', data = owner + '\0';
    int status = btrv(btop::Open, key, 0, data);
    if (status != 0) fail(path, "cannot open", status);
    std::string statKey(64, ' '), statData(16 + 16 * 256, ' ');
    status = btrv(btop::Stat, statKey, 0, statData);
    if (status != 0 || parseCreateBuffer(statData, def_) != 0) {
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
    if (!open_) return;
    open_ = false;
    std::string key(64, ' '), data;
    btrv(btop::Close, key, 0, data);
  }
  std::string path_;
  RecDef def_;
  uint32_t records_ = 0;
  bool open_ = true;
};

}  // namespace

std::string recPath(const std::string& arg) {
  if (arg.size() >= 2 && std::isalpha(static_cast<unsigned char>(arg[0])) && arg[1] == ':')
    return arg;
  return std::filesystem::absolute(arg).lexically_normal().string();
}

void createFile(const std::string& path, const RecDef& def, const std::string& owner) {
  std::string key = path + '\0', data = createBuffer(def);
  // Key number -1: an existing file is refused, never replaced.
  int status = btrv(btop::Create, key, -1, data);
  if (status != 0) fail(path, "cannot create", status);
  if (owner.empty()) return;
  OpenFile f(path, "");
  std::string ownerKey = owner + '\0', ownerData = owner + '\0';
  status = btrv(btop::SetOwner, ownerKey, 0, ownerData);
  if (status != 0) fail(path, "cannot set the owner name", status);
}

FileStat statFile(const std::string& path, const std::string& owner) {
  OpenFile f(path, owner);
  return FileStat{f.def().reclen, f.records(), f.def().keys};
}

void dumpFile(const std::string& path, const std::string& owner, int order, const Layout* layout,
              std::ostream& out) {
  OpenFile f(path, owner);
  if (order < 0 || order >= static_cast<int>(f.def().keys.size()))
    throw RecError(path + ": the file has no key " + std::to_string(order));
  std::string key(255, ' ');
  for (int op = btop::GetFirst;; op = btop::GetNext) {
    std::string data(static_cast<size_t>(f.def().reclen), ' ');
    int status = btrv(op, key, order, data);
    if (status == btstat::EndOfFile) return;
    if (status != 0) fail(path, "cannot read", status);
    out << recordToJson(layout, data).dump() << '\n';
  }
}

size_t loadFile(const std::string& path, const std::string& owner, std::istream& in, bool replace,
                const Layout* layout) {
  OpenFile f(path, owner);
  std::vector<std::pair<int, std::string>> records;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    try {
      records.emplace_back(n, recordFromJson(layout, Json::parse(line), f.def().reclen));
    } catch (const nlohmann::json::exception& e) {
      throw RecError(path + ": line " + std::to_string(n) + ": " + e.what());
    } catch (const RecError& e) {
      throw RecError(path + ": line " + std::to_string(n) + ": " + e.what());
    }
  }
  std::string key(255, ' '), data;
  int status = btrv(btop::BeginTransaction, key, 0, data);
  if (status != 0) fail(path, "cannot begin a transaction", status);
  auto abort = [&](const std::string& what, int st) {
    std::string k(255, ' '), d;
    btrv(btop::AbortTransaction, k, 0, d);
    fail(path, what, st);
  };
  if (replace) {
    for (;;) {
      data.assign(static_cast<size_t>(f.def().reclen), ' ');
      status = btrv(btop::GetFirst, key, 0, data);
      if (status == btstat::EndOfFile) break;
      if (status != 0) abort("cannot empty the file", status);
      status = btrv(btop::Delete, key, 0, data);
      if (status != 0) abort("cannot empty the file", status);
    }
  }
  for (auto& [n, rec] : records) {
    status = btrv(btop::Insert, key, 0, rec);
    if (status != 0) abort("line " + std::to_string(n) + ": cannot insert the record", status);
  }
  status = btrv(btop::EndTransaction, key, 0, data);
  if (status != 0) abort("cannot commit", status);
  return records.size();
}

}  // namespace orv
