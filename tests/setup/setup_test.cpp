#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <map>
#include <regex>
#include <set>

#include "base/bytes.h"
#include "editor-shared/file_slots.h"
#include "postdata/postinst.h"
#include "posting/postrun.h"
#include "recman/pgfiles.h"
#include "runtime/install.h"
#include "runtime/system.h"
#include "tests/posting/postfix.h"
#include "tests/recman/oldlayout.h"
#include "tests/recman/rectest.h"
#include "tests/runtime/toolrun.h"
#include "records/reclayout.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using namespace orv::testing;

Output orvsetup(const std::string& args) {
  return run(quote(bin("orvsetup")) + " " + args);
}

// Where each record file of an installation lies: the dictionary, the station's printer files,
// everything else with the company data.
std::string dosPath(const std::string& file) {
  if (file.ends_with(".DDF")) return "E:\\ORVANE\\RESOURCE\\" + file;
  if (file.starts_with("UT")) return "C:\\ORVANE\\ST1\\" + file;
  return "D:\\ORVANE\\CO1\\" + file;
}

std::vector<Layout> layouts() {
  std::vector<Layout> out;
  for (const auto& e : fs::directory_iterator(source("layouts")))
    out.push_back(readLayout(e.path().string()));
  return out;
}

Json recutilJson(const fs::path& dir, const std::string& args) {
  Output r = run("cd " + quote(dir.string()) + " && ORV_CONFIG=orvane.toml " +
                 quote(bin("recutil")) + " " + args);
  EXPECT_EQ(r.status, 0) << args << "\n" << r.out;
  return r.status == 0 ? Json::parse(r.out) : Json();
}

std::vector<Json> dumpRecords(const fs::path& dir, const std::string& file) {
  Output r =
      run("cd " + quote(dir.string()) + " && ORV_CONFIG=orvane.toml " + quote(bin("recutil")) +
          " dump " + quote(dosPath(file)) + " --layout layouts/" + file + ".json");
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<Json> out;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
  return out;
}

// Names of one level only, without paths. Hidden entries are included, so a scratch file left
// behind would show up in the comparisons.
std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

TEST(Setup, EveryFileWithItsRecordLengthAndKeys) {
  TempDir d;
  const fs::path dir = d / "inst";
  Output r = orvsetup("install " + quote(dir.string()));
  ASSERT_EQ(r.status, 0) << r.out;
  // The dictionary, the invoice form, the one printer and the job key's levels (without them
  // a job prints as blanks on the proof list, the recap and the invoice).
  const std::map<std::string, int> kRecords = {{"FILE.DDF", 11}, {"FIELD.DDF", 103}, {"INDEX.DDF", 38},
                                               {"ARVXTITL", 1},  {"UTPRNTR", 1},    {"ARCTRL", 1},
                                               {"JCONE", 1}};
  std::vector<Layout> ls = layouts();
  ASSERT_GE(ls.size(), 17u);
  // What the programs rely on, independent of the layout files: record lengths and the keys
  // they read by.
  const std::map<std::string, std::pair<int, std::vector<std::string>>> kFixed = {
      {"ARVXTITL", {52, {"0:50:string", "50:2:int"}}},
      {"ARVXDEFN", {510, {"0:2:int+2:2:int"}}},
      {"UTVXPRNT", {765, {"0:2:int"}}},
      {"IVJC", {106, {"0:18:string+48:5:string,dup"}}},
      {"JCCURTRN", {110, {"0:20:string,dup"}}},
      {"IVJCDIST", {60, {"0:8:string,dup"}}},
      {"IVLOC", {158, {"0:18:string+18:5:string"}}},
      {"IVLAYER", {45, {"0:18:string+18:5:string+23:6:string"}}},
      {"IVUSAGE", {535, {"0:18:string+18:5:string"}}},
      {"JCONE", {162, {"0:2:string"}}},
      {"IVJCJRNL",
       {347,
        {"0:8:string+8:8:string+16:8:string+24:4:int",
         "28:1:string+0:8:string+8:8:string+16:8:string,dup,mod"}}},
  };
  size_t fixed = 0;
  for (const Layout& l : ls)
    if (auto it = kFixed.find(l.file); it != kFixed.end()) {
      ++fixed;
      EXPECT_EQ(l.length, it->second.first) << l.file;
      EXPECT_EQ(l.keys, it->second.second) << l.file;
    }
  EXPECT_EQ(fixed, kFixed.size());
  for (const Layout& l : ls) {
    if (l.file == "FILE.DDF") {
      EXPECT_EQ(l.keys.at(1), "2:20:string");
    } else if (l.file == "FIELD.DDF") {
      EXPECT_TRUE(l.keys.at(0) == "0:2:int" && l.keys.at(1).starts_with("2:2:int"));
    } else if (l.file == "INDEX.DDF") {
      EXPECT_TRUE(l.keys.at(0).starts_with("0:2:int"));
    }
  }
  for (const Layout& l : ls) {
    std::string owner = l.owner == "dictionary" ? " --owner ..QZ.Y.." : "";
    Json st = recutilJson(dir, "stat " + quote(dosPath(l.file)) + owner);
    EXPECT_EQ(st["reclen"], l.length) << l.file;
    EXPECT_EQ(st["keys"], Json(l.keys)) << l.file;
    if (l.file == "ARVXDEFN")
      EXPECT_GT(st["records"], 0) << "the invoice form's pages";
    else
      EXPECT_EQ(st["records"], kRecords.count(l.file) ? kRecords.at(l.file) : 0) << l.file;
  }
  // The dictionary needs its owner name.
  Output denied = run("cd " + quote(dir.string()) + " && ORV_CONFIG=orvane.toml " +
                      quote(bin("recutil")) + " stat 'E:\\ORVANE\\RESOURCE\\FILE.DDF'");
  EXPECT_NE(denied.status, 0);

  Installation in = readInstall((dir / "orvane.toml").string());
  EXPECT_EQ(in.root, "C:\\ORVANE");
  EXPECT_EQ(in.dictionaryOwner, "..QZ.Y..");
  ASSERT_EQ(in.printers.count("LPT1:"), 1u);
  EXPECT_EQ(in.printers.at("LPT1:").command, std::vector<std::string>{"lp"})
      << "the one printer is the system's default queue";
  std::set<int> settings;
  for (auto [n, v] : in.settings) settings.insert(n);
  EXPECT_TRUE(settings.count(13) && settings.count(14));
  for (const char* sub :
       {"drives/C/ORVANE/ST1", "drives/F/ORVANE/WORK", "drives/D/ORVANE/CO1", "output"})
    EXPECT_TRUE(fs::is_directory(dir / sub)) << sub;

  // A topic for every help number the programs use.
  const std::string help = readText(dir / "drives/C/ORVANE/HELP/VXHELP");
  for (int t : {0,  1,  2,  3,  5,  6,  7,  8,  9,  10, 11, 12, 13, 19, 20,  21,  22,  23,
                24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 41, 42, 43,  44,  45,  46,
                47, 51, 52, 53, 54, 60, 70, 80, 81, 82, 90, 91, 92, 93, 100, 101, 102, 103})
    EXPECT_NE(help.find("\n@topic " + std::to_string(t) + " "), std::string::npos) << t;
}

