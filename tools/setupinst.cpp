#include "tools/setupinst.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <span>
#include <sstream>
#include <vector>

#include "base/bytes.h"
#include "base/filemode.h"
#include "base/text.h"
#include "forms/file_path.h"
#include "forms/limits.h"
#include "recman/backup.h"
#include "recman/btrv.h"
#include "recman/pgfiles.h"
#include "recman/recconfig.h"
#include "recman/upgrade.h"
#include "records/rules.h"
#include "runtime/dospath.h"
#include "runtime/install.h"
#include "runtime/system.h"
#include "tools/formdoc.h"
#include "tools/formstore.h"
#include "tools/recio.h"
#include "tools/recstatus.h"
#include "tools/setupdata.h"

namespace orv {
namespace fs = std::filesystem;
namespace {

// The installation's values. Four drives keep the file-path rules visible in the tree: C holds
// the root with the station and help, D the company data, E the dictionary, F the work files.
constexpr const char* kRoot = "C:\\ORVANE";
constexpr const char* kCompany = "CO1";
constexpr const char* kStation = "ST1";
constexpr const char* kWorkdir = "WORK";
// Module order of the configuration area's drive table and of the posting MODLIST.
const std::vector<std::string> kModules = {"JC", "IV", "AR", "GL", "UT"};

}  // namespace

std::string tomlString(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned char>(c));
      out += esc;
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

namespace {

struct Printer {
  const char* name;
  const char* device;
  const char* queue;  // network path, empty for a local port
  const char* init;
  const char* narrow;
  const char* wide;
};
const Printer kDemoPrinters[] = {
    {"OFFICE LASER", "LPT1:", "", "\\u001BE", "\\u001B(s16.66H", "\\u001B(s10H"},
    {"WAREHOUSE DOT MATRIX", "LPT2:", "", "\\u001B@", "\\u000F", "\\u0012"},
    {"ACCOUNTING NETWORK", "LPT3:", "\\\\ACCTSRV\\LASER2", "\\u001BE", "\\u001B(s16.66H",
     "\\u001B(s10H"},
};
// An empty installation's one printer: plain text to the system's default queue.
const Printer kFreshPrinters[] = {{"DEFAULT PRINTER", "LPT1:", "", "", "", ""}};

// Line 0 (the name), 1 or 2 (the address) of the company: as given, else the demo's or a
// placeholder to be replaced. A name given without an address has no address lines.
std::string companyLine(const SetupOptions& opt, size_t line) {
  static const char* const kDemo[] = {"VALLEY RIDGE CONSTRUCTION INC.", "1250 QUARRY ROAD",
                                      "CEDAR FALLS"};
  static const char* const kPlaceholder[] = {"COMPANY NAME", "ADDRESS LINE 1", "ADDRESS LINE 2"};
  const char* const* fallback = opt.demo ? kDemo : kPlaceholder;
  if (line == 0) return opt.company.empty() ? fallback[0] : opt.company;
  if (opt.company.empty() && opt.address.empty()) return fallback[line];
  return line <= opt.address.size() ? opt.address[line - 1] : "";
}

// The company's lines go into orvane.toml and onto the recap as typed: no control characters.
void checkCompany(const SetupOptions& opt) {
  std::vector<std::string> lines = opt.address;
  lines.insert(lines.begin(), opt.company);
  for (const std::string& l : lines)
    for (unsigned char c : l)
      if (c < 0x20 || c == 0x7f)
        throw SetupError("the company's lines cannot hold control characters: " + l);
}

// Creates or truncates p and writes all of data, or throws. mode counts only when the file is
// created; an existing one keeps its own.
void writeFile(const fs::path& p, std::string_view data, mode_t mode = kFileMode) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  bool ok = fd >= 0;
  for (size_t done = 0; ok && done < data.size();) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    // write may take only part of the data, so the loop goes on from done. An interrupted call is
    // repeated; a result of 0 counts as failure, since repeating it might never end.
    ok = n > 0 || (n < 0 && errno == EINTR);
    if (n > 0) done += size_t(n);
  }
  // Some file systems report a failed write only at close, so its result counts too.
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (!ok) throw SetupError("cannot write " + p.string() + ": " + std::strerror(errno));
}

