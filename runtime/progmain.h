// What every program's main goes through: the command line by the common conventions
// (--help, --version, a wrong command line refused with status 2), the terminal checked before
// anything is drawn, and any error that reaches main said in one line with the program's name.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace orv {

// The exit statuses of every program and tool.
inline constexpr int kExitOk = 0, kExitFailure = 1, kExitUsage = 2;

class Program {
 public:
  enum Kind { fullScreen, tool };
  // name: the program's name, which begins each of its messages; summary: one line for --help.
  Program(std::string name, std::string summary, Kind kind = fullScreen);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The command line, with --help and --version; a program adds its own options.
  CLI::App& cli();
  // Reads the command line: nullopt to go on, or the status to end with (--help, --version, a
  // wrong command line). A full-screen program's terminal is checked here.
  std::optional<int> parse(int argc, char** argv);
  // parse, then body; an error that escapes body is said in one line and gives status 1.
  int run(int argc, char** argv, const std::function<int()>& body);

 private:
  std::string name_;
  Kind kind_;
  std::unique_ptr<CLI::App> app_;
};

// The main of a full-screen program without options of its own: Program(name, summary) run
// with body.
int runProgram(int argc, char** argv, std::string name, std::string summary,
               const std::function<int()>& body);

// A full-screen program's terminal, reached through hooks so that a tool links no terminal
// code: check checks the terminal before anything is drawn (unless headless), leave gives it
// back before a last message. The display module sets them.
struct ScreenHooks {
  void (*check)() = nullptr;
  void (*leave)() = nullptr;
};
void setScreenHooks(ScreenHooks hooks);
// Gives the terminal back, if this program has one.
void leaveScreen();

// The running program's name ("orvane" before a Program is made).
const std::string& programName();
// text as a terminal may be sent it: printable UTF-8 passes; a control byte, and any byte of no
// valid sequence (a stored CP437 text), becomes the UTF-8 of its CP437 glyph.
std::string terminalText(std::string_view text);
// Writes "NAME: text" and a line break on standard error, through terminalText: a message that
// quotes stored or damaged bytes never sends the terminal a control byte.
void complain(std::string_view text);
// Complains of a wrong command line and says where the help is; returns kExitUsage.
int usageError(std::string_view text);

}  // namespace orv
