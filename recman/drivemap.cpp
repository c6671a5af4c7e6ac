#include "recman/drivemap.h"

#include <dirent.h>

#include <cctype>
#include <filesystem>
#include <vector>

namespace orv {
namespace fs = std::filesystem;
namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The entry of dir whose name equals name apart from letter case; the exact name first, and
// among several case variants the smallest, so the choice does not depend on directory order.
std::optional<std::string> findEntry(const std::string& dir, const std::string& name) {
  std::error_code ec;
  if (fs::exists(fs::path(dir) / name, ec)) return name;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* e = ::readdir(d)) {
    std::string_view n(e->d_name);
    if (sameIgnoringCase(n, name) && (!best || n < *best)) best = std::string(n);
  }
  ::closedir(d);
  return best;
}

}  // namespace

std::optional<std::string> mapPath(const DriveMap& map, std::string_view dosPath) {
  if (!dosPath.empty() && dosPath[0] == '/') return std::string(dosPath);
  char drive = map.current;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    drive = static_cast<char>(std::toupper(static_cast<unsigned char>(dosPath[0])));
    dosPath.remove_prefix(2);
  }
  auto mapped = map.drives.find(drive);
  if (mapped == map.drives.end()) return std::nullopt;

  // A path without a leading "\" counts from the drive's root too: there is no current
  // directory per drive here.
  std::vector<std::string> parts;
  std::string cur;
  auto take = [&] {
    if (cur == "..") {
      if (!parts.empty()) parts.pop_back();  // never above the drive's root
    } else if (!cur.empty() && cur != ".") {
      parts.push_back(cur);
    }
    cur.clear();
  };
  for (char c : dosPath) {
    if (c == '\0') break;  // names handed to the record manager end in chr(0)
    if (c == '\\' || c == '/')
      take();
    else
      cur += c;
  }
  take();

  std::string path = mapped->second;
  bool exists = true;  // while the path so far exists, its entries are looked up
  for (const std::string& p : parts) {
    std::optional<std::string> found = exists ? findEntry(path, p) : std::nullopt;
    exists = found.has_value();
    if (path.back() != '/') path += '/';
    path += found ? *found : p;
  }
  return path;
}

}  // namespace orv
