// recutil: creates record files, shows their statistics, dumps and loads their records as JSON
// lines or CSV (typed by a layout file, or as hex images), and checks an installation's records
// against its rules and references.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "runtime/install.h"
#include "invoice/totals_check.h"
#include "records/checker.h"
#include "runtime/progmain.h"
#include "tools/recio.h"

using namespace orv;

namespace {

// The whole of an input, so that one that cannot be read changes nothing.
std::string readInput(const std::string& name) {
  std::ifstream file;
  if (name != "-") {
    file.open(name, std::ios::binary);
    if (!file) throw RecError("cannot read " + name + ": " + std::strerror(errno));
  }
  // For "-" the file stream stays unopened and is never read.
  std::istream& in = name == "-" ? std::cin : file;
  std::string text;
  char buf[65536];
  // Cleared so that the message below cannot show a stale error. The last, short block makes
  // read() fail yet still leaves a gcount, hence the second half of the loop's condition: 70000
  // bytes arrive as 65536, then 4464 on a failed read, then 0, which ends the loop.
  errno = 0;
  while (in.read(buf, sizeof buf) || in.gcount() > 0) text.append(buf, size_t(in.gcount()));
  // std::cin reports a read error only through its C stream.
  if (in.bad() || (name == "-" && std::ferror(stdin)))
    throw RecError("cannot read " + (name == "-" ? std::string("standard input") : name) +
                   (errno ? std::string(": ") + std::strerror(errno) : ""));
  return text;
}

// Takes the owner name from one line only; with "-" that line comes out of the same std::cin that
// readInput would read, which is why main refuses to use it for both.
std::string ownerFrom(const std::string& file) {
  if (file == "-") return readOwnerName(std::cin, "standard input");
  std::ifstream in(file);
  if (!in) throw RecError("cannot read " + file + ": " + std::strerror(errno));
  return readOwnerName(in, file);
}

}  // namespace

