// vxform: the forms of an installation as text documents: list them, export one, import one
// after checking the whole document.
#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>

#include "base/cp437.h"
#include "base/durable_file.h"
#include "base/whole_file.h"
#include "runtime/progmain.h"
#include "tools/formdoc.h"
#include "tools/formstore.h"

using namespace orv;

namespace {

std::string readAll(const std::string& path) {
  if (std::optional<std::string> text = readWholeFile(path)) return *text;
  throw FormStoreError("cannot read " + path);
}

// What went to standard output reached it (not a full disk, not /dev/full).
void checkOutput() {
  std::cout.flush();
  if (!std::cout) throw FormStoreError("cannot write standard output");
}

int list() {
  FormStore store;
  // Names are CP437 bytes: as UTF-8, like the documents, so that no control byte goes out.
  for (const FormTitle& t : FORMTITLES(store))
    std::cout << t.number << '\t' << toUtf8(t.name) << '\n';
  checkOutput();
  return 0;
}

int exportForm(const std::string& name, const std::string& out) {
  FormStore store;
  const FormTitle t = FORMFIND(store, name);
  if (t.number == 0) {
    complain("no form named \"" + name + "\"");
    return kExitFailure;
  }
  const std::vector<FormPage> pages = FORMPAGES(store, t.number);
  const std::string doc = FORMTEXT(t.name, pages);
  if (out.empty() || out == "-") {
    std::cout << doc;
    checkOutput();
  } else if (std::string why = replaceFile(out, doc); !why.empty()) {
    // The file named keeps what it held.
    throw FormStoreError("cannot write " + out + ": " + why);
  }
  // The document still serves to repair the form, but does not hold all of it.
  int status = kExitOk;
  for (const FormPage& p : pages)
    if (p.damaged) {
      complain("form \"" + t.name + "\", page " + std::to_string(p.page) +
               " could not be read whole; the document holds what could be read");
      status = kExitFailure;
    }
  return status;
}

int importForm(const std::string& file, const std::string& as, bool replace) {
  const std::string text =
      file == "-" ? std::string(std::istreambuf_iterator<char>(std::cin), {}) : readAll(file);
  FormStore store;
  FormDoc doc = FORMREADDOC(text, DICTLOAD(store));
  if (!as.empty()) doc.name = as;
  if (!doc.problems.empty()) {
    for (const DocProblem& p : doc.problems)
      complain(file + ":" + std::to_string(p.line) + ": " + p.text);
    complain(std::to_string(doc.problems.size()) +
             (doc.problems.size() == 1 ? " problem" : " problems") + ", nothing imported");
    return kExitFailure;
  }
  const int number = FORMSTORE(store, doc.name, doc.pages, replace);
  complain("imported \"" + doc.name + "\" as form " + std::to_string(number));
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  Program prog("vxform", "The forms of an installation (ORV_CONFIG) as text documents.",
               Program::tool);
  CLI::App& app = prog.cli();
  // With one subcommand required, the callback below needs to test only list and export; what
  // remains is import.
  app.require_subcommand(1);
  std::string name, out, file, as;
  bool replace = false;
  auto* listCmd = app.add_subcommand("list", "the stored forms, number and name, one a line");
  auto* exportCmd = app.add_subcommand("export", "a form with both its pages as a document");
  exportCmd->add_option("NAME", name, "name of the form")->required();
  exportCmd->add_option("-o,--output", out, "file to write (standard output without it)");
  auto* importCmd = app.add_subcommand("import", "check a document and store its form");
  importCmd->add_option("FILE", file, "the document, - for standard input")->required();
  importCmd->add_option("--as", as, "store the form under this name");
  importCmd->add_flag("--replace", replace, "replace a form of the same name");
  // The callback captures by reference, because the variables get their values only when prog.run
  // parses the arguments.
  return prog.run(argc, argv, [&] {
    if (*listCmd) return list();
    if (*exportCmd) return exportForm(name, out);
    return importForm(file, as, replace);
  });
}
