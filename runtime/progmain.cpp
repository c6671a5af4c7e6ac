#include "runtime/progmain.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <iostream>

#include "runtime/display.h"
#include "runtime/terminal.h"
#include "version.h"

namespace orv {
namespace {

ScreenHooks& hooks() {
  static ScreenHooks h;
  return h;
}

std::string& nameSlot() {
  static std::string name = "orvane";
  return name;
}

// The last resort for an exception thrown where nothing catches it (a destructor, a tool's
// main): one line instead of an abort, with the terminal given back.
[[noreturn]] void onTerminate() {
  std::string what = "unexpected error";
  if (std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      what = x.what();
    } catch (...) {
    }
  }
  leaveScreen();
  complain(what);
  std::_Exit(kExitFailure);
}

constexpr const char* kScreenFooter =
    "Environment:\n"
    "  ORV_CONFIG    the installation file (default: orvane.toml in the current directory)\n"
    "  ORV_TERM      \"headless\": keys from standard input in the key notation, screens\n"
    "                written to the file named by ORV_DUMP (see docs/formats.md)\n"
    "\n"
    "Exit status: 0 done, 1 failure, 2 wrong command line.";

constexpr const char* kToolFooter = "Exit status: 0 done, 1 failure, 2 wrong command line.";

}  // namespace

void setScreenHooks(ScreenHooks h) {
  hooks() = h;
}

void leaveScreen() {
  if (hooks().leave) hooks().leave();
}

const std::string& programName() {
  return nameSlot();
}

void complain(std::string_view text) {
  std::string line = programName() + ": " + std::string(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

Program::Program(std::string name, std::string summary, Kind kind)
    : name_(std::move(name)), kind_(kind), app_(std::make_unique<CLI::App>(summary, name_)) {
  nameSlot() = name_;
  std::set_terminate(onTerminate);
  app_->set_version_flag("--version", std::string(name_) + " " + kVersion,
                         "Print the version and exit");
  app_->set_help_flag("-h,--help", "Print this help and exit");
  app_->footer(kind_ == fullScreen ? kScreenFooter : kToolFooter);
}

Program::~Program() = default;

CLI::App& Program::cli() {
  return *app_;
}

std::optional<int> Program::parse(int argc, char** argv) {
  try {
    app_->parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app_->help();
    return kExitOk;
  } catch (const CLI::CallForAllHelp&) {
    std::cout << app_->help("", CLI::AppFormatMode::All);
    return kExitOk;
  } catch (const CLI::CallForVersion& v) {
    std::cout << v.what() << '\n';
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    complain(e.what());
    complain("try '" + name_ + " --help' for more information");
    return kExitUsage;
  }
  if (kind_ == fullScreen && hooks().check) {
    try {
      hooks().check();
    } catch (const TerminalUnusable& e) {
      complain(std::string("cannot use this terminal: ") + e.what());
      return kExitFailure;
    }
  }
  return std::nullopt;
}

int Program::run(int argc, char** argv, const std::function<int()>& body) {
  if (std::optional<int> st = parse(argc, argv)) return *st;
  try {
    return body();
  } catch (const LeaveRequested&) {
    leaveScreen();
    return kExitOk;
  } catch (const TerminalUnusable& e) {
    leaveScreen();
    complain(std::string("cannot use this terminal: ") + e.what());
  } catch (const std::exception& e) {
    leaveScreen();
    complain(e.what());
  }
  return kExitFailure;
}

}  // namespace orv