// The company's lines as given on the command line reach the posting's block, which the recap
// and the invoices print them from, and the invoice form's letterhead, whose address lines are
// the form's own text; without them the placeholders (or the demo's) stand there.
TEST(Setup, CompanyLinesFromTheCommandLine) {
  const struct Case {
    std::string args;
    std::vector<std::string> lines;
  } cases[] = {
      {"install --company 'SMITH & SONS \"BUILDERS\"' --address '12 MILL ROAD' --address "
       "'SPRINGFIELD'",
       {"SMITH & SONS \"BUILDERS\"", "12 MILL ROAD", "SPRINGFIELD"}},
      {"install --company 'A\\B CO'", {"A\\B CO", "", ""}},
      {"install", {"COMPANY NAME", "ADDRESS LINE 1", "ADDRESS LINE 2"}},
      {"demo", {"VALLEY RIDGE CONSTRUCTION INC.", "1250 QUARRY ROAD", "CEDAR FALLS"}},
  };
  for (const Case& c : cases) {
    TempDir d;
    Output r = orvsetup(c.args + " " + quote((d / "inst").string()));
    ASSERT_EQ(r.status, 0) << c.args << "\n" << r.out;
    loadInstall((d / "inst/orvane.toml").string());
    const PostBlock blk = postBlockFromInstall();
    EXPECT_EQ(std::vector<std::string>({blk.COLINE1, blk.COLINE2, blk.COLINE3}), c.lines) << c.args;
    Output form = run("cd " + quote((d / "inst").string()) + " && ORV_CONFIG=orvane.toml " +
                      quote(bin("vxform")) + " export 'JOB COST INVOICE'");
    ASSERT_EQ(form.status, 0) << form.out;
    auto line = [](const std::string& text) {
      return "\n  \"" + (text.empty() ? "" : "  " + text) + "\",\n";
    };
    EXPECT_NE(form.out.find("I N V O I C E\"," + line(c.lines[1]) + line(c.lines[2]).substr(1)),
              std::string::npos)
        << c.args << "\n" << form.out;
  }
}

// Every data file the dictionary names has a layout with the dictionary's record length and
// the keys its index entries describe, so the designer's files and the data files agree.
TEST(Setup, DataFilesFollowTheirDictionary) {
  auto lines = [](const std::string& name) {
    std::vector<Json> out;
    std::istringstream in(readText(source("setupdata/install/" + name + ".jsonl")));
    for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
    return out;
  };
  const std::vector<Json> files = lines("FILE.DDF"), fields = lines("FIELD.DDF"),
                          index = lines("INDEX.DDF");
  int checked = 0;
  for (const Json& f : files) {
    const std::string loc = f["location"];
    if (loc.ends_with(".DDF")) continue;
    ++checked;
    const Layout l = readLayout(source("layouts/" + loc + ".json"));
    std::map<int, Json> byId;
    int length = 0;
    for (const Json& x : fields)
      if (x["file"] == f["id"]) {
        byId[x["id"]] = x;
        length = std::max(length, x["offset"].get<int>() + x["size"].get<int>());
      }
    EXPECT_EQ(l.length, length) << loc;
    std::map<int, std::map<int, std::string>> keys;
    for (const Json& i : index)
      if (i["file"] == f["id"]) {
        const Json& x = byId.at(i["field"]);
        keys[i["key"]][i["segment"]] = std::to_string(x["offset"].get<int>()) + ":" +
                                       std::to_string(x["size"].get<int>()) +
                                       (x["type"] == 1 ? ":int" : ":string");
      }
    std::vector<std::string> want;
    for (const auto& [k, segs] : keys) {
      std::string def;
      for (const auto& [n, seg] : segs) def += (def.empty() ? "" : "+") + seg;
      want.push_back(def + (k > 0 ? ",dup" : ""));
    }
    EXPECT_EQ(l.keys, want) << loc;
  }
  EXPECT_EQ(checked, 8);
}

