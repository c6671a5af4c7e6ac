// The run-time settings table: small integers kept across program starts. 203 + n is colour
// scheme n (high four bits background, low four foreground); 13 and 14 editor options; 502 the
// message window's saved state.
#pragma once
#include <array>
#include <cstdint>

namespace orv {

constexpr int kSettings = 1024;
using SettingsTable = std::array<int16_t, kSettings>;

SettingsTable& settings();
// Index outside the table reads 0.
int SYSGET(int index);
// Index outside the table is ignored.
void SYSPUT(int index, int value);
// What entry index holds before any program sets it (the classic colour schemes); 0 outside.
int SYSFIRST(int index);

}  // namespace orv
