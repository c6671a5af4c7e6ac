// The installation file orvane.toml: product root, company, station and work directories, the
// DOS drive map, drives per module, first-start settings and printers. Read once, before any
// display takes the terminal; a missing or invalid file ends the program with a message.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orv {

// Where a printer device or print queue sends its output: a file (appended to) or a command
// run without a shell, the output on its standard input.
struct PrinterTarget {
  std::string file;                  // host path
  std::vector<std::string> command;  // argv
};

struct Installation {
  std::string path;  // the installation file (absolute)
  std::string dir;   // its directory: relative host paths count from here
  std::string root;  // SYSROOT, e.g. "C:\ORVANE"
  std::string company, station, workdir;
  std::string dictionaryOwner = "..QZ.Y..";
  std::string recordBackend = "sqlite";           // [recman] backend: "sqlite" or "postgresql"
  std::string recordUrl;                          // [recman] url: its libpq connection string
  std::map<char, std::string> drives;             // 'C' -> host directory (absolute)
  std::map<std::string, std::string> modules;     // "AR" -> "D:" (codes upper case)
  std::vector<std::string> moduleOrder;           // modules of the configuration area's drive table
  std::vector<std::pair<int, int>> settings;      // settings entries of a first start
  std::map<std::string, PrinterTarget> printers;  // "LPT1:" (upper case, with colon)
  std::map<std::string, PrinterTarget> queues;    // print queue name (upper case)
};

struct InstallError {
  std::string message;  // names the file and what is wrong
};

// Reads and checks an installation file; throws InstallError.
Installation readInstall(const std::string& path);

// The installation file named by ORV_CONFIG, else orvane.toml in the current directory.
std::string installPath();

// The installation of this process, read on first use. On error the display is shut down,
// the message goes to standard error and the process ends with status 2.
const Installation& install();
// The directories that may hold record files: those of the drive map, and theirs three levels
// down (hidden ones left out).
std::vector<std::string> recordDirectories(const Installation& in);

// Reads path as the installation of this process (same error handling as install()).
void loadInstall(const std::string& path);

}  // namespace orv
