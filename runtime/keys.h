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

constexpr char kEnter = 13, kEsc = 27, kTab = 9, kBackspace = 8, kCtrlEnter = 10;

// One key as read, kept in the form the terminal's decoder and the script notation give it, so
// recorded keys and scripts stay valid: a character, or chr(0) + a scan code. A key is asked
// what it is (scan(), ch()), never looked at byte by byte.
class Key {
 public:
  Key() = default;  // no key
  explicit Key(std::string bytes) : bytes_(std::move(bytes)) {}

  bool isExtended() const { return bytes_.size() == 2 && bytes_[0] == '\0'; }
  // A typed character; a lone chr(0) is none (no terminal sends it: it starts an extended key).
  bool isCharacter() const { return bytes_.size() == 1 && bytes_[0] != '\0'; }
  // The scan code of an extended key; -1 for any other key.
  int scan() const { return isExtended() ? static_cast<unsigned char>(bytes_[1]) : -1; }
  // The character of a character key; chr(0) for any other key.
  char ch() const { return isCharacter() ? bytes_[0] : '\0'; }
  bool empty() const { return bytes_.empty(); }
  const std::string& bytes() const { return bytes_; }
  bool operator==(const Key&) const = default;

 private:
  std::string bytes_;
};

// The key of one character.
inline Key charKey(char c) {
  return Key(std::string(1, c));
}
// The extended key of a scan code: chr(0) + chr(code).
Key xkey(int code);
// Alt with a letter or digit ('a'..'z', 'A'..'Z', '0'..'9'); no key otherwise.
Key altKey(char c);
// The upper-case letter or digit on the cap of an Alt key; nullopt for any other key.
std::optional<char> altCap(const Key& key);

// Key notation of headless scripts: "{Enter}", "{F1}", "{A-x}", "{key:0,59}", "{LB}", a plain
// character. parseKeyToken reads one token from the front of text and removes it; a "{dump}"
// token yields "dump" in *command. Returns nullopt (and consumes the token) for unknown names.
struct KeyToken {
  Key key;              // no key for a command
  std::string command;  // "dump" for {dump}
};
std::optional<KeyToken> parseKeyToken(std::string_view& text);

// Readable form of a key: "(0,59)" for extended keys, the character or "chr(n)" otherwise.
std::string describeKey(const Key& key);

}  // namespace orv
