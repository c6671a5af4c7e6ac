// A blank screen, a headless display and the settings table put back after each test.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "runtime/cp437.h"
#include "runtime/display.h"
#include "runtime/headless.h"
#include "runtime/screen.h"
#include "runtime/settings.h"

namespace orv {

inline std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = settings();
    screen() = ScreenState{};
    keys("");
  }
  void TearDown() override { settings() = saved_; }
  static void keys(std::string script) {
    setDisplay(HeadlessDisplay::fromScript(std::move(script)));
  }
  static int beeps() { return headless()->beeps(); }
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
