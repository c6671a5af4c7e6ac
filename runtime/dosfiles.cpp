/*
 * Serves DOS file calls from POSIX and stream calls, with hostPath turning DOS names into host
 * paths. FINDFIRST reads a whole directory at once, filters and sorts it, and keeps the list in
 * g_searches under a new id. The transfer area carries that id and the index of the next entry.
 * FINDNEXT reads both numbers back and lets fill write the next entry, so a program must pass the
 * area with its first eight bytes as the last call left them.
 */
#include "runtime/dosfiles.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>
#include <map>
#include <vector>

#include "base/bytes.h"
#include "base/filemode.h"
#include "base/text.h"
#include "runtime/dospath.h"

namespace orv {
namespace {

constexpr int kFileNotFound = 53, kNoMoreFiles = 18;
// The longest name is 128 - 30 - 1 = 97 characters, which leaves a NUL behind it in the
// zero-filled area.
constexpr size_t kArea = 128, kNameAt = 30, kMaxName = kArea - kNameAt - 1;
constexpr size_t kKeptSearches = 16;

struct Entry {
  std::string name;  // upper case
  int attr = 0;
  uint16_t time = 0, date = 0;
  uint32_t size = 0;
};

// Open searches by id; the oldest are dropped when a program never finishes its searches.
std::map<int32_t, std::vector<Entry>> g_searches;
// Ids start at 1, so the zeroed area that fill leaves with an 18 names no search.
int32_t g_nextId = 1;

bool partMatch(std::string_view p, std::string_view s) {
  if (p.empty()) return s.empty();
  // The star tries every tail of the name, the empty one included: in "A*C" against "ABC" it first
  // leaves "BC", which fails, then "C", which matches.
  if (p[0] == '*') {
    for (size_t i = 0; i <= s.size(); ++i)
      if (partMatch(p.substr(1), s.substr(i))) return true;
    return false;
  }
  if (p[0] == '?') {  // one character, or none at the end of the name
    return s.empty() ? partMatch(p.substr(1), s) : partMatch(p.substr(1), s.substr(1));
  }
  return !s.empty() &&
         std::toupper(static_cast<unsigned char>(p[0])) ==
             std::toupper(static_cast<unsigned char>(s[0])) &&
         partMatch(p.substr(1), s.substr(1));
}

std::pair<std::string_view, std::string_view> splitExt(std::string_view n) {
  size_t dot = n.rfind('.');
  // A leading dot starts no extension: ".profile" is all base, while "A.B.C" splits into "A.B" and
  // "C".
  if (dot == std::string_view::npos || dot == 0) return {n, {}};
  return {n.substr(0, dot), n.substr(dot + 1)};
}

// Fills the area from entry n of search id, or says there is none.
int fill(std::string& area, int32_t id, int32_t n) {
  area.assign(kArea, '\0');
  auto it = g_searches.find(id);
  if (it == g_searches.end()) return kNoMoreFiles;
  // The index comes back from the program's area, so both ends are checked; running past the last
  // entry also frees the search.
  if (n < 0 || n >= static_cast<int32_t>(it->second.size())) {
    g_searches.erase(it);
    return kNoMoreFiles;
  }
  const Entry& e = it->second[n];
  putI32(area, 0, id);
  putI32(area, 4, n + 1);
  area[21] = static_cast<char>(e.attr);
  putI16(area, 22, e.time);
  putI16(area, 24, e.date);
  putI32(area, 26, static_cast<int32_t>(e.size));
  area.replace(kNameAt, e.name.size(), e.name);
  return 0;
}

}  // namespace

bool dosMatch(std::string_view pattern, std::string_view name) {
  auto [pb, pe] = splitExt(pattern);
  auto [nb, ne] = splitExt(name);
  return partMatch(pb, nb) && partMatch(pe, ne);
}

int FEXIST(std::string_view name) {
  std::optional<std::string> path = hostPath(name);
  struct stat sb {};
  if (!path || ::stat(path->c_str(), &sb) != 0 || S_ISDIR(sb.st_mode)) return kFileNotFound;
  return 0;
}

std::optional<std::string> readHead(std::string_view name, size_t n) {
  auto path = hostPath(name);
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string head(n, '\0');
  in.read(head.data(), static_cast<std::streamsize>(n));
  // A file shorter than n gives just the bytes read, so the result can be shorter than n or empty.
  head.resize(static_cast<size_t>(in.gcount()));
  return head;
}

bool writeHead(std::string_view name, std::string_view bytes) {
  auto path = hostPath(name);
  if (!path) return false;
  // This mode neither truncates nor creates: bytes beyond the written part survive, and a missing
  // file has to be made by createShared before the second open.
  std::fstream f(*path, std::ios::binary | std::ios::in | std::ios::out);
  if (!f) {
    createShared(*path);
    f.open(*path, std::ios::binary | std::ios::in | std::ios::out);
  }
  if (!f) return false;
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f.flush());
}

int FINDFIRST(int attr, std::string& area, std::string_view pattern) {
  if (size_t nul = pattern.find('\0'); nul != std::string_view::npos)
    pattern = pattern.substr(0, nul);
  // The directory runs up to the last separator: "D:*.STY" gives "D:" and "*.STY". A bare pattern
  // searches the current directory.
  size_t cut = pattern.find_last_of("\\/:");
  std::string_view dosDir =
      cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1);
  std::string_view filePattern = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
  std::optional<std::string> dir =
      dosDir.empty() ? std::optional<std::string>(".") : hostPath(dosDir);
  std::vector<Entry> found;
  if (DIR* d = dir ? ::opendir(dir->c_str()) : nullptr) {
    while (dirent* e = ::readdir(d)) {
      std::string_view n(e->d_name);
      if (n == "." || n == "..") continue;
      if (n[0] == '.' && !(attr & dosattr::Hidden)) continue;
      if (n.size() > kMaxName || std::any_of(n.begin(), n.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
          }))
        continue;  // not a name a DOS program can spell
      if (!dosMatch(filePattern, n)) continue;
      struct stat sb {};
      if (::stat((*dir + "/" + std::string(n)).c_str(), &sb) != 0) continue;
      bool isDir = S_ISDIR(sb.st_mode);
      if (isDir && !(attr & dosattr::Directory)) continue;
      Entry en;
      en.name = upper(n);
      en.attr = isDir ? dosattr::Directory : dosattr::Archive;
      if (n[0] == '.') en.attr |= dosattr::Hidden;
      if (!(sb.st_mode & S_IWUSR)) en.attr |= dosattr::ReadOnly;
      std::tm tm{};
      ::localtime_r(&sb.st_mtime, &tm);
      // Seconds are halved to fit five bits: 13:45:30 becomes 26624 + 1440 + 15 = 28079. In the
      // date below, years count from 1980 and earlier ones become 0.
      en.time = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
      en.date = static_cast<uint16_t>(std::max(0, tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 |
                                      tm.tm_mday);
      en.size = static_cast<uint32_t>(std::min<off_t>(sb.st_size, UINT32_MAX));
      found.push_back(std::move(en));
    }
    ::closedir(d);
  }
  std::sort(found.begin(), found.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  while (g_searches.size() >= kKeptSearches) g_searches.erase(g_searches.begin());
  // Ids rise, so the loop above dropped the lowest and thus oldest searches; FINDNEXT on a dropped
  // one returns 18.
  int32_t id = g_nextId++;
  g_searches[id] = std::move(found);
  return fill(area, id, 0);
}

int FINDNEXT(std::string& area) {
  return fill(area, getI32(area, 0), getI32(area, 4));
}

}  // namespace orv
