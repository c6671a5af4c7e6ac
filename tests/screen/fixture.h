// A blank screen, a headless display and the settings table put back after each test.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "runtime/display.h"
#include "runtime/headless.h"
#include "runtime/help.h"
#include "runtime/screen.h"
#include "runtime/settings.h"

namespace orv {

// A display that plays a key script and keeps what the user saw at every key wait: the screen,
// the beeps so far, settings entry 502 and the help topic.
class Recorder : public Display {
 public:
  struct Wait {
    ScreenState screen;
    int beeps;
    int entry502;
    Topic helpTopic;
  };
  explicit Recorder(std::string script) : keys_(HeadlessDisplay::fromScript(std::move(script))) {}
  void flush(const ScreenState& s) override { shown_ = s; }
  std::optional<std::string> readKey(bool wait) override {
    waits.push_back({shown_, beeps, SYSGET(502), helpState().topic});
    return keys_->readKey(wait);
  }
  void beep() override { ++beeps; }

  std::vector<Wait> waits;
  int beeps = 0;

 private:
  std::unique_ptr<HeadlessDisplay> keys_;
  ScreenState shown_;
};

inline std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = settings();
    helpState() = HelpState{};
    screen() = ScreenState{};
    keys("");
  }
  void TearDown() override { settings() = saved_; }

 public:
  static void keys(std::string script) {
    setDisplay(HeadlessDisplay::fromScript(std::move(script)));
  }
  static int beeps() { return headless()->beeps(); }
  // Plays script on a recording display; the recorder lives until the next display is set.
  static Recorder& record(std::string script) {
    auto r = std::make_unique<Recorder>(std::move(script));
    Recorder& ref = *r;
    setDisplay(std::move(r));
    return ref;
  }
  // n cells from (row, col) of a recorded screen as UTF-8.
  static std::string text(const ScreenState& s, int row, int col, int n) {
    std::string bytes;
    for (int c = col; c < col + n; ++c)
      bytes += static_cast<char>(s.cells[(row - 1) * kCols + c - 1].ch);
    return toUtf8(bytes);
  }
  // True when some row of a recorded screen holds utf8.
  static bool shows(const ScreenState& s, const std::string& utf8) {
    for (int r = 1; r <= kRows; ++r)
      if (text(s, r, 1, kCols).find(utf8) != std::string::npos) return true;
    return false;
  }
  // True when the screen at some key wait showed utf8.
  static bool showed(const Recorder& rec, const std::string& utf8) {
    for (const auto& w : rec.waits)
      if (shows(w.screen, utf8)) return true;
    return false;
  }
  static Cell cell(const ScreenState& s, int row, int col) {
    return s.cells[(row - 1) * kCols + col - 1];
  }
  // n cells from (row, col) as UTF-8.
  static std::string text(int row, int col, int n) {
    return toUtf8(rowText(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(n)));
  }
  // The attribute a named pair or COLORS call makes current.
  template <class F>
  static unsigned char attrOf(F select) {
    const unsigned char keep = screen().attr;
    select();
    const unsigned char a = screen().attr;
    screen().attr = keep;
    return a;
  }
  static unsigned char attrOf(int fg, int bg) {
    return attrOf([&] { COLORS(fg, bg); });
  }

 private:
  SettingsTable saved_{};
};

}  // namespace orv