TEST(Setup, NonEmptyDirectoryIsRefused) {
  TempDir d;
  writeText(d / "notes.txt", "mine");
  Output r = orvsetup("install " + quote(d.path()));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("not empty"), std::string::npos) << r.out;
  EXPECT_EQ(entries(d.path()), std::set<std::string>{"notes.txt"});
  // The refused directory must itself still be there, so it is looked up in its parent.
  EXPECT_EQ(entries(fs::path(d.path()).parent_path()).count(fs::path(d.path()).filename().string()),
            1u);
}

TEST(Setup, UpgradeConvertsRecordFilesOfTheEarlierLayout) {
  TempDir d;
  const std::string inst = d / "inst";
  ASSERT_EQ(orvsetup("install " + quote(inst)).status, 0);
  RecDef def;
  // Four bytes per record: a two-byte integer key, low byte first, and two letters.
  def.reclen = 4;
  def.keys.push_back(RecKey{{RecSeg{0, 2, SegType::Integer}}});
  // The length 4 has to be given because the text holds a zero byte, where a plain C string would
  // end. The literals are split before the letters because a hexadecimal escape takes in as many
  // digits as follow, and a, b, c and d are digits too.
  ASSERT_TRUE(rectest::writeOldFile(inst + "/drives/D/ORVANE/CO1/OLDFILE", def,
                                    {{1,
                                      std::string("\x01\x00"
                                                  "ab",
                                                  4),
                                      1},
                                     {2,
                                      std::string("\x02\x00"
                                                  "cd",
                                                  4),
                                      2}}));
  // A program refuses the installation and names the command that converts it.
  Output refused = run("cd " + quote(inst) + " && ORV_CONFIG=orvane.toml ORV_TERM=headless " +
                       quote(bin("rpshow")) + " X </dev/null");
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.out.find("orvsetup upgrade " + inst), std::string::npos) << refused.out;

  Output up = orvsetup("upgrade " + quote(inst));
  ASSERT_EQ(up.status, 0) << up.out;
  // Exactly one: the files made by the install step are already in the present layout, and only
  // the planted one is converted.
  EXPECT_NE(up.out.find("1 record files converted in all"), std::string::npos) << up.out;
  Json st = recutilJson(inst, "stat 'D:\\ORVANE\\CO1\\OLDFILE'");
  EXPECT_EQ(st["records"], 2);
  EXPECT_EQ(st["reclen"], 4);
  Output again = run("cd " + quote(inst) + " && ORV_CONFIG=orvane.toml ORV_TERM=headless " +
                     quote(bin("rpshow")) + " X </dev/null");
  // Only the absence of the upgrade message is checked; the status of this second run is left
  // open.
  EXPECT_EQ(again.out.find("orvsetup upgrade"), std::string::npos) << again.out;
}

TEST(Setup, ForceKeepsNothingHalfWrittenAndNothingLost) {
  TempDir d;
  const fs::path dir = d / "inst";
  fs::create_directories(dir);
  // Two files that setup didn't make: one has a name that the installation needs for itself, the
  // other is in nobody's way. They fare differently below.
  writeText(dir / "orvane.toml", "# mine\n");
  writeText(dir / "notes.txt", "mine");
  // An owner name the record manager refuses fails half-way through the files.
  Output bad = orvsetup("demo --force --dictionary-owner TOOLONGNAME " + quote(dir.string()));
  EXPECT_EQ(bad.status, 1);
  // The message names the file at which the run stopped, which shows that it had got as far as
  // creating record files.
  EXPECT_NE(bad.out.find("FIELD.DDF"), std::string::npos) << bad.out;
  EXPECT_EQ(entries(dir), (std::set<std::string>{"notes.txt", "orvane.toml"}));
  EXPECT_EQ(readText(dir / "orvane.toml"), "# mine\n");
  EXPECT_EQ(entries(d.path()), std::set<std::string>{"inst"}) << "no scratch directory left";

  Output ok = orvsetup("install --force " + quote(dir.string()));
  ASSERT_EQ(ok.status, 0) << ok.out;
  // A file that doesn't collide stays where it is; the old configuration, which does, moves to the
  // backup directory.
  EXPECT_EQ(readText(dir / "notes.txt"), "mine");
  std::string backup;
  // The backup directory's name has an ending that isn't known beforehand, so it is found by its
  // beginning.
  for (const std::string& e : entries(dir))
    if (e.starts_with("orvsetup-backup-")) backup = e;
  ASSERT_FALSE(backup.empty());
  EXPECT_EQ(readText(dir / backup / "orvane.toml"), "# mine\n");
  EXPECT_NO_THROW(readInstall((dir / "orvane.toml").string()));
}

// Runs with --force in the same second each keep what they replaced in a backup of their own.
TEST(Setup, ForcedRunsInOneSecondEachKeepTheirOwnBackup) {
  TempDir d;
  const fs::path dir = d / "inst";
  fs::create_directories(dir);
  writeText(dir / "orvane.toml", "# mine\n");
  // Backups of this second and the next already there, as another run in them left them.
  std::time_t now = std::time(nullptr);
  for (std::time_t t : {now, now + 1}) {
    char name[64];
    std::strftime(name, sizeof name, "orvsetup-backup-%Y%m%d-%H%M%S", std::localtime(&t));
    fs::create_directories(dir / name);
    writeText(dir / name / "orvane.toml", "# kept by another run\n");
  }
  for (int run = 0; run < 2; ++run) {
    Output r = orvsetup("install --force " + quote(dir.string()));
    ASSERT_EQ(r.status, 0) << r.out;
  }
  std::multiset<std::string> kept;
  for (const std::string& e : entries(dir))
    if (e.starts_with("orvsetup-backup-")) kept.insert(readText(dir / e / "orvane.toml"));
  EXPECT_EQ(kept.count("# kept by another run\n"), 2u);
  EXPECT_EQ(kept.count("# mine\n"), 1u);
  EXPECT_EQ(kept.size(), 4u) << "the second run's replaced orvane.toml is kept too";
}