// When made is given, it collects the directories created here, which Undo needs to remove them
// again.
void makeDirs(const fs::path& p, std::vector<fs::path>* made = nullptr) {
  std::error_code ec;
  if (!makeSharedDirs(p, ec, made))
    throw SetupError("cannot create the directory " + p.string() + ": " + ec.message());
}

fs::path host(const std::string& dos) {
  auto h = hostPath(dos);
  if (!h) throw SetupError("no drive for " + dos);
  return *h;
}

// A style sheet: 438 header bytes, tag records of 200 bytes (name, NUL-filled), an empty
// record at the end, padded to whole 512-byte blocks.
std::string styleSheet(std::string_view title, const std::vector<std::string>& tags) {
  // The fixed size leaves the rest of the header NUL after the title is laid over its start.
  // Titles must fit in 438 bytes and tag names in 200, or the records after them shift.
  std::string s(438, '\0');
  s.replace(0, title.size(), title);
  for (const auto& t : tags) {
    std::string rec(200, '\0');
    rec.replace(0, t.size(), t);
    s += rec;
  }
  s += std::string(200, '\0');
  // Rounds up to whole blocks: eight tags give 438 + 1600 + 200 = 2238 bytes, padded to 2560.
  s.resize((s.size() + 511) / 512 * 512, '\0');
  return s;
}

// Directory and owner name by the file-path rules, as the programs will open the file.
std::pair<std::string, std::string> placeOf(const std::string& name) {
  std::string dir, owner;
  FPATH(name, 0, dir, owner);
  // FPATH can leave a NUL at the end of the owner name; one is dropped so that createFile and
  // loadFile get the bare name.
  if (!owner.empty() && owner.back() == '\0') owner.pop_back();
  return {dir + "\\" + name, owner};
}

// The designed invoice, stored from its document as vxform imports one. Its letterhead is the
// company's: the name comes from orvane.toml as it prints, the address lines under it are
// the first page's header text, as an office types them in the designer.
void storeInvoiceForm(const SetupOptions& opt, std::ostream& log) {
  constexpr std::string_view kDoc = "setupdata/forms/JOBINVOICE.toml";
  FormStore store;
  FormDoc doc = FORMREADDOC(setupFile(kDoc), DICTLOAD(store));
  if (!doc.problems.empty())
    throw SetupError(std::string(kDoc) + ":" + std::to_string(doc.problems[0].line) + ": " +
                     doc.problems[0].text);
  for (FormPage& p : doc.pages)
    if (p.page == 1)
      for (int line = 2; line <= 3; ++line) {
        const std::string text = companyLine(opt, static_cast<size_t>(line - 1));
        p.stored.text(1, line) = rtrim(("  " + text).substr(0, kMaxCol));
      }
  const int number = FORMSTORE(store, doc.name, doc.pages, false);
  log << "form \"" << doc.name << "\" stored as form " << number << '\n';
}

