// DOS file services on the host: existence, directory search with DOS wildcards, and the fixed
// records at the start of a file. Names are DOS paths, mapped through the installation's
// drives, letter case ignored.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace orv {

// 0 when the file exists (a directory does not count), else 53 (file not found).
int FEXIST(std::string_view name);

namespace dosattr {
constexpr int ReadOnly = 0x01, Hidden = 0x02, System = 0x04, Directory = 0x10, Archive = 0x20;
}

// Starts a directory search for pattern ("D:\ORVANE\CO1\*.STY"; "*" and "?" in the last name
// only, as in DOS: "*.*" everything, "*" names without extension). attr 0 finds plain files;
// with dosattr::Directory directories too, with Hidden also names beginning with ".".
// area becomes the 128-byte transfer area: attribute at 21, DOS time at 22, date at 24, size
// at 26, the name in upper case from offset 30, NUL-ended. Returns 0 when a file was found,
// 18 (no more files) otherwise. The search state is kept in the area's first bytes.
int FINDFIRST(int attr, std::string& area, std::string_view pattern);
// The next match of the search in area: 0 found, 18 no more.
int FINDNEXT(std::string& area);

// Up to n bytes from the start of file name; nullopt when it cannot be opened.
std::optional<std::string> readHead(std::string_view name, size_t n);
// Writes bytes over the start of file name, made when missing; the rest of a longer file stays.
// False when it cannot be written.
bool writeHead(std::string_view name, std::string_view bytes);

// DOS wildcard match of one name, letter case ignored.
bool dosMatch(std::string_view pattern, std::string_view name);

}  // namespace orv
