// recutil: creates record files, shows their statistics, dumps and loads their records as JSON
// lines (typed by a layout file, or as hex images).
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <optional>

#include "runtime/install.h"
#include "tools/recio.h"

using namespace orv;

int main(int argc, char** argv) {
  CLI::App app{"recutil: record files of the record manager"};
  app.require_subcommand(1);
  std::string path, owner, layoutPath, input;
  int reclen = 0, order = 0;
  bool replace = false;
  std::vector<std::string> keyDefs;

  auto* create = app.add_subcommand("create", "create a record file");
  create->add_option("PATH", path, "host path, or DOS path of the installation")->required();
  create->add_option("--reclen", reclen, "record length in bytes")->required();
  create->add_option("--key", keyDefs, "key: OFFSET:LENGTH:TYPE[+...][,dup][,mod][,desc]")
      ->required();
  create->add_option("--owner", owner, "owner name required to open the file");

  auto* stat = app.add_subcommand("stat", "record length, keys and record count as JSON");
  stat->add_option("PATH", path)->required();
  stat->add_option("--owner", owner);

  auto* dump = app.add_subcommand("dump", "records as JSON lines");
  dump->add_option("PATH", path)->required();
  dump->add_option("--order", order, "key whose order the records follow");
  dump->add_option("--layout", layoutPath, "layout file naming the fields");
  dump->add_option("--owner", owner);

  auto* load = app.add_subcommand("load", "insert records from JSON lines, all or none");
  load->add_option("PATH", path)->required();
  load->add_option("FILE", input, "JSON lines, - for standard input")->required();
  load->add_flag("--replace", replace, "empty the file first");
  load->add_option("--layout", layoutPath);
  load->add_option("--owner", owner);

  CLI11_PARSE(app, argc, argv);
  try {
    const std::string file = recPath(path);
    // A DOS path names a file through the installation's drive map.
    if (file[0] != '/') install();
    std::optional<Layout> layout;
    if (!layoutPath.empty()) layout = readLayout(layoutPath);
    if (*create) {
      RecDef def;
      def.reclen = reclen;
      for (const auto& k : keyDefs) def.keys.push_back(parseKeyDef(k));
      createFile(file, def, owner);
    } else if (*stat) {
      FileStat st = statFile(file, owner);
      Json j;
      j["reclen"] = st.reclen;
      j["records"] = st.records;
      j["keys"] = Json::array();
      for (const auto& k : st.keys) j["keys"].push_back(keyDefText(k));
      std::cout << j.dump() << '\n';
    } else if (*dump) {
      dumpFile(file, owner, order, layout ? &*layout : nullptr, std::cout);
    } else {
      std::ifstream in;
      if (input != "-") {
        in.open(input);
        if (!in) throw RecError("cannot read " + input);
      }
      size_t n =
          loadFile(file, owner, input == "-" ? std::cin : in, replace, layout ? &*layout : nullptr);
      std::cerr << n << " records loaded\n";
    }
  } catch (const RecError& e) {
    std::cerr << "recutil: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