// Bad command lines (status 2) and inputs (status 1): the message, and nothing made or changed.
TEST(Setup, RefusalsChangeNothing) {
  TempDir d;
  fs::create_directories(d / "full");
  writeText(d / "full/notes.txt", "mine");
  writeText(d / "afile", "bytes");
  const std::string F = quote((d / "afile").string());
  const std::string N = quote((d / "new/inst").string());
  const struct Case {
    std::string args, message;
    int status = 1;
  } cases[] = {
      {"install ''", "orvsetup: the installation's directory is empty"},
      {"install " + F, "afile is not a directory"},
      {"install " + F + "/inst", "cannot create the directory"},
      {"install " + quote((d / "full").string()),
       "is not empty; choose a new directory or give --force"},
      {"demo --dictionary-owner TOOLONGNAME " + quote((d / "new/inst").string()),
       "FIELD.DDF: an owner name has 1 to 8 characters"},
      {"install --dictionary-owner '' " + quote((d / "new/inst").string()),
       "the dictionary owner name is empty"},
      // Not text of the installation file's encoding: the file written does not read back.
      {"install --dictionary-owner \"$(printf '\\377')\" " + quote((d / "new/inst").string()),
       "the orvane.toml written does not read back"},
      {"install --company \"$(printf 'SMITH\\tBUILDERS')\" " + N, "cannot hold control characters"},
      {"install --company SMITH --address \"$(printf '1 MILL\\nROAD')\" " + N, "cannot hold control characters"},
      {"install --address A --address B --address C " + N, "at most two --address lines", 2},
  };
  for (const Case& c : cases) {
    Output r = orvsetup(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    EXPECT_EQ(entries(d.path()), (std::set<std::string>{"afile", "full"})) << c.args;
    EXPECT_EQ(entries(d / "full"), std::set<std::string>{"notes.txt"}) << c.args;
    EXPECT_EQ(readText(d / "afile"), "bytes") << c.args;
  }
}

// The word struct is needed wherever the type is named, because the function stat hides it. If the
// call fails, the failure is recorded and a zeroed structure is returned.
struct stat statOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st;
}

// An existing empty directory is used in place: the same inode, its mode kept; a failed run
// leaves it empty.
TEST(Setup, ExistingEmptyDirectoryUsedInPlace) {
  TempDir d;
  const fs::path dir = d / "inst";
  fs::create_directories(dir);
  ::chmod(dir.c_str(), 02751);
  const struct stat before = statOf(dir);
  Output bad = orvsetup("install --dictionary-owner TOOLONGNAME " + quote(dir.string()));
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(entries(dir).empty()) << bad.out;
  Output ok = orvsetup("install " + quote(dir.string()));
  ASSERT_EQ(ok.status, 0) << ok.out;
  const struct stat after = statOf(dir);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(entries(dir), (std::set<std::string>{"drives", "layouts", "orvane.toml", "output", "rules"}));
}

// Modes for a group sharing the installation, less the umask: files 0660, directories 0770,
// orvane.toml its owner's alone; record files and lock files of the record manager as well.
TEST(Setup, ModesForAGroup) {
  TempDir d;
  const fs::path dir = d / "inst";
  // A umask of 027 takes the group's write bit and all rights of others: 0770 becomes 0750 and
  // 0660 becomes 0640. The record file made next runs under 007, which leaves 0770 and 0660 whole,
  // so the two steps can be told apart.
  Output r = run("umask 027 && " + quote(bin("orvsetup")) + " demo " + quote(dir.string()));
  ASSERT_EQ(r.status, 0) << r.out;
  Output more =
      run("cd " + quote(dir.string()) + " && umask 007 && ORV_CONFIG=orvane.toml " +
          quote(bin("recutil")) + " create 'D:\\ORVANE\\NEWFILE' --reclen 8 --key 0:2:int");
  ASSERT_EQ(more.status, 0) << more.out;
  // The record file made later brings its directory's database and the record manager's files.
  const fs::path later = dir / "drives/D/ORVANE";
  size_t files = 0, made = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    // Keeps the permission bits and the three special bits and drops the file type, so an
    // unexpected set-ID or sticky bit fails the comparison too.
    const mode_t mode = statOf(e.path()).st_mode & 07777;
    const fs::path parent = e.path().parent_path();
    // Picks what the second command made: the entries directly in this directory, except CO1,
    // which the demo brought, and the contents of .recman.
    const bool isLater =
        (parent == later && e.path().filename() != "CO1") || parent == later / ".recman";
    if (e.path().filename() == "orvane.toml")
      EXPECT_EQ(mode, 0600u);
    else if (isLater)
      EXPECT_EQ(mode, e.is_directory() ? 0770u : 0660u) << e.path();
    else if (e.is_directory())
      EXPECT_EQ(mode, 0750u) << e.path();
    else
      EXPECT_EQ(mode, 0640u) << e.path();
    files += e.is_regular_file();
    made += isLater && e.path().filename() == "records.db";
  }
  // Proves that the branch for the later files was reached; if the paths above stopped matching,
  // it would otherwise pass unseen.
  EXPECT_EQ(made, 1u);
  EXPECT_GT(files, 20u);
}

