// The report viewer: shows a report file (a session recap, 132 columns) in the terminal, with
// scrolling by line and page and left and right. The file is read a screen at a time, so that
// a file of any size shows at once and takes the same little memory. A preview of printed pages
// shows a page at a time, PgDn and PgUp turning them, bold and underline as the terminal shows
// them. Started by the module shell with the file's path as its one argument; when it was
// started in the program chain it returns to the menu.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/pad.h"
#include "output/preview_file.h"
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
#include "tools/report_file.h"

namespace orv {
namespace {

constexpr int kPage = 24;               // rows 1-24 show the file, row 25 the status line
constexpr size_t kCountStep = 4 << 20;  // bytes counted between two looks for a key
constexpr long kWidthLines = 1000;      // lines of a preview page looked at for its width

// The file, or the lines that say why it cannot be shown.
class Viewer {
 public:
  Viewer(std::string name, ReportFile* file, std::vector<std::string> note)
      : name_(std::move(name)), file_(file), note_(std::move(note)) {}

  void run() try {
    for (;;) {
      draw();
      const Key k = nextKey();
      if (k.ch() == kEsc) return;
      if (!move(k)) BEEP();
    }
  } catch (const LeaveRequested&) {  // Esc at the notice of a too small terminal
  }

 private:
  // The next key; while none is pending the file is counted on, the status line following.
  Key nextKey() {
    for (;;) {
      if (!file_ || file_->counted()) return GETKEY();
      if (std::optional<Key> k = KEYPENDING()) {
        if (!isHelpKey(*k)) return *k;
        SHOWHELP();
        continue;
      }
      file_->count(kCountStep);
      status();
    }
  }

  bool paged() const { return file_ && file_->paged() && file_->pages() > 0; }
  // The lines shown: the file's, or the current page's (as far as counted).
  long count() const {
    if (!file_) return static_cast<long>(note_.size());
    if (!paged()) return file_->known();
    const long n = file_->pageLines(page_);
    return n >= 0 ? n : file_->known() - file_->pageFirst(page_);
  }
  // The line of the file that line `line` of what is shown is.
  long fileLine(long line) const { return paged() ? file_->pageFirst(page_) + line : line; }
  long lastTop() const { return std::max(0L, count() - kPage); }
  int lastLeft() const {
    int widest = 0;
    if (file_) widest = paged() ? pageWidest() : file_->widest();
    for (const std::string& l : note_) widest = std::max(widest, static_cast<int>(l.size()));
    return std::max(0, widest - kCols);
  }

  // PgDn and PgUp turn the page, Home and End go to the first and the last; the other keys
  // move inside the page.
  std::optional<bool> turn(const Key& k) {
    long page = page_;
    switch (k.scan()) {
      case scan::PgUp:
        --page;
        break;
      case scan::PgDn:
        ++page;
        file_->countPage(page);
        break;
      case scan::Home:
        page = 0;
        break;
      case scan::End:
        file_->countAll();
        page = file_->pages() - 1;
        break;
      default:
        return std::nullopt;
    }
    page = std::clamp(page, 0L, file_->pages() - 1);
    // Past the last page there is none; the other keys go to a page's top.
    if (page == page_ &&
        (k.scan() == scan::PgDn || (top_ == 0 && (k.scan() != scan::Home || left_ == 0))))
      return false;
    if (k.scan() == scan::Home) left_ = 0;
    page_ = page, top_ = 0;
    file_->countPage(page_);
    return true;
  }

  bool move(const Key& k) {
    if (paged())
      if (std::optional<bool> turned = turn(k)) return *turned;
    long top = top_;
    int left = left_;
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
        if (file_) file_->countAll();
        top = lastTop();
        break;
      default:
        return false;
    }
    // Lines below those counted yet are counted as far as the move reaches.
    if (file_ && top > top_) file_->lines(fileLine(top), kPage);
    top = std::clamp(top, 0L, lastTop());
    left = std::clamp(left, 0, lastLeft());
    if (top == top_ && left == left_) return false;
    top_ = top, left_ = left;
    return true;
  }

