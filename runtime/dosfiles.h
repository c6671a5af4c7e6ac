// DOS file services on the host: existence and directory search, with DOS wildcards and letter
// case ignored. Names are DOS paths, mapped through the installation's drives.
#pragma once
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

// DOS wildcard match of one name, letter case ignored.
bool dosMatch(std::string_view pattern, std::string_view name);

}  // namespace orv
