/*
 * Reads the TOML installation file, checks it and keeps the result for the rest of the process.
 * parse loads the document and fromDoc turns it into an Installation, stopping at the first fault
 * with an InstallError. readInstall passes that error to its caller, while loadInstall ends the
 * program with it. Once g_loaded is filled, loadInstall also configures the record manager;
 * install and installTable trigger the loading themselves on first use.
 */
#include "runtime/install.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include <unistd.h>

#include "base/text.h"
#include "recman/recconfig.h"
#include "runtime/installtable.h"
#include "runtime/progmain.h"
#include "runtime/settings.h"

namespace orv {
namespace fs = std::filesystem;
namespace {

// The checked values together with the parsed document, which installTable needs for tables that
// fromDoc does not interpret.
struct Loaded {
  Installation inst;
  toml::table doc;
};
// Empty until the first successful loadInstall; references and pointers handed out by install and
// installTable point into it.
std::optional<Loaded> g_loaded;

// Typed access to the document in which each failed check throws InstallError with the file's path
// in front, so callers need no error paths of their own.
class Checker {
 public:
  explicit Checker(std::string path) : path_(std::move(path)) {}

  [[noreturn]] void fail(const std::string& what) const { throw InstallError{path_ + ": " + what}; }

  std::string str(const toml::table& t, std::string_view table, std::string_view key,
                  bool required) const {
    // A missing optional key gives an empty string, but a key of the wrong type fails either way.
    const toml::node* n = t.get(key);
    if (!n) {
      if (required) fail("missing [" + std::string(table) + "] " + std::string(key));
      return {};
    }
    if (!n->is_string()) fail(where(table, key) + " must be a string");
    return n->as_string()->get();
  }

  const toml::table* table(const toml::table& doc, std::string_view name) const {
    const toml::node* n = doc.get(name);
    // An absent table is not an error here: nullptr lets the caller skip the section or refuse it.
    if (!n) return nullptr;
    if (!n->is_table()) fail("[" + std::string(name) + "] must be a table");
    return n->as_table();
  }

  std::string where(std::string_view table, std::string_view key) const {
    return "[" + std::string(table) + "] " + std::string(key);
  }

  // "X:" with a letter; the letter upper-cased.
  std::string drive(const toml::node& n, std::string_view table, std::string_view key) const {
    std::string v = n.is_string() ? n.as_string()->get() : std::string();
    if (v.size() != 2 || !std::isalpha(static_cast<unsigned char>(v[0])) || v[1] != ':')
      fail(where(table, key) + " must be a drive such as \"D:\"");
    return upper(v);
  }

  PrinterTarget target(const toml::node& n, std::string_view table, std::string_view key,
                       const fs::path& base) const {
    const toml::table* t = n.as_table();
    if (!t) fail(where(table, key) + " must be a table with file or command");
    const toml::node* file = t->get("file");
    const toml::node* command = t->get("command");
    // The two tests are equal when both keys are given or neither is, and both cases are refused.
    if ((file != nullptr) == (command != nullptr))
      fail(where(table, key) + " needs exactly one of file and command");
    PrinterTarget p;
    if (file) {
      if (!file->is_string() || file->as_string()->get().empty())
        fail(where(table, key) + " file must be a non-empty string");
      // A relative file is taken from the directory of the installation file; an absolute one
      // replaces base in the join.
      p.file = (base / file->as_string()->get()).lexically_normal().string();
      return p;
    }
    const toml::array* a = command->as_array();
    if (!a || a->empty()) fail(where(table, key) + " command must be a non-empty list of strings");
    for (const toml::node& arg : *a) {
      if (!arg.is_string()) fail(where(table, key) + " command must be a list of strings");
      p.command.push_back(arg.as_string()->get());
    }
    if (p.command[0].empty()) fail(where(table, key) + " command names no program");
    return p;
  }

