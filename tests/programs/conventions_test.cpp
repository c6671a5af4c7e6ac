// The command-line conventions every program and tool follows, the help topics of the menu,
// the posting and the viewer, and the headless look for a key on a script that stays open.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/runtime/menu_keys.h"
#include "tests/runtime/tmpdir.h"
#include "tests/runtime/toolrun.h"
#include "version.h"

namespace orv::testing {
namespace {

const char* const kPrograms[] = {"vxedit",   "vxovl1",   "vxovl2",   "vxovl3",  "matxfer",
                                 "orvmenu",  "orvshell", "rpshow",   "orvkeys", "recutil",
                                 "orvsetup", "vxform",   "vxprint",  "arentry", "filemaint",
                                 "matentry", "orvreport"};

// Without a controlling terminal, and with no ORV_TERM from the test's environment.
Output start(const std::string& args) {
  return run("env -u ORV_TERM setsid " + args + " < /dev/null");
}

// The build lists its programs beside bin/: a new one is checked here once it is in kPrograms.
TEST(Conventions, EveryProgramOfTheBuildIsChecked) {
  std::ifstream list(bin("../programs.txt"));
  ASSERT_TRUE(list) << bin("../programs.txt");
  std::string name;
  int listed = 0;
  while (std::getline(list, name)) {
    if (name.empty()) continue;
    ++listed;
    EXPECT_NE(std::find(std::begin(kPrograms), std::end(kPrograms), name), std::end(kPrograms))
        << name << " is not in kPrograms";
  }
  EXPECT_GT(listed, 0);
}

TEST(Conventions, VersionAndHelpComeBeforeAnythingElse) {
  for (const char* p : kPrograms) {
    SCOPED_TRACE(p);
    Output v = start(quote(bin(p)) + " --version");
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, std::string(p) + " " + kVersion + "\n");
    Output h = start(quote(bin(p)) + " --help");
    EXPECT_EQ(h.status, 0);
    EXPECT_NE(h.out.find("Usage: " + std::string(p)), std::string::npos) << h.out;
    // "1 failure", or what failure means to this program.
    const size_t exit = h.out.find("Exit status: 0 done, 1 ");
    EXPECT_NE(exit, std::string::npos) << h.out;
    EXPECT_NE(h.out.find(", 2 wrong command line.", exit), std::string::npos) << h.out;
  }
}

// Every option and argument of a help text has a description beside it.
TEST(Conventions, HelpDescribesEveryOption) {
  std::vector<std::string> helps;
  for (const char* p : kPrograms) helps.push_back(std::string(p) + " --help");
  for (const char* sub : {"create", "stat", "dump", "load"})
    helps.push_back(std::string("recutil ") + sub + " --help");
  for (const char* sub : {"install", "demo"})
    helps.push_back(std::string("orvsetup ") + sub + " --help");
  for (const std::string& h : helps) {
    Output r = start(bin("") + h);
    ASSERT_EQ(r.status, 0) << h << "\n" << r.out;
    std::istringstream in(r.out);
    std::string line;
    bool inList = false;
    int described = 0;
    std::string bare;  // an option whose description may stand on the next line
    auto settle = [&] {
      EXPECT_TRUE(bare.empty()) << h << ": no description for\n" << bare;
      bare.clear();
    };
    while (std::getline(in, line)) {
      if (line == "Options:" || line == "Positionals:" || line == "Subcommands:") {
        inList = true;
        continue;
      }
      if (line.empty() || line[0] != ' ') {
        settle();
        inList = false;
        continue;
      }
      if (!inList || line.size() < 3) continue;
      if (line[2] == ' ') {  // a description on a line of its own
        bare.clear();
        continue;
      }
      settle();
      // "  NAME TYPE ...      description": the description stands after a run of blanks.
      size_t gap = line.find("  ", 2);
      if (gap == std::string::npos || line.find_first_not_of(' ', gap) == std::string::npos)
        bare = line;
      ++described;
    }
    settle();
    EXPECT_GE(described, 2) << h << "\n" << r.out;
  }
}

TEST(Conventions, WrongCommandLinesAreRefusedWithStatus2) {
  struct Case {
    const char* args;
    const char* message;  // the first line on standard error
  };
  const Case cases[] = {
      {"vxedit --bogus", "vxedit: The following argument was not expected: --bogus"},
      {"vxovl1 form", "vxovl1: The following argument was not expected: form"},
      {"vxovl2 -x", "vxovl2: The following argument was not expected: -x"},
      {"vxovl3 --versoin", "vxovl3: The following argument was not expected: --versoin"},
      {"matxfer --bogus", "matxfer: The following argument was not expected: --bogus"},
      {"orvmenu -q", "orvmenu: The following argument was not expected: -q"},
      {"orvshell RPSHOW", "orvshell: The following argument was not expected: RPSHOW"},
      {"rpshow", "rpshow: FILE is required"},
      {"rpshow a b", "rpshow: The following argument was not expected: b"},
      {"orvkeys --bogus", "orvkeys: The following argument was not expected: --bogus"},
      {"recutil", "recutil: A subcommand is required"},
      {"recutil frob", "recutil: "},
      {"recutil create f --reclen", "recutil: "},
      {"orvsetup install", "orvsetup: DIR is required"},
      {"vxprint --bogus", "vxprint: The following argument was not expected: --bogus"},
      {"orvsetup demo d --bogus", "orvsetup: The following argument was not expected: --bogus"},
      {"vxform export", "vxform: NAME is required"},
      {"arentry --tax-rate 0.07", "arentry: --tax-rate requires --bill"},
      {"filemaint --import x --file NOPE", "filemaint: --file NOPE: file maintenance keeps"},
      {"matentry -v", "matentry: The following argument was not expected: -v"},
      {"orvreport extra", "orvreport: no report extra"},
      {"orvreport --text x", "orvreport: an output needs a report"},
      {"vxprint --date 13 --text x", "vxprint: --date must be MMDDYY"},
      {"orvsetup install d --address a --address b --address c",
       "orvsetup: at most two --address lines"},
  };
  for (const Case& c : cases) {
    Output r = start(bin("") + c.args);
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')).find(c.message), 0u) << c.args << "\n" << r.out;
    std::string name = std::string(c.args).substr(0, std::string(c.args).find(' '));
    EXPECT_NE(r.out.find(name + ": try '" + name + " --help' for more information\n"),
              std::string::npos)
        << c.args << "\n"
        << r.out;
  }
}

// One line and status 1, before the installation is read and with nothing sent to a terminal.
TEST(Conventions, NoTerminalIsOneLineAndStatus1) {
  const char* const screens[] = {"vxedit",  "vxovl1",  "vxovl2",   "vxovl3",
                                 "matxfer", "orvmenu", "orvshell", "orvkeys"};
  std::vector<std::string> lines;
  for (const char* p : screens) lines.push_back(std::string(p));
  lines.push_back("rpshow report.txt");
  for (const std::string& cmd : lines) {
    std::string name = cmd.substr(0, cmd.find(' '));
    for (const char* term : {"xterm-256color", ""}) {
      Output r = start("env TERM=" + std::string(term) + " ORV_CONFIG=/nonexistent/orvane.toml " +
                       bin("") + cmd);
      std::string why = *term ? "no terminal to draw on" : "TERM is not set";
      EXPECT_EQ(r.status, 1) << cmd;
      EXPECT_EQ(r.out, name + ": cannot use this terminal: " + why + "\n") << cmd;
    }
  }
}

// A headless run whose script's pipe stays open: the posting's looks for Esc find no key and it
// goes on to the viewer of its recap, whose blocking read then waits for the script's end.
TEST(Headless, LookForAKeyDoesNotWaitForAnOpenPipe) {
  TempDir t;
  const std::string demo = makeDemo(t);
  const std::string script =
      "cd " + quote(demo) +
      " && mkfifo keys && "
      "(ORV_TERM=headless ORV_CONFIG=orvane.toml " +
      quote(bin("orvmenu")) +
      " < keys & "
      "pid=$!; exec 3> keys; printf '" + menuKeys("Post inventory to job cost") + "{Down}{Enter}' >&3; "
      // Polls (up to a minute, which only a stalled run needs) until the viewer runs.
      "for i in $(seq 600); do [ \"$(cat /proc/$pid/comm)\" = rpshow ] && echo viewer && break; "
      "sleep 0.1; done; exec 3>&-; wait $pid; echo status=$?)";
  Output r = run(script);
  EXPECT_NE(r.out.find("viewer\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("status=3"), std::string::npos) << r.out;
}

// The topics found in the dumps of a headless run, in order.
void expectTopics(const std::string& dumpPath, const std::vector<std::string>& titles) {
  std::ifstream in(dumpPath);
  std::stringstream all;
  all << in.rdbuf();
  const std::string s = all.str();
  size_t at = 0;
  for (const std::string& title : titles) {
    size_t found = s.find("Help: " + title, at);
    EXPECT_NE(found, std::string::npos) << title << "\n" << s;
    if (found != std::string::npos) at = found;
  }
}

TEST(Help, F1ShowsATopicOfItsOwnInTheMenuThePostingThePrintingAndTheViewer) {
  TempDir t;
  const std::string demo = makeDemo(t);
  const std::string env = " | env ORV_TERM=headless ORV_CONFIG=orvane.toml ORV_DUMP=";
  // The menu; the output list; the printer list; the disk file name prompt.
  Output r = run("cd " + quote(demo) + " && printf '%s' '{F1}{dump}{Esc}" + menuKeys("Post inventory to job cost") + "{F1}{dump}{Esc}" +
                 "{Enter}{F1}{dump}{Esc}{Esc}{Down}{Down}{Enter}{F1}{dump}{Esc}'" + env +
                 quote(t.path() + "/menu") + " " + quote(bin("orvmenu")));
  EXPECT_EQ(r.status, 3) << r.out;
  expectTopics(t.path() + "/menu", {"The menu", "Output of the recap", "Printer for the recap",
                                    "Disk output file name"});
  // Printing invoices: the form, which invoices, where they go.
  r = run("cd " + quote(demo) + " && printf '%s' '{F1}{dump}{Esc}{Enter}{F1}{dump}{Esc}{Enter}" +
          "{F1}{dump}'" + env + quote(t.path() + "/print") + " " + quote(bin("vxprint")));
  EXPECT_EQ(r.status, 3) << r.out;
  expectTopics(t.path() + "/print", {"Print invoices: the form", "Print invoices: which invoices",
                                     "Print invoices: where they go"});
  // Esc during the run: the abort prompt.
  r = run("cd " + quote(demo) + " && printf '%s' '" + menuKeys("Post inventory to job cost") + "{Down}{Enter}{Esc}{F1}{dump}'" + env +
          quote(t.path() + "/abort") + " " + quote(bin("orvmenu")));
  EXPECT_EQ(r.status, 3) << r.out;
  expectTopics(t.path() + "/abort", {"Abort print"});
  r = run("cd " + quote(demo) + " && printf 'a report' > report.txt && printf '{F1}{dump}'" + env +
          quote(t.path() + "/viewer") + " " + quote(bin("rpshow")) + " report.txt");
  EXPECT_EQ(r.status, 3) << r.out;
  expectTopics(t.path() + "/viewer", {"The report viewer"});
}

}  // namespace
}  // namespace orv::testing