void populate(const fs::path& dir, const SetupOptions& opt, std::ostream& log) {
  const fs::path toml = dir / "orvane.toml";
  writeFile(toml, installToml(opt), kPrivateFileMode);
  // Read back as every program will read it; a failure here is the run's, which takes all
  // it made back (loadInstall would end the process on the spot).
  try {
    (void)readInstall(toml.string());
  } catch (const InstallError& e) {
    throw SetupError("the orvane.toml written does not read back: " + e.message);
  }
  loadInstall(toml.string());

  const std::string root = SYSROOT(), rest = root.substr(2);
  std::vector<std::string> dirs = {root + "\\" + STATION().substr(0, STATION().find('.')),
                                   root + "\\HELP", MODDRIVE("LOW") + rest + "\\RESOURCE"};
  for (const auto& m : kModules) {
    dirs.push_back(MODDRIVE(m) + rest + "\\" + COMPANY());
    dirs.push_back(MODDRIVE(m + "W") + rest + "\\" + WORKDIR());
  }
  for (const auto& d : dirs) makeDirs(host(d));
  makeDirs(dir / "output");
  makeDirs(dir / "layouts");
  makeDirs(dir / "rules");

  writeFile(host(root + "\\HELP\\VXHELP"), setupFile("help/vxhelp.txt"));
  writeFile(host(root + "\\HELP\\ORVHELP"), setupFile("help/orvhelp.txt"));
  for (const RulesFile& f : carriedRules()) writeFile(dir / f.path, f.data);
  for (const EmbeddedFile& f : setupFiles()) {
    if (!f.path.starts_with("layouts/")) continue;
    writeFile(dir / f.path, f.data);
    Layout l = parseLayout(f.data);
    RecDef def;
    def.reclen = l.length;
    for (const auto& k : l.keys) def.keys.push_back(parseKeyDef(k));
    auto [path, owner] = placeOf(l.file);
    createFile(path, def, owner);
    log << "created " << path << '\n';
    // Every installation gets the dictionary's own entries; the demo its company, an empty
    // installation its one printer.
    for (std::string set : {"install", opt.demo ? "demo" : "fresh"}) {
      const std::string data = "setupdata/" + set + "/" + l.file + ".jsonl";
      for (const EmbeddedFile& d : setupFiles())
        if (d.path == data) {
          std::istringstream in{std::string(d.data)};
          size_t n = loadFile(path, owner, in, false, &l);
          log << "  " << n << " records\n";
        }
    }
  }
  {
    const std::string styleDir = placeOf("ARVXTITL").first;
    const std::string sdir = styleDir.substr(0, styleDir.rfind('\\') + 1);
    writeFile(host(sdir + "INVOICE.STY"),
              styleSheet("INVOICE", {"Body Text", "Heading", "Item Line", "Total Line", "Z_Default",
                                     "Footnote", "Company Name", "Address Block"}));
    writeFile(host(sdir + "LETTER.STY"),
              styleSheet("LETTER",
                         {"Body Text", "Salutation", "Signature", "Z_Internal", "Address Block"}));
    writeFile(host(sdir + "REPORT.STY"), styleSheet("REPORT", {"Title", "Column Head", "Detail",
                                                               "Subtotal", "Z_Page Number"}));
    log << "style sheets in " << sdir << '\n';
    storeInvoiceForm(opt, log);
  }
  // The record manager lets go of the files before the directory moves into place.
  Status st = Status::Ok;
  std::string key(64, ' '), data(128, ' ');
  BTRV(Op::Stop, st, key, 0, data, 0, 1);
}

// A directory that cannot be read counts as not empty, so buildInstallation refuses it unless
// force is set.
bool emptyDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec) && fs::is_empty(p, ec);
}

// A server that answers, takes the login and holds no record files of the installation yet
// (with --force those move aside with the rest); else one line saying what is wrong.
void checkServer(const SetupOptions& opt, const fs::path& target) {
  if (opt.url.empty()) throw SetupError("--backend postgresql needs --url, a connection string");
  if (Outcome why = refusedUrl(opt.url); !why.ok()) throw SetupError(why.message());
  int64_t files = 0;
  if (Outcome why = countServerFiles(opt.url, target.string(), files); !why.ok())
    throw SetupError(why.message());
  if (files > 0 && !opt.force)
    throw SetupError("the record server already holds " + std::to_string(files) +
                     " record files of " + target.string() +
                     "; choose a new directory or give --force");
}

// Local time to the second, 15 characters that sort by time and hold nothing a file name could
// not.
std::string timestamp() {
  std::time_t t = std::time(nullptr);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", std::localtime(&t));
  return buf;
}