  void draw() {
    // A page's lines are counted to its end: the next page's form feed is not shown.
    if (file_ && file_->paged()) file_->countPage(page_);
    const long rows = paged() ? std::min<long>(kPage, count() - top_) : kPage;
    std::vector<std::string> shown =
        file_
            ? file_->lines(fileLine(top_), static_cast<int>(std::max(rows, 0L)))
            : std::vector<std::string>(note_.begin() + std::min<long>(top_, count()), note_.end());
    COLORS(7, 0);
    std::vector<print::PreviewLine> looks;
    if (paged()) {
      for (std::string& l : shown) {
        looks.push_back(print::decodePreviewLine(l));
        l = looks.back().text;
      }
    }
    for (int r = 1; r <= kPage; ++r) {
      const size_t i = static_cast<size_t>(r - 1);
      const std::string& l = i < shown.size() ? shown[i] : std::string();
      PRINTAT(r, 1, PADR(left_ < static_cast<int>(l.size()) ? l.substr(left_) : "", kCols));
      if (i >= looks.size()) continue;
      const std::vector<unsigned char>& a = looks[i].attribute;
      for (int c = 1; c <= kCols && left_ + c - 1 < static_cast<int>(a.size()); ++c)
        setModes(r, c, 1, modeOf(a[static_cast<size_t>(left_ + c - 1)]));
    }
    status();
    CUROFF();
  }

  // The widest line of the current page as it shows (of its first kWidthLines lines), found
  // once a page.
  int pageWidest() const {
    if (widestOf_ != page_) {
      widest_ = 0;
      for (const std::string& l :
           file_->lines(file_->pageFirst(page_), static_cast<int>(std::min(count(), kWidthLines))))
        widest_ = std::max(widest_, static_cast<int>(print::decodePreviewLine(l).text.size()));
      widestOf_ = page_;
    }
    return widest_;
  }

  // The screen's look of a print attribute: bold and underline; italic has none.
  static unsigned char modeOf(unsigned char attribute) {
    return attribute == 1 ? kBoldMode : attribute == 2 ? kUnderlineMode : 0;
  }

  // " NAME   Line 1-24 of 924   Col 1" and the keys, in 80 columns: the name gives way first.
  // While the file is still being counted its line count ends in "+".
  // A preview's says the page first: " INVOICES   Page 2 of 3   Line 1-24 of 66   Col 1".
  void status() {
    const long last = std::min(count(), top_ + kPage);
    const bool all = !file_ || file_->counted();
    const bool lines = paged() ? file_->pageLines(page_) >= 0 : all;
    std::string where = "Line " + std::to_string(count() ? top_ + 1 : 0) + "-" +
                        std::to_string(last) + " of " + std::to_string(count()) +
                        (lines ? "" : "+") + "   Col " + std::to_string(left_ + 1);
    if (paged())
      where = "Page " + std::to_string(page_ + 1) + " of " + std::to_string(file_->pages()) +
              (all ? "" : "+") + "   " + where;
    const std::string keys = "F1=Help Esc=Exit ";
    const int room = kCols - static_cast<int>(where.size() + keys.size()) - 5;
    std::string line = " " + name_.substr(0, static_cast<size_t>(std::max(room, 0)));
    line = PADR(line + "   " + where, kCols - static_cast<int>(keys.size())) + keys;
    COLORS(0, 7);
    PRINTAT(25, 1, PADR(line, kCols));
    COLORS(7, 0);
  }

  std::string name_;
  ReportFile* file_;
  std::vector<std::string> note_;
  long top_ = 0;
  int left_ = 0;
  long page_ = 0;               // of a preview, from 0
  mutable long widestOf_ = -1;  // the page whose widest line widest_ is
  mutable int widest_ = 0;
};

int show(const std::string& arg) {
  RTINIT();
  registerProgramHelp();
  HELPCTX(topic::Viewer);
  auto block = inheritedBlock("MATXFER");
  std::string path = arg;
  if (arg.size() >= 2 && arg[1] == ':') path = hostPath(arg).value_or("");
  ReportFile file;
  std::string why = "cannot be read";
  const bool ok = !path.empty() && file.open(path, why);
  std::vector<std::string> note;
  if (!ok) note = {"", "  Report file " + arg + " " + why + ".", "", "  <Esc>=Exit"};
  size_t cut = arg.find_last_of("\\/");
  Viewer(cut == std::string::npos ? arg : arg.substr(cut + 1), ok ? &file : nullptr,
         std::move(note))
      .run();
  if (block) return startNext("MENU", *block);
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
