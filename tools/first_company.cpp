/*
 * Two screens of a text-mode program: one edits three company lines kept in the installation's
 * TOML file, the other hands a form document to the vxform program. The company screen collects
 * all edits in memory and touches the disk only after a confirmation. It then passes the file's
 * whole text through a line-by-line rewrite that leaves unrelated rows alone, swaps the result in
 * by rename and reloads the installation. The import screen runs vxform as a child process and
 * shows what it printed.
 */
#include "tools/first_company.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "entry/entry_field.h"
#include "postdata/postinst.h"
#include "runtime/install.h"
#include "runtime/screen.h"
#include "runtime/stdscreen.h"
#include "screen/dialog_box.h"
#include "screen/message_box.h"
#include "screen/prompt_lines.h"
#include "screen/shortlist.h"
#include "recscreen/help_topics.h"
#include "screen/topic_help.h"

namespace orv {
namespace {

constexpr int kLineLength = 40;

// A TOML basic string: quotes, backslashes and control characters escaped.
std::string basicString(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The key a line of TOML sets ("COLINE1   = ..." gives COLINE1); empty for other lines.
std::string keyOf(std::string_view line) {
  const size_t b = line.find_first_not_of(" \t");
  if (b == std::string_view::npos) return "";
  const size_t e = line.find_first_of(" \t=", b);
  if (e == std::string_view::npos || line.find('=', b) == std::string_view::npos) return "";
  return std::string(line.substr(b, e - b));
}

// The comment that ends a line of a simple key = "string" value, with its blanks before it.
std::string commentOf(std::string_view line) {
  bool quoted = false, escaped = false;
  // Without an equals sign, find gives npos and the + 1 wraps to 0, so the scan covers the whole
  // line. Quote tracking keeps a # inside the value, as in "Suite #4", from being taken for a
  // comment.
  for (size_t i = line.find('=') + 1; i < line.size(); ++i) {
    const char c = line[i];
    if (escaped) {
      escaped = false;
    } else if (quoted && c == '\\') {
      escaped = true;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == '#') {
      size_t start = i;
      while (start > 0 && (line[start - 1] == ' ' || line[start - 1] == '\t')) --start;
      return std::string(line.substr(start));
    }
  }
  return "";
}

bool isTableHeader(std::string_view line) {
  const size_t b = line.find_first_not_of(" \t");
  return b != std::string_view::npos && line[b] == '[';
}

// Array-of-tables headers ([[name]]) yield an empty name, so they end the current table without
// ever matching one.
std::string headerName(std::string_view line) {
  const size_t b = line.find('['), e = line.find(']');
  if (b == std::string_view::npos || e == std::string_view::npos || line.substr(b, 2) == "[[")
    return "";
  return std::string(line.substr(b + 1, e - b - 1));
}

}  // namespace

// Replaces COLINE1 to COLINE3 within [posting] and adds those that are absent, creating the table
// if needed. Every row is written back with a newline, so the last line gains one if it had none.
std::string withCompanyLines(std::string_view toml, const std::array<std::string, 3>& lines) {
  std::vector<std::string> rows;
  std::istringstream in{std::string(toml)};
  for (std::string l; std::getline(in, l);) rows.push_back(l);
  std::array<bool, 3> done{};
  int table = -1;
  bool inPosting = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (isTableHeader(rows[i])) {
      inPosting = headerName(rows[i]) == "posting";
      if (inPosting) table = static_cast<int>(i);
      continue;
    }
    if (!inPosting) continue;
    const std::string key = keyOf(rows[i]);
    for (int n = 0; n < 3; ++n)
      if (key == "COLINE" + std::to_string(n + 1)) {
        // Pads the key to ten columns: COLINE1 has 7 characters and gets 3 blanks. The right side
        // reads the old row before the assignment, which is how its trailing comment is kept.
        rows[i] = key + std::string(10 - key.size(), ' ') + "= " + basicString(lines[n]) +
                  commentOf(rows[i]);
        done[n] = true;
      }
  }
  if (table < 0) {
    rows.emplace_back("");
    rows.emplace_back("[posting]");
    table = static_cast<int>(rows.size()) - 1;
  }
  // Each insertion goes directly below the header, so counting down leaves the added keys in
  // ascending order. Placing them there also keeps them inside [posting] whatever tables follow.
  for (int n = 2; n >= 0; --n)
    if (!done[n])
      rows.insert(rows.begin() + table + 1,
                  "COLINE" + std::to_string(n + 1) + "   = " + basicString(lines[n]));
  std::string out;
  for (const std::string& r : rows) out += r + "\n";
  return out;
}

void COMPANYLINES() {
  const Installation& inst = install();
  const std::string path = inst.path;
  std::array<std::string, 3> lines;
  try {
    const PostBlock blk = postBlockFromInstall();
    lines = {blk.COLINE1, blk.COLINE2, blk.COLINE3};
  } catch (const InstallError& e) {
    ERRMSG(optionErrorText(e));
    return;
  }
  const HelpTopic help(rectopic::CompanyLines);
  const char* labels[] = {"Company name", "Address line 1", "Address line 2"};
  // n is the field being edited, 0 to 2. The screen is redrawn on each pass, so it shows the text
  // just entered.
  for (int n = 0;;) {
    TITLESCR("COMPANY NAME AND ADDRESS");
    COLORS(7, 0);
    DRAWWIN(8, 10, 3, 62, "The company's lines on reports and the recap");
    for (int k = 0; k < 3; ++k) {
      PRINTAT(9 + k, 12, labels[k]);
      PRINTAT(9 + k, 28, lines[k].substr(0, kLineLength));
    }
    PROMPT(8, 10, "Enter=Next  Up=Previous  F10=Save  Esc=Back");
    PROMPTLN(0, "<Enter>=Next  <\x18>=Previous  <F10>=Save  <F1>=Help  <Esc>=Back");
    std::string mode = "@";
    const EntryResult r = ENTRY(9 + n, 28, kLineLength, kLineLength, 0, lines[n],
                                rectopic::CompanyLines, mode, "");
    // Escape leaves before the text is stored or any file is opened.
    if (r.exitCode == FieldExit::Escaped) return;
    std::string v = r.text;
    while (!v.empty() && v.back() == ' ') v.pop_back();
    lines[n] = v;
    if (r.exitCode == FieldExit::Previous) {
      n = std::max(0, n - 1);
      continue;
    }
    // Enter on the third field counts as a request to save, just like the function key tested
    // below.
    const bool last = n == 2 && r.exitCode == FieldExit::Accepted;
    if (r.exitCode != functionKeyExit(68) && !last) {
      // Other function keys stay on the same field; remaining exits move down, stopping at the
      // last one.
      if (!isFunctionKeyExit(r.exitCode)) n = std::min(2, n + 1);
      continue;
    }
    if (BOUNCEL(18, 30, kMessageStyle, "", "Save changes,Cancel changes", rectopic::CompanyLines, "") != 1)
      return;
    std::ifstream f(path, std::ios::binary);
    std::ostringstream was;
    was << f.rdbuf();
    const std::string tmp = path + ".new";
    std::error_code ec;
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out << withCompanyLines(was.str(), lines);
      if (!out) ec = std::make_error_code(std::errc::io_error);
    }
    // The new file starts with default permissions, so it takes those of the file it replaces. Any
    // failure up to the rename leaves the original in place.
    if (!ec) std::filesystem::permissions(tmp, std::filesystem::status(path).permissions(), ec);
    if (!ec) std::filesystem::rename(tmp, path, ec);
    if (ec) {
      std::filesystem::remove(tmp, ec);
      ERRMSG("The installation file cannot be written:~" + path + "~");
      return;
    }
    loadInstall(path);
    return;
  }
}