// What one run made, so that a failure at any step takes all of it back: the directories it
// created (the installation's own and missing parents), its scratch directory, the entries it
// moved into place and the old entries it moved aside.
class Undo {
 public:
  ~Undo() {
    if (done_) return;
    std::error_code ec;
    for (auto it = moves_.rbegin(); it != moves_.rend(); ++it)
      fs::rename(it->second, it->first, ec);
    if (!backup_.empty()) fs::remove(backup_, ec);
    if (!serverScratch_.empty()) (void)dropServerFiles(url_, serverScratch_);
    if (!scratch_.empty()) fs::remove_all(scratch_, ec);
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) fs::remove(*it, ec);
  }
  // Creates dir and its missing parents, each remembered.
  void makeDirs(const fs::path& dir) { orv::makeDirs(dir, &made_); }
  void scratch(const fs::path& p) { scratch_ = p; }
  // Record files made on the server of url under the scratch directory.
  void serverScratch(const std::string& url, const fs::path& p) {
    url_ = url;
    serverScratch_ = p.string();
  }
  void backup(const fs::path& p) { backup_ = p; }
  void move(const fs::path& from, const fs::path& to) {
    fs::rename(from, to);
    moves_.emplace_back(from, to);
  }
  void keep() { done_ = true; }

 private:
  std::vector<fs::path> made_;
  fs::path scratch_, backup_;
  std::string url_, serverScratch_;
  std::vector<std::pair<fs::path, fs::path>> moves_;
  bool done_ = false;
};

}  // namespace

