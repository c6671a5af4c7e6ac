// The report viewer: shows a report file (a session recap, 132 columns) in the terminal, with
// scrolling by line and page and left and right. Started by the module shell with the file's
// path as its one argument; when it was started in the program chain it returns to the menu.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/pad.h"
#include "runtime/display.h"
#include "runtime/dospath.h"
#include "runtime/help.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/progmain.h"
#include "runtime/progstart.h"
#include "runtime/screen.h"
#include "runtime/system.h"
#include "screen/message_box.h"
#include "screen/topic_help.h"

namespace orv {
namespace {

constexpr int kPage = 24;  // rows 1-24 show the file, row 25 the status line

std::vector<std::string> readLines(const std::string& path, bool& ok) {
  std::ifstream f(path, std::ios::binary);
  ok = static_cast<bool>(f);
  std::vector<std::string> lines;
  std::string l;
  while (std::getline(f, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

class Viewer {
 public:
  Viewer(std::string name, std::vector<std::string> lines)
      : name_(std::move(name)), lines_(std::move(lines)) {
    for (auto& l : lines_) width_ = std::max(width_, static_cast<int>(l.size()));
  }

  void run() try {
    for (;;) {
      draw();
      const Key k = GETKEY();
      if (k.ch() == kEsc) return;
      if (!move(k)) BEEP();
    }
  } catch (const LeaveRequested&) {  // Esc at the notice of a too small terminal
  }

 private:
  int count() const { return static_cast<int>(lines_.size()); }
  int lastTop() const { return std::max(0, count() - kPage); }
  int lastLeft() const { return std::max(0, width_ - kCols); }

  bool move(const Key& k) {
    int top = top_, left = left_;
    switch (k.scan()) {
      case scan::Up:
        --top;
        break;
      case scan::Down:
        ++top;
        break;
      case scan::PgUp:
        top -= kPage;
        break;
      case scan::PgDn:
        top += kPage;
        break;
      case scan::Left:
        --left;
        break;
      case scan::Right:
        ++left;
        break;
      case scan::Home:
        top = 0, left = 0;
        break;
      case scan::End:
        top = lastTop();
        break;
      default:
        return false;
    }
    top = std::clamp(top, 0, lastTop());
    left = std::clamp(left, 0, lastLeft());
    if (top == top_ && left == left_) return false;
    top_ = top, left_ = left;
    return true;
  }

  void draw() {
    COLORS(7, 0);
    for (int r = 1; r <= kPage; ++r) {
      int i = top_ + r - 1;
      std::string l =
          i < count() && left_ < static_cast<int>(lines_[i].size()) ? lines_[i].substr(left_) : "";
      PRINTAT(r, 1, PADR(l, kCols));
    }
    std::ostringstream s;
    int last = std::min(count(), top_ + kPage);
    s << ' ' << name_ << "   Line " << (count() ? top_ + 1 : 0) << '-' << last << " of " << count()
      << "   Col " << left_ + 1;
    std::string help = "Arrows PgUp PgDn Home End F1=Help Esc=Exit ";
    std::string line = PADR(s.str(), kCols - static_cast<int>(help.size())) + help;
    COLORS(0, 7);
    PRINTAT(25, 1, PADR(line, kCols));
    COLORS(7, 0);
    CUROFF();
  }

  std::string name_;
  std::vector<std::string> lines_;
  int width_ = 0, top_ = 0, left_ = 0;
};

int show(const std::string& arg) {
  RTINIT();
  registerProgramHelp();
  HELPCTX(topic::Viewer);
  auto block = inheritedBlock("MATXFER");
  std::string path = arg;
  if (arg.size() >= 2 && arg[1] == ':') path = hostPath(arg).value_or("");
  bool ok = false;
  std::vector<std::string> lines = path.empty() ? std::vector<std::string>{} : readLines(path, ok);
  if (!ok) lines = {"", "  Report file " + arg + " cannot be read.", "", "  <Esc>=Exit"};
  size_t cut = arg.find_last_of("\\/");
  Viewer(cut == std::string::npos ? arg : arg.substr(cut + 1), std::move(lines)).run();
  if (block) {
    ERRMSG(STARTPROG("MENU", *block) + "~");
    RTDONE();
    return 1;
  }
  RTDONE();
  return 0;
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  orv::Program prog("rpshow",
                    "The report viewer: shows a report file, such as the posting's recap, "
                    "with scrolling both ways (Esc leaves); started by orvshell.");
  std::string file;
  prog.cli()
      .add_option("FILE", file, "the report file: a host path, or a DOS path of the installation")
      ->required();
  return prog.run(argc, argv, [&] { return orv::show(file); });
}