 private:
  std::string path_;
};

Installation fromDoc(const toml::table& doc, const std::string& path) {
  Checker ck(path);
  Installation in;
  in.path = path;
  in.dir = fs::path(path).parent_path().string();
  const fs::path base(in.dir);

  const toml::table* inst = ck.table(doc, "install");
  if (!inst) ck.fail("missing table [install]");
  in.root = ck.str(*inst, "install", "root", true);
  // The length test comes first so that the three index tests stay within the string. "c:\ORVANE"
  // passes and becomes "C:\ORVANE" below.
  if (in.root.size() < 3 || !std::isalpha(static_cast<unsigned char>(in.root[0])) ||
      in.root[1] != ':' || in.root[2] != '\\')
    ck.fail("[install] root must be a DOS path such as \"C:\\\\ORVANE\"");
  in.root[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(in.root[0])));
  in.company = ck.str(*inst, "install", "company", true);
  in.station = ck.str(*inst, "install", "station", true);
  in.workdir = ck.str(*inst, "install", "workdir", true);
  // Asked for only when present, so that a missing key keeps the default of Installation instead
  // of becoming empty. The [recman] keys below follow the same pattern.
  if (inst->get("dictionary_owner"))
    in.dictionaryOwner = ck.str(*inst, "install", "dictionary_owner", true);

  if (const toml::table* rm = ck.table(doc, "recman")) {
    if (rm->get("backend")) in.recordBackend = ck.str(*rm, "recman", "backend", true);
    // Tested after the optional assignment, so the default backend goes through the same check.
    if (in.recordBackend != "sqlite" && in.recordBackend != "postgresql")
      ck.fail("[recman] backend must be \"sqlite\" or \"postgresql\"");
    if (rm->get("url")) in.recordUrl = ck.str(*rm, "recman", "url", true);
    if (in.recordBackend == "postgresql" && in.recordUrl.empty())
      ck.fail("[recman] backend \"postgresql\" needs url, a connection string");
    // The answer of refusedUrl counts only when a url is set; an empty one is acceptable here
    // because the postgresql case has already been refused.
    if (Outcome why = refusedUrl(in.recordUrl); !in.recordUrl.empty() && !why.ok())
      ck.fail("[recman] url: " + why.message());
  }
  if (const toml::table* drives = ck.table(doc, "drives")) {
    for (const auto& [k, v] : *drives) {
      std::string key(k.str());
      // Accepts one letter with or without a colon: "d" and "D:" both end up under 'D'.
      if (key.empty() || key.size() > 2 || !std::isalpha(static_cast<unsigned char>(key[0])) ||
          (key.size() == 2 && key[1] != ':'))
        ck.fail("[drives] key \"" + key + "\" is not a drive letter");
      if (!v.is_string() || v.as_string()->get().empty())
        ck.fail(ck.where("drives", key) + " must be a host directory");
      char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
      // Relative directories start from the installation file. Normalizing can leave a slash at
      // the end, which the loop strips, though "/" itself stays.
      std::string dir = (base / v.as_string()->get()).lexically_normal().string();
      while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
      in.drives[letter] = dir;
    }
  }
  if (const toml::table* modules = ck.table(doc, "modules")) {
    for (const auto& [k, v] : *modules) {
      std::string key(k.str());
      in.modules[upper(key)] = ck.drive(v, "modules", key);
    }
  }
  // An explicit list sets the order of the modules as written; its codes are not compared with the
  // [modules] table.
  if (const toml::node* order = inst->get("modules")) {
    const toml::array* a = order->as_array();
    if (!a) ck.fail("[install] modules must be a list of module codes");
    for (const toml::node& m : *a) {
      if (!m.is_string() || m.as_string()->get().size() != 2)
        ck.fail("[install] modules must list two-letter module codes");
      in.moduleOrder.push_back(upper(m.as_string()->get()));
    }
  } else {
    // Without a list, the order is that in which the map yields its codes, and codes not two
    // characters long are left out.
    for (const auto& [code, drive] : in.modules)
      if (code.size() == 2) in.moduleOrder.push_back(code);
  }
  if (const toml::table* st = ck.table(doc, "settings")) {
    for (const auto& [k, v] : *st) {
      std::string key(k.str());
      char* end = nullptr;
      long index = std::strtol(key.c_str(), &end, 10);
      // The whole key must be a number: "12x" stops at the x and is refused. A number too large
      // for long comes back as LONG_MAX and fails the range test.
      if (key.empty() || *end != '\0' || index < 0 || index >= kSettings)
        ck.fail("[settings] key \"" + key + "\" is not an entry number 0.." +
                std::to_string(kSettings - 1));
      std::optional<int64_t> value = v.value<int64_t>();
      // is_integer is needed as well, since value would also convert a boolean or a whole
      // floating-point number.
      if (!v.is_integer() || !value || *value < -32768 || *value > 32767)
        ck.fail(ck.where("settings", key) + " must be an integer -32768..32767");
      in.settings.emplace_back(static_cast<int>(index), static_cast<int>(*value));
    }
  }
  if (const toml::table* pr = ck.table(doc, "printers")) {
    for (const auto& [k, v] : *pr) {
      std::string key = upper(std::string(k.str()));
      if (key.empty()) ck.fail("[printers] has an empty device name");
      // Device names are stored in upper case with a colon, so "lpt1" and "LPT1:" name the same
      // printer. Queue names below get no colon.
      if (key.back() != ':') key += ':';
      in.printers[key] = ck.target(v, "printers", k.str(), base);
    }
  }
  if (const toml::table* qs = ck.table(doc, "queues")) {
    for (const auto& [k, v] : *qs)
      in.queues[upper(std::string(k.str()))] = ck.target(v, "queues", k.str(), base);
  }
  return in;
}

Loaded parse(const std::string& given) {
  // Made absolute first, so the directory that relative entries are joined to does not depend on a
  // later change of working directory.
  std::string path = fs::absolute(given).lexically_normal().string();
  std::error_code ec;
  if (!fs::exists(path, ec)) throw InstallError{path + ": installation file not found"};
  if (!fs::is_regular_file(path, ec)) throw InstallError{path + ": not a regular file"};
  toml::table doc;
  try {
    doc = toml::parse_file(path);
  } catch (const toml::parse_error& e) {
    throw InstallError{path + ":" + std::to_string(e.source().begin.line) + ":" +
                       std::to_string(e.source().begin.column) + ": " +
                       std::string(e.description())};
  }
  // The document must be read before the next line moves it away.
  Installation in = fromDoc(doc, path);
  return Loaded{std::move(in), std::move(doc)};
}

[[noreturn]] void die(const InstallError& e) {
  // leaveScreen comes before the message, and the exit means that loadInstall returns only with a
  // valid installation.
  leaveScreen();
  complain("orvane.toml: " + e.message);
  std::exit(kExitFailure);
}

// The station's name for the record manager: ORV_STATION, else the host's name.
std::string stationName() {
  if (const char* env = std::getenv("ORV_STATION"); env && *env) return env;
  // gethostname may leave a truncated name without a NUL; the zeroed buffer and the length of 255
  // keep one at the end.
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  return host;
}

}  // namespace

