/*
 * Checks the #include lines of a source tree against layering rules read from a text stream.
 * readRules turns that text into a Rules value, where the order of the library lines decides which
 * library stands above which. violations then walks the tree, takes each file's top folder as its
 * layer and asks refusal about every include it finds. An empty reason lets the include pass;
 * otherwise the reason becomes one message with file and line.
 */
#include "tests/layering/layering.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace orv::layering {
namespace fs = std::filesystem;
namespace {

bool isSource(const fs::path& p) {
  const std::string e = p.extension().string();
  return e == ".cpp" || e == ".h" || e == ".cc" || e == ".hpp";
}

// Why folder from (file path rel) may not include header inc, or "".
std::string refusal(const Rules& rules, const std::string& from, const std::string& rel,
                    const std::string& inc, bool quoted) {
  // The folder must be in the rules, or at() throws; violations looks it up before calling.
  const Rules::Folder& f = rules.folders.at(from);
  if (f.kind == Rules::Open) return "";
  if (!quoted) {
    // A header in angle brackets is refused only if an inside rule ties it to another folder.
    auto in = rules.inside.find(inc);
    if (in != rules.inside.end() && in->second != from)
      return "<" + inc + "> stays inside " + in->second + "/";
    return "";
  }
  const size_t slash = inc.find('/');
  if (slash == std::string::npos) return "";  // beside the file, or made by the build (version.h)
  const std::string to = inc.substr(0, slash);
  if (to == from) return "";
  auto t = rules.folders.find(to);
  if (t == rules.folders.end()) return to + "/ is no folder of the layering";
  // An allow entry covers one file and one target folder, and skips the kind, level and interface
  // checks below. It cannot excuse a folder the rules do not name, which is refused above.
  if (rules.allowed.count({rel, to})) return "";
  if (t->second.kind != Rules::Library) return to + "/ is a program's folder, not a library";
  // With base listed first (level 1) and invoice second (level 2), invoice may include base, but
  // base including invoice is refused since 2 > 1. Programs skip this test.
  if (f.kind == Rules::Library && t->second.level > f.level)
    return to + "/ stands above " + from + "/ (a library includes only those below it)";
  // A library without an interface line is open in full; with one, only the headers listed may be
  // included from other folders, by their path after the first slash.
  auto face = rules.interface.find(to);
  if (face != rules.interface.end() && !face->second.count(inc.substr(slash + 1)))
    return inc + " is inside " + to + "/ (its interface: " + [&] {
      std::string names;
      for (const std::string& h : face->second) names += (names.empty() ? "" : " ") + h;
      return names;
    }() + ")";
  return "";
}

}  // namespace

Rules readRules(std::istream& in) {
  Rules rules;
  std::string line;
  int n = 0, level = 0;
  while (std::getline(in, line)) {
    ++n;
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string what, name;
    if (!(words >> what)) continue;
    if (!(words >> name)) throw std::runtime_error("layers line " + std::to_string(n) + ": no name");
    std::string arg;
    if (what == "library") {
      // Moving a library line changes its level, and so what it may include.
      rules.folders[name] = {Rules::Library, ++level};
    } else if (what == "program") {
      rules.folders[name] = {Rules::Program};
    } else if (what == "open") {
      rules.folders[name] = {Rules::Open};
    } else if (what == "data") {
      rules.folders[name] = {Rules::Data};
    } else if (what == "allow" && words >> arg) {
      rules.allowed.insert({name, arg});
    } else if (what == "interface") {
      auto& headers = rules.interface[name];
      while (words >> arg) headers.insert(arg);
    } else if (what == "inside" && words >> arg) {
      // An allow or inside line lacking its second word fails its condition and ends in the throw
      // below.
      rules.inside[name] = arg;
    } else {
      throw std::runtime_error("layers line " + std::to_string(n) + ": cannot read \"" + line + "\"");
    }
  }
  return rules;
}

std::vector<std::string> violations(const fs::path& root, const Rules& rules) {
  static const std::regex include(R"(^\s*#\s*include\s*(["<])([^">]+)[">])");
  std::vector<std::string> out;
  std::set<std::string> unknown;
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path rel = fs::relative(it->path(), root);
    const std::string top = rel.begin()->string();
    // Build trees and hidden folders are not sources.
    if (it->is_directory() && (top.starts_with("build") || top.starts_with("."))) {
      // Keeps the walk from descending; only the top folder's name is tested.
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && isSource(rel) && std::distance(rel.begin(), rel.end()) > 1)
      files.push_back(rel);
  }
  // Directory iteration has no fixed order; sorting keeps the messages stable.
  std::sort(files.begin(), files.end());
  for (const fs::path& rel : files) {
    const std::string from = rel.begin()->string();
    auto f = rules.folders.find(from);
    if (f == rules.folders.end() || f->second.kind == Rules::Data) {
      // Reported once per folder, however many sources it holds.
      if (unknown.insert(from).second)
        out.push_back(from + "/ holds C++ sources but tests/layering/layers.txt does not name it "
                             "(or names it data): add a line \"library " + from +
                      "\" in its place among the libraries, or \"program " + from + "\"");
      continue;
    }
    std::ifstream in(root / rel);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string why = refusal(rules, from, rel.string(), m[2], m[1] == "\"");
      if (!why.empty())
        out.push_back(rel.string() + ":" + std::to_string(n) + ": includes " + m[2].str() + ": " +
                      why);
    }
  }
  return out;
}

}  // namespace orv::layering