void IMPORTFORM() {
  const HelpTopic help(rectopic::ImportForm);
  TITLESCR("IMPORT A FORM");
  PROMPTLN(0, "<Enter>=Import,   <F1>=Help,   <Esc>=Back");
  COLORS(7, 0);
  const std::string answer =
      SCREENMSG("IMPORT A FORM", "Form document (a path): ", 12, 4, 50, "");
  if (answer.empty() || answer == "\x1b" || answer == "\r") return;
  std::string path = answer;
  while (!path.empty() && path.back() == ' ') path.pop_back();
  std::error_code ec;
  // vxform is looked up in the directory of the running executable, not through PATH.
  const std::string vxform =
      (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "vxform").string();
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return;
  const pid_t pid = fork();
  if (pid == 0) {
    // Both standard error and standard output go into the one pipe, so diagnostics arrive along
    // with normal output.
    dup2(pipeFd[1], 2);
    dup2(pipeFd[1], 1);
    close(pipeFd[0]), close(pipeFd[1]);
    // The path is passed as one argument without a shell, so blanks in it need no quoting.
    execl(vxform.c_str(), "vxform", "import", path.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails; 127 tells the parent so. _exit skips the exit handlers and
    // stdio buffers inherited from the parent.
    _exit(127);
  }
  // The parent must drop its own write end, or the read loop would never see end of file.
  close(pipeFd[1]);
  std::string said;
  char buf[512];
  for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
  close(pipeFd[0]);
  int st = 0;
  // Waiting comes after the pipe is drained: a child blocked on a full pipe would never exit.
  if (pid > 0) waitpid(pid, &st, 0);
  std::string msg;
  std::istringstream lines(said);
  // Each line is cut to 70 characters and ended with ~. The size is tested before adding, so a
  // message of 599 can still grow to 670.
  for (std::string l; std::getline(lines, l) && msg.size() < 600;) msg += l.substr(0, 70) + "~";
  if (pid < 0 || (WIFEXITED(st) && WEXITSTATUS(st) == 127)) msg = "vxform cannot be started.~";
  ERRMSG(msg.empty() ? "vxform said nothing.~" : msg);
}

}  // namespace orv
