// Keys as the programs see them: one character, or chr(0) + the scan code of an extended key.
// Named scan codes instead of numbers in the dialogs; the key notation of headless scripts.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace orv {

namespace scan {
constexpr int ShiftTab = 15;
constexpr int F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67,
              F10 = 68;
constexpr int Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
              PgDn = 81, Ins = 82, Del = 83;
constexpr int CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117, CtrlPgDn = 118, CtrlHome = 119,
              CtrlPgUp = 132;
}  // namespace scan

// chr(0) + chr(code): the key string of an extended key.
std::string xkey(int code);
// The key string of Alt with a letter or digit ('a'..'z', 'A'..'Z', '0'..'9'); empty otherwise.
std::string altKey(char c);

constexpr char kEnter = 13, kEsc = 27, kTab = 9, kBackspace = 8, kCtrlEnter = 10;

// Key notation of headless scripts: "{Enter}", "{F1}", "{A-x}", "{key:0,59}", "{LB}", a plain
// character. parseKeyToken reads one token from the front of text and removes it; a "{dump}"
// token yields "dump" in *command. Returns nullopt (and consumes the token) for unknown names.
struct KeyToken {
  std::string key;      // the key string, empty for a command
  std::string command;  // "dump" for {dump}
};
std::optional<KeyToken> parseKeyToken(std::string_view& text);

// Readable form of a key string: "(0,59)" for extended keys, the character or "chr(n)" otherwise.
std::string describeKey(std::string_view key);

}  // namespace orv
