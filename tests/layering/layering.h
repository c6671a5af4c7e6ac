// The layering of the tree: which folder's sources may include which folder's headers, by the
// rules of layers.txt, checked over every #include of every C++ source below a root.
#pragma once
#include <filesystem>
#include <istream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orv::layering {

struct Rules {
  enum Kind { Library, Program, Open, Data };
  struct Folder {
    Kind kind;
    int level = 0;  // libraries: their place, lowest first
  };
  std::map<std::string, Folder> folders;
  std::set<std::pair<std::string, std::string>> allowed;   // (file, folder it may include)
  std::map<std::string, std::set<std::string>> interface;  // library -> its outside headers
  std::map<std::string, std::string> inside;               // system header -> its folder
};

// The rules of a layers.txt; a line it cannot read throws std::runtime_error naming it.
Rules readRules(std::istream& in);

// What breaks the rules under root, one line each ("FILE:LINE: includes X: why"); a folder
// with C++ sources that the rules do not name is one line saying what to add.
std::vector<std::string> violations(const std::filesystem::path& root, const Rules& rules);

}  // namespace orv::layering
