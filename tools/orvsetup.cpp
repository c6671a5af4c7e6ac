// orvsetup: creates an empty installation, or one with the demo company.
#include <CLI/CLI.hpp>
#include <iostream>

#include "runtime/progmain.h"
#include "tools/setupcopy.h"
#include "tools/setupinst.h"

using namespace orv;

int main(int argc, char** argv) {
  // Declares the subcommands with the variables they fill, parses, then calls the one routine that
  // belongs to the subcommand given. Options are bound by reference, so the variables must live
  // until the parse is over.
  Program prog("orvsetup", "Creates an installation: an empty one, or one with the demo company.",
               Program::tool);
  CLI::App& app = prog.cli();
  // Exactly one subcommand is accepted, which is why dir and file can be shared among them and why
  // the last branch below needs no test.
  app.require_subcommand(1);
  std::string dir;
  SetupOptions opt;
  // install and demo take the same options and differ only in their help text and in opt.demo, set
  // after the parse.
  for (const char* name : {"install", "demo"}) {
    auto* sub = app.add_subcommand(name, std::string(name) == "demo"
                                             ? "an installation with the demo company"
                                             : "an empty, working installation");
    sub->add_option("DIR", dir, "directory of the installation (new or empty)")->required();
    sub->add_option("--company", opt.company, "the company's name, on the recap and the invoices");
    // TakeAll keeps every --address given; the limit of two is tested after the parse.
    sub->add_option("--address", opt.address, "an address line under the name; up to twice")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    sub->add_flag("--force", opt.force,
                  "use a directory that is not empty (replaced entries are kept in a backup)");
    sub->add_option("--dictionary-owner", opt.dictionaryOwner,
                    "owner name of the dictionary files");
    sub->add_option("--backend", opt.backend, "where the record files are kept")
        ->check(CLI::IsMember({"sqlite", "postgresql"}));
    sub->add_option("--url", opt.url,
                    "the PostgreSQL server's libpq connection string (no password: ~/.pgpass "
                    "or PGPASSWORD)");
  }
  auto* upgrade = app.add_subcommand(
      "upgrade", "convert an installation's record files to one database per directory");
  upgrade->add_option("DIR", dir, "directory of the installation (its orvane.toml)")->required();
  std::string file;
  auto* backup = app.add_subcommand(
      "backup", "write a consistent copy of every record file of an installation, while it works");
  backup->add_option("INSTALL", dir, "directory of the installation (its orvane.toml)")->required();
  backup->add_option("FILE", file, "the backup file to write")->required();
  auto* restore = app.add_subcommand(
      "restore", "bring a backup back into its installation, or make a new installation of it");
  // FILE comes before DIR here, the reverse of backup; restoreInstallation takes them in this
  // order too.
  restore->add_option("FILE", file, "a backup file")->required();
  restore->add_option("DIR", dir, "the installation, or a new directory for a whole one")->required();
  std::string owner;
  restore->add_option("--dictionary-owner", owner,
                      "owner name of the dictionary files, for a new installation (a backup "
                      "does not hold it)");
  std::string to;
  auto* migrate = app.add_subcommand(
      "migrate", "copy an installation into a new directory with its record files in SQLite or "
                 "on a PostgreSQL server, and compare every record");
  migrate->add_option("FROM", dir, "directory of the installation (its orvane.toml)")->required();
  migrate->add_option("TO", to, "the new directory")->required();
  // migrate has its own backend and url, apart from those in opt, which only buildInstallation
  // receives. Without --backend the copy goes to SQLite.
  std::string backend = "sqlite", url;
  migrate->add_option("--backend", backend, "where the copy's record files are kept")
      ->check(CLI::IsMember({"sqlite", "postgresql"}));
  migrate->add_option("--url", url,
                      "the PostgreSQL server's libpq connection string (no password: ~/.pgpass "
                      "or PGPASSWORD)");
  // A value from parse is the exit status of a run that ends here, before any installation is
  // touched.
  if (std::optional<int> st = prog.parse(argc, argv)) return *st;
  // Only install and demo fill this list, so for the other subcommands it is empty and the test
  // passes.
  if (opt.address.size() > 2) {
    return usageError("at most two --address lines: the recap has room for two");
  }
  // Has to be set before buildInstallation reads opt; it is the only thing that tells demo from
  // install there.
  opt.demo = app.got_subcommand("demo");
  try {
    // Dereferencing gives the subcommand, which is true when it was on the command line. With one
    // subcommand required, the final else means install or demo.
    if (*upgrade)
      upgradeInstallation(dir, std::cout);
    else if (*backup)
      backupInstallation(dir, file, std::cout);
    else if (*restore)
      restoreInstallation(file, dir, owner, std::cout);
    else if (*migrate)
      migrateInstallation(dir, to, backend, url, std::cout);
    else
      buildInstallation(dir, opt, std::cout);
  } catch (const std::exception& e) {
    // A failure in any of the routines ends as one line on the error stream and exit status 1,
    // apart from what they write to standard output.
    std::cerr << "orvsetup: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
