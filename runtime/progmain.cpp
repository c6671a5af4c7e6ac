#include "runtime/progmain.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <iostream>
#include <utility>

#include "base/cp437.h"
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
  // Local to the function, so the name is there even for a message written before any Program
  // exists.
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

// The length of the UTF-8 sequence of a printable character at the start of s; 0 when s does
// not start with one (a control character, C1 included, or a byte of no valid sequence).
size_t printableUtf8(std::string_view s) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  if (c >= 0x20 && c < 0x7F) return 1;
  size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (n == 0 || s.size() < n) return 0;
  for (size_t i = 1; i < n; ++i)
    if (b(i) < 0x80 || b(i) > 0xBF) return 0;
  if ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) > 0x9F) || (c == 0xF0 && b(1) < 0x90) ||
      (c == 0xF4 && b(1) > 0x8F) || (c == 0xC2 && b(1) < 0xA0))
    return 0;
  return n;
}

}  // namespace

std::string terminalText(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    size_t n = printableUtf8(text);
    if (n > 0) {
      out += text.substr(0, n);
    } else {
      n = 1;
      out += toUtf8(text.substr(0, 1));
    }
    text.remove_prefix(n);
  }
  return out;
}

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
  std::string line = programName() + ": " + terminalText(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

int usageError(std::string_view text) {
  complain(text);
  complain("try '" + programName() + " --help' for more information");
  return kExitUsage;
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
    return usageError(e.what());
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

int runProgram(int argc, char** argv, std::string name, std::string summary,
               const std::function<int()>& body) {
  return Program(std::move(name), std::move(summary)).run(argc, argv, body);
}

}  // namespace orv