// A mount point (here a private tmpfs) is used in place as well, and a disk that fills up half
// way leaves it empty. Mounting needs root; elsewhere the test is skipped.
TEST(Setup, MountPointInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  TempDir d;
  const fs::path mnt = d / "mnt";
  fs::create_directories(mnt);
  auto mount = [&](const char* size) {
    return run("mount -t tmpfs -o size=" + std::string(size) + " tmpfs " + quote(mnt.string()))
               .status == 0;
  };
  auto umount = [&] { run("umount " + quote(mnt.string())); };
  if (!mount("4m")) GTEST_SKIP() << "no tmpfs here";
  Output ok = orvsetup("install " + quote(mnt.string()));
  // While the file system is mounted the checks are EXPECT and not ASSERT: a failed ASSERT returns
  // from the test at once and would skip the unmounting.
  EXPECT_EQ(ok.status, 0) << ok.out;
  EXPECT_TRUE(fs::exists(mnt / "orvane.toml"));
  EXPECT_EQ(statOf(mnt).st_ino, 1u) << "still the file system's root";
  // A tmpfs loses its contents when it is unmounted, so the small one mounted next starts empty.
  umount();
  ASSERT_TRUE(mount("300k"));
  Output full = orvsetup("demo " + quote(mnt.string()));
  EXPECT_EQ(full.status, 1) << full.out;
  EXPECT_TRUE(entries(mnt).empty()) << full.out;
  umount();
  EXPECT_EQ(entries(d.path()), std::set<std::string>{"mnt"});
}

// Installations whose record files are on a PostgreSQL server.
struct SetupOnServer : ::testing::Test {
  void SetUp() override { ORV_NEED_BACKEND(rectest::Backend::Postgres); }
  const std::string url = rectest::testServer();
  std::string server() const { return " --backend postgresql --url " + quote(url); }
  // The server's record files of dir and below.
  int64_t filesOf(const fs::path& dir) const {
    int64_t n = -1;
    EXPECT_EQ(countServerFiles(url, dir.string(), n).message(), "");
    return n;
  }
};

// Every record file on the server and none in the directories; recutil and the backups find
// them through orvane.toml.
TEST_F(SetupOnServer, PostgresDemoWorksAndComesBackFromABackup) {
  TempDir d;
  const fs::path dir = d / "demo";
  Output r = orvsetup("demo" + server() + " " + quote(dir.string()));
  ASSERT_EQ(r.status, 0) << r.out;
  Installation in = readInstall((dir / "orvane.toml").string());
  EXPECT_EQ(in.recordBackend, "postgresql");
  EXPECT_EQ(in.recordUrl, url);
  EXPECT_EQ(filesOf(dir), int64_t(layouts().size()));
  for (const auto& e : fs::recursive_directory_iterator(dir))
    EXPECT_NE(e.path().filename(), "records.db") << e.path();
  const size_t pending = dumpRecords(dir, "IVJC").size();
  EXPECT_EQ(pending, 25u);

  const std::string file = d / "nightly.bak";
  Output b = orvsetup("backup " + quote(dir.string()) + " " + quote(file));
  ASSERT_EQ(b.status, 0) << b.out;
  // Into another installation on the server, whose files it replaces.
  const fs::path other = d / "other";
  ASSERT_EQ(orvsetup("install" + server() + " " + quote(other.string())).status, 0);
  EXPECT_TRUE(dumpRecords(other, "IVJC").empty());
  Output back = orvsetup("restore " + quote(file) + " " + quote(other.string()));
  ASSERT_EQ(back.status, 0) << back.out;
  for (const auto& l : layouts()) {
    const std::string f = quote(dosPath(l.file));
    EXPECT_EQ(recutilJson(other, "stat " + f + " --owner ..QZ.Y.."),
              recutilJson(dir, "stat " + f + " --owner ..QZ.Y.."))
        << l.file;
  }
  EXPECT_EQ(dumpRecords(other, "IVJC"), dumpRecords(dir, "IVJC"));
  EXPECT_EQ(filesOf(other), filesOf(dir));
  // A backup of server files does not go into SQLite databases.
  ASSERT_EQ(orvsetup("install " + quote(d / "plain")).status, 0);
  Output wrong = orvsetup("restore " + quote(file) + " " + quote(d / "plain"));
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.out.find("holds record files of a PostgreSQL server"), std::string::npos)
      << wrong.out;
}

// A company moves from SQLite to the server and back: each move compares every record of the
// copy with the installation's and says so; the copy works where it is, and the installation
// moved from is not changed. A move into a directory that is not empty makes nothing.
TEST_F(SetupOnServer, PostgresMigrateMovesTheCompanyBothWaysWithEveryRecordEqual) {
  TempDir d;
  const fs::path demo = d / "demo", onServer = d / "onserver", back = d / "back";
  ASSERT_EQ(orvsetup("demo " + quote(demo.string())).status, 0);
  const auto pending = dumpRecords(demo, "IVJC");
  ASSERT_FALSE(pending.empty());
  Output there = orvsetup("migrate " + quote(demo.string()) + " " + quote(onServer.string()) +
                          server());
  ASSERT_EQ(there.status, 0) << there.out;
  EXPECT_NE(there.out.find(std::to_string(layouts().size()) + " record files, "),
            std::string::npos)
      << there.out;
  EXPECT_NE(there.out.find("every one equal"), std::string::npos) << there.out;
  EXPECT_EQ(readInstall((onServer / "orvane.toml").string()).recordBackend, "postgresql");
  EXPECT_EQ(filesOf(onServer), int64_t(layouts().size()));
  for (const auto& e : fs::recursive_directory_iterator(onServer))
    EXPECT_NE(e.path().filename(), "records.db") << e.path();
  EXPECT_EQ(dumpRecords(onServer, "IVJC"), pending);

  Output home = orvsetup("migrate " + quote(onServer.string()) + " " + quote(back.string()));
  ASSERT_EQ(home.status, 0) << home.out;
  EXPECT_EQ(readInstall((back / "orvane.toml").string()).recordBackend, "sqlite");
  EXPECT_EQ(dumpRecords(back, "IVJC"), pending);
  EXPECT_EQ(dumpRecords(demo, "IVJC"), pending);

  Output full = orvsetup("migrate " + quote(demo.string()) + " " + quote(back.string()));
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.out.find("is not empty"), std::string::npos) << full.out;
  EXPECT_EQ(dumpRecords(back, "IVJC"), pending);
}