std::string installToml(const SetupOptions& opt) {
  std::ostringstream t;
  t << "# Installation file of the Orvane programs, written by orvsetup. Paths of host "
       "directories\n"
       "# count from the directory of this file.\n\n"
       "[install]\n"
    << "root = " << tomlString(kRoot)
    << "           # product root directory (drive, colon, path)\n"
    << "company = " << tomlString(kCompany)
    << "              # company data directory below the root\n"
    << "station = " << tomlString(kStation)
    << "              # this station's directory below the root\n"
    << "workdir = " << tomlString(kWorkdir) << "             # work directory below the root\n"
    << "dictionary_owner = " << tomlString(opt.dictionaryOwner)
    << "  # owner name of FILE.DDF, FIELD.DDF, INDEX.DDF\n"
    << "modules = [";
  for (size_t i = 0; i < kModules.size(); ++i) t << (i ? ", " : "") << tomlString(kModules[i]);
  t << "]  # order of the module drive table; the posting MODLIST follows it\n\n"
       "[drives]            # DOS drive -> host directory\n"
       "C = \"drives/C\"      # root: station directories, help file\n"
       "D = \"drives/D\"      # company data: forms, style sheets, accounting files\n"
       "E = \"drives/E\"      # data dictionary\n"
       "F = \"drives/F\"      # work files\n\n";
  if (opt.backend == "postgresql")
    t << "[recman]            # the record files are on a PostgreSQL server\n"
         "backend = \"postgresql\"\n"
      << "url = " << tomlString(opt.url)
      << "  # libpq connection string; the password from ~/.pgpass or PGPASSWORD\n\n";
  t << "[modules]           # drive of each module's data files, of its work files (code + W), of "
       "the dictionary (LOW)\n";
  for (const auto& m : kModules)
    t << m << " = " << (m == "UT" ? "\"C:\"" : "\"D:\"") << "\n" << m << "W = \"F:\"\n";
  t << "LOW = \"E:\"\n\n"
       "[settings]          # run-time settings of a first start\n"
       "13 = 7              # monochrome colours: text colour ...\n"
       "14 = 0              # ... and background colour\n\n";
  if (opt.demo)
    t << "[printers]          # printer ports -> output files under output/ (nothing is sent "
         "anywhere)\n"
         "LPT1 = { file = \"output/LPT1.PRN\" }\n"
         "LPT2 = { file = \"output/LPT2.PRN\" }\n"
         "LPT3 = { file = \"output/LPT3.PRN\" }\n\n"
         "[queues]            # network print queues a port can be routed to\n"
         "'\\\\ACCTSRV\\LASER2' = { file = \"output/ACCTSRV-LASER2.PRN\" }\n\n";
  else
    t << "[printers]          # printer ports -> a file (file = \"PATH\") or a command\n"
         "LPT1 = { command = [\"lp\"] }   # the system's default print queue\n\n";
  t << "[posting]           # options of the inventory to job cost posting\n"
       "COSTMETH  = \"F\"     # \"L\" last-in-first-out cost layers, \"F\" first-in-first-out, "
       "\"U\" unit cost\n"
       "IVHIST    = \"Y\"     # \"Y\" = write inventory history records\n"
       "IVUSAGE   = \"Y\"     # \"Y\" = update the item usage statistics\n"
       "LOCKTRIES = 5       # automatic retries of a locked record before LOCK ACTIVE is asked\n"
       "LOCKDELAY = 500     # pause between two retries, in steps of 100 microseconds\n"
       "HDRADDR   = 1       # 1 = company address lines in printer and disk recap headers\n"
    << "COLINE1   = " << tomlString(companyLine(opt, 0))
    << "  # company name on the recap and the invoices\n"
    << "COLINE2   = " << tomlString(companyLine(opt, 1)) << "  # address lines\n"
    << "COLINE3   = " << tomlString(companyLine(opt, 2)) << "\n"
    << "PGLENSCR  = 66      # page length of the screen file\n"
       "PGLENDSK  = 66      # page length of disk and worksheet files\n"
       "MODLIST   = \"";
  for (const auto& m : kModules) t << m << ',';
  t << "\"  # module codes in the order of [install] modules\n\n"
       "[posting.SLOTNAME]  # files the menu leaves open for the posting, by slot\n"
       "1  = \"JC\"\n2  = \"IVLOC\"       # item locations\n3  = \"IVLAYER\"     # cost layers\n"
       "4  = \"IVHIST\"      # inventory history\n5  = \"IVUSAGE\"     # item usage\n"
       "10 = \"JCCTRL\"      # module control\n\n"
       "[posting.STATMSG]   # texts of record-manager statuses in the error display, by status\n";
  for (auto [st, text] : statusTexts())
    t << statusNumber(st) << " = " << tomlString(upper(text)) << "\n";
  for (const Printer& p : opt.demo ? std::span<const Printer>(kDemoPrinters)
                                    : std::span<const Printer>(kFreshPrinters))
    t << "\n[[posting.PRINTER]]  # a printer of the recap's printer list\n"
      << "NAME    = " << tomlString(p.name) << "  # shown in the list\n"
      << "DEVICE  = " << tomlString(p.device) << "  # port, see [printers]\n"
      << "QUEUE   = " << tomlString(p.queue)
      << "  # network queue the port is routed to, see [queues]\n"
      << "PRTLEN  = 66  # page length\n"
      << "INIT    = \"" << p.init << "\"  # sent before the recap\n"
      << "NARROW  = \"" << p.narrow << "\"  # narrow pitch\n"
      << "WIDE    = \"" << p.wide << "\"  # wide pitch\n"
      << "SPECIAL = \"\"  # special pitch\n";
  return t.str();
}

