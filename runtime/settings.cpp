#include "runtime/settings.h"

namespace orv {
namespace {

// Classic schemes until a program sets its own: text, status line, menus, bars, dialogs.
SettingsTable initialTable() {
  SettingsTable t{};
  const int16_t schemes[21] = {0x07, 0x1F, 0x70, 0x1F, 0x30, 0x4F, 0x1F, 0x3F, 0x71, 0x1E, 0x2F,
                               0x0F, 0x17, 0x5F, 0x70, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F};
  for (int n = 0; n <= 20; ++n) t[203 + n] = schemes[n];
  return t;
}

const SettingsTable g_first = initialTable();
SettingsTable g_settings = g_first;

}  // namespace

SettingsTable& settings() {
  return g_settings;
}

int SYSGET(int index) {
  return index >= 0 && index < kSettings ? g_settings[index] : 0;
}

void SYSPUT(int index, int value) {
  if (index >= 0 && index < kSettings) g_settings[index] = value;
}

int SYSFIRST(int index) {
  return index >= 0 && index < kSettings ? g_first[index] : 0;
}

}  // namespace orv