int main(int argc, char** argv) {
  Program prog("recutil",
               "Record files of the record manager: create, stat, dump, load, check.",
               Program::tool);
  CLI::App& app = prog.cli();
  app.require_subcommand(1);
  // The subcommands share these variables, each option writing into the same one wherever it is
  // declared. That works because exactly one subcommand is accepted per run.
  std::string path, owner, ownerFile, layoutPath, input;
  int reclen = 0, order = 0;
  bool replace = false, csv = false;
  std::vector<std::string> keyDefs;
  // Adds the two ways of giving an owner name to a subcommand; they exclude each other, so at most
  // one of owner and ownerFile is set by the parse.
  auto addOwner = [&](CLI::App* sub, const char* what) {
    auto* name = sub->add_option("--owner", owner, what);
    sub->add_option("--owner-file", ownerFile,
                    "read the owner name from the first line of a file, - for standard input")
        ->excludes(name);
  };

  auto* create = app.add_subcommand("create", "create a record file");
  create->add_option("PATH", path, "host path, or DOS path of the installation")->required();
  create->add_option("--reclen", reclen, "record length in bytes (1 to 65535)")->required();
  create->add_option("--key", keyDefs, "key: OFFSET:LENGTH:TYPE[+...][,dup][,mod][,desc]")
      ->required();
  addOwner(create, "owner name (1 to 8 characters) required to open the file");

  auto* stat = app.add_subcommand("stat", "record length, keys and record count as JSON");
  stat->add_option("PATH", path, "the record file")->required();
  addOwner(stat, "the file's owner name");

  auto* dump = app.add_subcommand("dump", "records as JSON lines, or CSV");
  dump->add_option("PATH", path, "the record file")->required();
  dump->add_option("--order", order, "key whose order the records follow");
  auto* dumpLayout = dump->add_option("--layout", layoutPath, "layout file naming the fields");
  // The column names come from the layout, so --csv without --layout is refused while parsing,
  // before any file is touched.
  dump->add_flag("--csv", csv, "CSV with a header row of the layout's field names")
      ->needs(dumpLayout);
  addOwner(dump, "the file's owner name");

  auto* load = app.add_subcommand(
      "load",
      "insert records from JSON lines or CSV, all or none, as they are: the raw tool for "
      "restores and moves, without the checks of matentry --import and filemaint --import");
  load->add_option("PATH", path, "the record file")->required();
  load->add_option("FILE", input, "JSON lines or CSV, - for standard input")->required();
  load->add_flag("--replace", replace, "empty the file first");
  auto* loadLayout = load->add_option("--layout", layoutPath, "layout file naming the fields");
  load->add_flag("--csv", csv, "CSV whose header row names fields of the layout")
      ->needs(loadLayout);
  addOwner(load, "the file's owner name");

  std::string checkDir;
  auto* check = app.add_subcommand(
      "check",
      "every record of every file of an installation against its rules and references: one "
      "line per problem (file, key, field), status 1 when there is any");
  check->add_option("DIR", checkDir, "the installation's directory (holding orvane.toml)")
      ->required();

  // A value here is the exit status of a run that ends at the command line; otherwise the
  // variables above are filled.
  if (std::optional<int> st = prog.parse(argc, argv)) return *st;
  // Handled before the common path below, because check takes a directory and leaves path empty,
  // which recPath refuses.
  if (*check) {
    try {
      loadInstall(checkDir + "/orvane.toml");
      // The checker is a temporary that is gone at the end of this statement; keeping it in a
      // named variable would hold its files open while the invoice files are opened.
      size_t n = Checker::ofInstallation(checkDir).checkAll(std::cout);
      // The checker's files are closed by now: the record manager has few position blocks.
      inv::InvoiceFiles invoices;
      n += inv::checkAllTotals(invoices, std::cout);
      // A write error throws here, so a list of problems cut short ends in status 1 with a message
      // and not with a count.
      flushOutput(std::cout);
      if (n) std::cerr << "recutil: " << n << (n == 1 ? " problem\n" : " problems\n");
      // Status 1 also stands for a check that could not be completed; the text on standard error
      // tells the two apart.
      return n ? 1 : 0;
    } catch (const std::exception& e) {
      std::cerr << "recutil: " << e.what() << '\n';
      return 1;
    }
  }
  try {
    // Comes first because the test of file[0] below needs a path that is not empty, and absolute
    // if it is a host path.
    const std::string file = recPath(path);
    // The installation file tells the record manager where the files are, as it tells the
    // programs; a DOS path needs it for the drive map, a host path works without one.
    const char* config = std::getenv("ORV_CONFIG");
    // "D:\DATA\X" always loads the installation; "/tmp/x" does so only when ORV_CONFIG is set and
    // not empty, or when a file exists at installPath().
    if (file[0] != '/' || (config && *config) || std::filesystem::exists(installPath())) install();
    if (!ownerFile.empty()) {
      // Standard input can be used up only once: the records would begin after the owner's line at
      // best. The other subcommands read no input, so "-" is free for the owner name there.
      if (ownerFile == "-" && *load && input == "-")
        throw RecError("the owner name and the records cannot both come from standard input");
      owner = ownerFrom(ownerFile);
    }
    std::optional<Layout> layout;
    // Read before the subcommand runs, so a layout that fails to load stops the run with the
    // record file unchanged, even under --replace.
    if (!layoutPath.empty()) layout = readLayout(layoutPath);
    const RecFormat format = csv ? RecFormat::Csv : RecFormat::JsonLines;
    if (*create) {
      RecDef def;
      def.reclen = reclen;
      // Keys keep the order of the --key options. One that parseKeyDef rejects by throwing ends
      // the run before createFile is called.
      for (const auto& k : keyDefs) def.keys.push_back(parseKeyDef(k));
      createFile(file, def, owner);
    } else if (*stat) {
      FileStat st = statFile(file, owner);
      Json j;
      j["reclen"] = st.reclen;
      j["records"] = st.records;
      j["keys"] = Json::array();
      for (const auto& k : st.keys) j["keys"].push_back(keyDefText(k));
      std::cout << j.dump() << std::endl;
    } else if (*dump) {
      dumpFile(file, owner, order, layout ? &*layout : nullptr, std::cout, format);
    } else {
      // Only load can reach this branch: check has returned above and the parser insists on a
      // subcommand.
      std::istringstream in(readInput(input));
      size_t n = loadFile(file, owner, in, replace, layout ? &*layout : nullptr, format);
      std::cerr << "recutil: " << n << " records loaded\n";
    }
    // Without this, a dump whose last buffered bytes could not be written would still end in
    // status 0.
    flushOutput(std::cout);
  } catch (const std::exception& e) {
    std::cerr << "recutil: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