void buildInstallation(const std::string& dirArg, const SetupOptions& opt, std::ostream& log) {
  if (dirArg.empty()) throw SetupError("the installation's directory is empty");
  if (opt.dictionaryOwner.empty())
    throw SetupError("the dictionary owner name is empty; give one of 1 to 8 characters");
  checkCompany(opt);
  const fs::path target = fs::absolute(dirArg).lexically_normal();
  std::error_code ec;
  const bool exists = fs::exists(target, ec);
  if (exists && !fs::is_directory(target, ec))
    throw SetupError(target.string() + " is not a directory");
  if (exists && !emptyDir(target) && !opt.force)
    throw SetupError(target.string() + " is not empty; choose a new directory or give --force");
  const bool server = opt.backend == "postgresql";
  if (!server && !opt.url.empty()) throw SetupError("--url is for --backend postgresql");
  if (server) checkServer(opt, target);
  Undo undo;
  undo.makeDirs(target);
  // The scratch directory lies inside the target, on its file system: its entries move into
  // place by rename, and the target itself (a mount point, say) keeps its owner, mode and ACLs.
  std::string scratch = (target / ".orvsetup-XXXXXX").string();
  if (!::mkdtemp(scratch.data()))
    throw SetupError("cannot create a scratch directory in " + target.string() + ": " +
                     std::strerror(errno));
  const fs::path tmp = scratch;
  undo.scratch(tmp);
  if (server) undo.serverScratch(opt.url, tmp);
  try {
    populate(tmp, opt, log);
    std::vector<fs::path> built;
    for (const auto& e : fs::directory_iterator(tmp)) built.push_back(e.path());
    // A backup of its own, though another run made one in the same second.
    fs::path backup = target / ("orvsetup-backup-" + timestamp());
    for (int n = 2; fs::exists(fs::symlink_status(backup)); ++n)
      backup = target / ("orvsetup-backup-" + timestamp() + "-" + std::to_string(n));
    // The server finds record files by their directories: they follow the entries they are in.
    std::vector<std::pair<std::string, std::string>> serverMoves;
    for (const fs::path& from : built) {
      const fs::path dest = target / from.filename();
      if (fs::exists(fs::symlink_status(dest))) {
        if (!fs::exists(backup)) {
          undo.makeDirs(backup);
          undo.backup(backup);
        }
        undo.move(dest, backup / from.filename());
        log << "kept the old " << dest.filename().string() << " in " << backup.string() << '\n';
      }
      // Files on the server whose directories are gone (a removed installation) go aside too.
      if (opt.force) serverMoves.emplace_back(dest.string(), (backup / from.filename()).string());
      undo.move(from, dest);
    }
    for (const fs::path& from : built)
      serverMoves.emplace_back(from.string(), (target / from.filename()).string());
    if (server)
      if (Outcome why = moveServerFiles(opt.url, serverMoves); !why.ok())
        throw SetupError(why.message());
    fs::remove(tmp);
  } catch (const fs::filesystem_error& e) {
    throw SetupError(e.path1().string() + ": " + e.code().message());
  }
  undo.keep();
  log << "installation ready: " << (target / "orvane.toml").string() << '\n';
}

// Reads the installation file without building anything, and turns InstallError into the
// SetupError that the functions below throw.
Installation installationIn(const std::string& dir) {
  try {
    return readInstall((fs::path(dir) / "orvane.toml").string());
  } catch (const InstallError& e) {
    throw SetupError(e.message);
  }
}

std::string serverUrl(const Installation& in) {
  return in.recordBackend == "postgresql" ? in.recordUrl : "";
}

void upgradeInstallation(const std::string& dir, std::ostream& log) {
  Installation in = installationIn(dir);
  RecConfig config;
  config.station = "upgrade";
  configureRecords(config);
  size_t files = 0;
  for (const std::string& d : recordDirectories(in)) {
    std::vector<std::string> moved;
    if (Status st = upgradeDirectory(d, moved); st != Status::Ok)
      throw SetupError(d + ": cannot convert the record files (status " +
                       std::to_string(statusNumber(st)) +
                       "); nothing of that directory was changed");
    if (!moved.empty()) log << d << ": " << moved.size() << " record files converted\n";
    files += moved.size();
  }
  log << files << " record files converted in all\n";
  // An installation made before rules/ existed gets the rules of this version; rules the
  // office already has stay as they are.
  makeDirs(fs::path(dir) / "rules");
  for (const RulesFile& f : carriedRules()) {
    const fs::path p = fs::path(dir) / f.path, part = p.string() + ".part";
    if (std::error_code ec; fs::exists(p, ec) || ec) continue;
    writeFile(part, f.data);
    if (std::error_code ec; fs::rename(part, p, ec), ec)
      throw SetupError("cannot write " + p.string() + ": " + ec.message());
    log << f.path << " written\n";
  }
}

}  // namespace orv