// Refused or failed runs: one line, status 1, and nothing left on the server or on disk.
TEST_F(SetupOnServer, PostgresRefusalsAndFailuresLeaveNothing) {
  TempDir d;
  const fs::path gone = d / "gone";
  ASSERT_EQ(orvsetup("install" + server() + " " + quote(gone.string())).status, 0);
  fs::remove_all(gone);  // removed from disk; its files stay on the server
  const std::string N = quote((d / "new").string());
  const struct Case {
    std::string args, message;
  } cases[] = {
      {"install --backend postgresql --url 'host=/nonexistent dbname=x' " + N,
       "orvsetup: cannot use the record server: connection to server on socket"},
      {"install --backend postgresql --url 'host=/tmp password=secret' " + N,
       "the record server's url carries a password"},
      {"install --backend postgresql " + N, "--backend postgresql needs --url"},
      {"install --url " + quote(url) + " " + N, "--url is for --backend postgresql"},
      {"demo" + server() + " --dictionary-owner TOOLONGNAME " + N,
       "FIELD.DDF: an owner name has 1 to 8 characters"},
      {"install" + server() + " " + quote(gone.string()),
       "the record server already holds 28 record files of " + gone.string()},
  };
  for (const Case& c : cases) {
    Output r = orvsetup(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    EXPECT_EQ(r.out.find("\norvsetup:", r.out.find("orvsetup:")), std::string::npos)
        << "one error line\n"
        << r.out;
    EXPECT_EQ(entries(d.path()), std::set<std::string>{}) << c.args;
    EXPECT_EQ(filesOf(d / "new"), 0) << c.args;
  }
  // --force puts the files of the removed installation aside, as it does with files on disk.
  Output again = orvsetup("install --force" + server() + " " + quote(gone.string()));
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(filesOf(d.path()), 56);
  EXPECT_EQ(filesOf(gone / "drives"), 28);
  EXPECT_TRUE(dumpRecords(gone, "IVJC").empty());
}

// One demo for the tests below: the record manager keeps its station file beside the first file
// this process touches.
class Demo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static TempDir d;
    dir_ = makeDemo(d);
    loadInstall((dir_ / "orvane.toml").string());
  }
  static fs::path dir_;
};
fs::path Demo::dir_;

// Every file of an installation but its record databases, the record manager's station files
// and printed output, by path, with its bytes.
std::map<std::string, std::string> otherFiles(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::end(it); ++it) {
    const std::string rel = fs::relative(it->path(), dir).string();
    if (it->is_directory() && (it->path().filename() == ".recman" || rel == "output"))
      it.disable_recursion_pending();
    else if (it->is_regular_file() && !it->path().filename().string().starts_with("records.db"))
      out[rel] = readText(it->path());
  }
  return out;
}

// A backup holds the whole installation but the dictionary owner's name: restored into a new
// directory with that name given, it is the same installation, company and style sheets
// included; without the name nothing is made.
TEST_F(Demo, BackupAndRestoreBringEveryRecordFileBack) {
  TempDir d;
  const std::string file = d / "nightly.bak", into = d / "restored";
  Output b = orvsetup("backup " + quote(dir_.string()) + " " + quote(file));
  ASSERT_EQ(b.status, 0) << b.out;
  EXPECT_EQ(readText(file).find("..QZ.Y.."), std::string::npos) << "the owner name in the backup";
  Output none = orvsetup("restore " + quote(file) + " " + quote(into));
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.out.find("give the dictionary owner's name"), std::string::npos) << none.out;
  EXPECT_FALSE(fs::exists(into));
  Output r = orvsetup("restore " + quote(file) + " " + quote(into) + " --dictionary-owner ..QZ.Y..");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("company: VALLEY RIDGE CONSTRUCTION INC."), std::string::npos) << r.out;
  auto before = otherFiles(dir_), after = otherFiles(into);
  ASSERT_TRUE(before.count("orvane.toml") && after.count("orvane.toml"));
  EXPECT_EQ(readInstall(into + "/orvane.toml").dictionaryOwner, "..QZ.Y..");
  auto withoutOwner = [](const std::string& toml) {
    return std::regex_replace(toml, std::regex("dictionary_owner = [^\n]*\n"), "");
  };
  EXPECT_EQ(withoutOwner(after["orvane.toml"]), withoutOwner(before["orvane.toml"]));
  before.erase("orvane.toml"), after.erase("orvane.toml");
  EXPECT_GT(before.size(), 10u);
  EXPECT_TRUE(before == after) << "the installation's other files";
  for (const char* f : {"D/ORVANE/CO1/IVJC", "D/ORVANE/CO1/IVLOC", "C/ORVANE/ST1/UTPRNTR"}) {
    Json was = recutilJson(dir_, "stat " + quote((dir_ / "drives" / f).string()));
    Json now = recutilJson(dir_, "stat " + quote(into + "/drives/" + f));
    EXPECT_EQ(now, was) << f;
    EXPECT_GT(was["records"], 0) << f;
  }
  EXPECT_EQ(orvsetup("restore " + quote(dir_.string() + "/orvane.toml") + " " + quote(into)).status,
            1);
}