Installation readInstall(const std::string& path) {
  return parse(path).inst;
}

std::string installPath() {
  const char* env = std::getenv("ORV_CONFIG");
  // An empty ORV_CONFIG counts as unset; the default name is then looked up in the current
  // directory.
  return env && *env ? env : "orvane.toml";
}

void loadInstall(const std::string& path) {
  try {
    // Assigned only when parse succeeds, so a half-checked installation is never visible.
    g_loaded = parse(path);
  } catch (const InstallError& e) {
    die(e);
  }
  const Installation& in = g_loaded->inst;
  // The record manager gets the root's drive letter along with the drive map, and the name from
  // stationName rather than the station entry of [install].
  configureRecords(
      {DriveMap{in.root[0], in.drives}, stationName(), in.recordBackend, in.recordUrl});
}

std::vector<std::string> recordDirectories(const Installation& in) {
  std::vector<std::string> dirs;
  // Lists a directory before its subdirectories, down to three levels below each drive's
  // directory. The depth limit also ends a walk through links that lead back up.
  std::function<void(const fs::path&, int)> walk = [&](const fs::path& d, int depth) {
    dirs.push_back(d.string());
    if (depth == 3) return;
    std::error_code ec;
    // Names starting with a dot are passed over. With the error code, a directory that cannot be
    // opened yields no entries instead of throwing, yet it stays in the list.
    for (const auto& e : fs::directory_iterator(d, ec))
      if (e.path().filename().string()[0] != '.' && e.is_directory(ec)) walk(e.path(), depth + 1);
  };
  for (const auto& [letter, dir] : in.drives) walk(dir, 0);
  return dirs;
}

const Installation& install() {
  if (!g_loaded) loadInstall(installPath());
  return g_loaded->inst;
}

const toml::table* installTable(std::string_view name) {
  // Called for its loading alone, so that g_loaded is filled before the lookup.
  install();
  const toml::node* n = g_loaded->doc.get(name);
  // Gives nullptr both for a missing name and for an entry that is not a table.
  return n ? n->as_table() : nullptr;
}

}  // namespace orv