struct DictFile {
  // Stays 0 when the name isn't found, which lookUp() reports as a failure.
  int16_t id = 0;
  std::vector<std::string> fields;
  std::map<int, std::pair<std::string, int>> byId;  // field id -> name, size
  std::vector<std::string> types;                   // type code and size per field
};

// The lookups of the editor: FILE.DDF by name (key 1), FIELD.DDF by file id (key 1).
DictFile lookUp(BtSlotTable& bt, const std::string& name) {
  DictFile f;
  EXPECT_EQ(BTOPEN(bt, 1, 0, "FILE.DDF", ""), Status::Ok);
  BTSETKEY(bt, 1, 1);
  std::string key = name;
  key.resize(20, ' ');
  if (BTGETEQ(bt, 1, key, Lock::None) == Status::Ok) f.id = getI16(bt.BTDATA[1], 0);
  (void)BTCLOSE(bt, 1);
  EXPECT_NE(f.id, 0) << name;
  EXPECT_EQ(BTOPEN(bt, 1, 0, "FIELD.DDF", ""), Status::Ok);
  BTSETKEY(bt, 1, 1);
  for (Status st = BTGETEQ(bt, 1, mki(f.id), Lock::None);
       st == Status::Ok && getI16(bt.BTDATA[1], 2) == f.id; st = BTGETNEXT(bt, 1, Lock::None)) {
    const std::string& r = bt.BTDATA[1];
    f.fields.push_back(rtrim(getText(r, 4, 20)));
    f.byId[getI16(r, 0)] = {f.fields.back(), getI16(r, 27)};
    f.types.push_back(std::to_string(static_cast<unsigned char>(r[24])) + "/" +
                      std::to_string(getI16(r, 27)));
  }
  (void)BTCLOSE(bt, 1);
  return f;
}

// INDEX.DDF by file id (key 0): key number -> its segments' field ids in segment order.
std::map<int, std::vector<int>> indexes(BtSlotTable& bt, int16_t file) {
  std::map<int, std::vector<int>> out;
  EXPECT_EQ(BTOPEN(bt, 1, 0, "INDEX.DDF", ""), Status::Ok);
  for (Status st = BTGETEQ(bt, 1, mki(file), Lock::None);
       st == Status::Ok && getI16(bt.BTDATA[1], 0) == file; st = BTGETNEXT(bt, 1, Lock::None))
    out[getI16(bt.BTDATA[1], 4)].push_back(getI16(bt.BTDATA[1], 2));
  (void)BTCLOSE(bt, 1);
  return out;
}

TEST_F(Demo, DictionaryAnswersTheEditorsLookups) {
  BtSlotTable bt;
  DictFile hdr = lookUp(bt, "ARJCHDR -VANTORIX"), lin = lookUp(bt, "ARJCLIN -JC_INV_SCR3");
  auto has = [](const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };
  // Text, integer and double fields, and a free-form numeric one with "~" in its name.
  EXPECT_TRUE(has(hdr.types, "0/8") && has(hdr.types, "1/2") && has(hdr.types, "9/8"));
  EXPECT_TRUE(std::any_of(hdr.fields.begin(), hdr.fields.end(),
                          [](auto& n) { return n.find('~') != n.npos; }));
  for (const char* f : {"QUANTITY", "UNIT PRICE", "EXTENSION", "COST CODE"})
    EXPECT_TRUE(has(lin.fields, f)) << f;

  // The files to join: every file listed before the dictionary's own entries.
  ASSERT_EQ(BTOPEN(bt, 1, 0, "FILE.DDF", ""), Status::Ok);
  BTSETKEY(bt, 1, 1);
  std::vector<std::string> names;
  for (Status st = BTGETFIRST(bt, 1, Lock::None);
       st == Status::Ok && !bt.BTDATA[1].starts_with("X$"); st = BTGETNEXT(bt, 1, Lock::None))
    names.push_back(rtrim(getText(bt.BTDATA[1], 2, 20)));
  (void)BTCLOSE(bt, 1);
  ASSERT_GE(names.size(), 6u);

  // Indexes of one and of several segments; some as long as a header or line-item field (so a
  // join can use them); one whose key text is longer than 40 characters.
  std::set<int> fieldSizes;
  for (const DictFile* f : {&hdr, &lin})
    for (auto& [id, nf] : f->byId) fieldSizes.insert(nf.second);
  int single = 0, multi = 0, joinable = 0, longText = 0;
  for (const std::string& n : names) {
    if (n == "ARJCHDR -VANTORIX" || n == "ARJCLIN -JC_INV_SCR3") continue;
    DictFile f = lookUp(bt, n);
    for (auto& [keyno, segs] : indexes(bt, f.id)) {
      ++(segs.size() == 1 ? single : multi);
      int len = 0;
      std::string text;
      for (int fid : segs) {
        len += f.byId[fid].second;
        text += (text.empty() ? "[" : "+[") +
                f.byId[fid].first.substr(0, f.byId[fid].first.find(',')) + "]";
      }
      joinable += fieldSizes.count(len) ? 1 : 0;
      longText += text.size() > 40 ? 1 : 0;
    }
  }
  EXPECT_GE(names.size() - 2, 4u);
  EXPECT_GT(single, 0);
  EXPECT_GT(multi, 0);
  EXPECT_GE(joinable, 4);
  EXPECT_GE(longText, 1);
}

TEST_F(Demo, PostingFilesHoldTheCases) {
  std::vector<Json> txns = dumpRecords(dir_, "IVJC"), locs = dumpRecords(dir_, "IVLOC"),
                    layers = dumpRecords(dir_, "IVLAYER");
  EXPECT_GE(txns.size(), 20u);
  std::map<std::string, double> layerQty;
  for (const Json& l : layers)
    layerQty[l["item"].get<std::string>() + "|" + l["location"].get<std::string>()] +=
        l["quantity"].get<double>();
  std::set<std::string> located, months;
  for (const Json& l : locs)
    located.insert(l["item"].get<std::string>() + "|" + l["location"].get<std::string>());
  int withLayers = 0, missing = 0, beyondLayers = 0, returns = 0, blankDate = 0;
  for (const Json& t : txns) {
    const std::string key = t["item"].get<std::string>() + "|" + t["location"].get<std::string>();
    const double units = std::stod(t["units"].get<std::string>());
    withLayers += layerQty.count(key) ? 1 : 0;
    missing += located.count(key) ? 0 : 1;
    beyondLayers += layerQty.count(key) && units > layerQty[key] ? 1 : 0;
    returns += units < 0 ? 1 : 0;
    const std::string date = t["date"].get<std::string>();
    if (date.empty())
      ++blankDate;
    else
      months.insert(date.substr(0, 2));
  }
  EXPECT_GT(withLayers, 0);
  // Every transaction is one that the checks let in: its location is on file, its date a date.
  EXPECT_EQ(missing, 0);
  EXPECT_GT(beyondLayers, 0);
  EXPECT_GT(returns, 0);
  EXPECT_EQ(blankDate, 0);
  EXPECT_GE(months.size(), 6u);
  // Layers of several dates for one item.
  std::map<std::string, int> datesPerItem;
  for (const Json& l : layers) ++datesPerItem[l["item"].get<std::string>()];
  EXPECT_TRUE(
      std::any_of(datesPerItem.begin(), datesPerItem.end(), [](auto& p) { return p.second >= 3; }));

  std::vector<Json> r2 = dumpRecords(dir_, "JCONE");
  ASSERT_EQ(r2.size(), 1u);
  EXPECT_EQ(r2[0]["record"], "R2");
  const int widths[] = {5, 3, 3, 0, 0};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(r2[0]["width" + std::to_string(i)], widths[i - 1]) << i;
  bool jc = false;
  for (const Json& c : dumpRecords(dir_, "JCCTRL")) jc = jc || c["module"] == "JC";
  EXPECT_TRUE(jc);
}

TEST_F(Demo, PrintersAndStyleSheets) {
  std::vector<Json> printers = dumpRecords(dir_, "UTPRNTR"), codes = dumpRecords(dir_, "UTVXPRNT");
  EXPECT_EQ(printers.size(), 3u);
  EXPECT_TRUE(std::any_of(printers.begin(), printers.end(),
                          [](const Json& p) { return p["path1"] != ""; }));
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_NE(codes[0]["code1"], "");

  int sheets = 0, bodyText = 0, hidden = 0;
  for (const auto& e : fs::directory_iterator(dir_ / "drives/D/ORVANE/CO1")) {
    if (e.path().extension() != ".STY") continue;
    ++sheets;
    const std::string s = readText(e.path());
    for (size_t off = 438; off + 200 <= s.size() && s[off] != '\0'; off += 200) {
      std::string tag = s.substr(off, s.find('\0', off) - off);
      bodyText += tag == "Body Text";
      hidden += tag.starts_with("Z_");
    }
  }
  EXPECT_GE(sheets, 2);
  EXPECT_GE(bodyText, 2);
  EXPECT_GE(hidden, 2);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// The demo's posting files as the posting program reads them: a whole run over its own demo.
class DemoPosting : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static TempDir d;
    dir_ = makeDemo(d);
    loadInstall((dir_ / "orvane.toml").string());
  }
  static fs::path dir_;
};
fs::path DemoPosting::dir_;

TEST_F(DemoPosting, EveryTransactionPosts) {
  const size_t pending = dumpRecords(dir_, "IVJC").size();
  PostBlock blk = postBlockFromInstall();
  posttest::ScriptUi ui;
  const CfgLocation cfg = CFGAREA();
  std::string next =
      MATXFER(blk, ui, [cfg](long off) { return cfgPeek(cfg.segment, static_cast<int>(off)); });
  for (const std::string& s : ui.said) EXPECT_FALSE(s.starts_with("FATAL")) << s;
  EXPECT_EQ(next, "JCSHELL");
  EXPECT_EQ(ui.items, static_cast<int>(pending));
  EXPECT_TRUE(dumpRecords(dir_, "IVJC").empty());
  EXPECT_EQ(dumpRecords(dir_, "JCCURTRN").size(), pending);
  EXPECT_EQ(dumpRecords(dir_, "IVJCDIST").size(), 2 * pending);
  EXPECT_GT(dumpRecords(dir_, "IVHIST").size(), pending);  // layers give more than one each
  EXPECT_GT(dumpRecords(dir_, "IVUSAGE").size(), 1u);
}

}  // namespace
}  // namespace orv
