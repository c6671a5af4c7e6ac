/*
 * Turns script notation into key strings and key strings into readable text. parseKeyToken eats
 * one token from the front of the caller's view, so a script is read by calling it until the view
 * is empty. It looks names up in a table built on first use and leaves Alt keys to altKey.
 */
#include "runtime/keys.h"

#include <cctype>
#include <map>

namespace orv {
namespace {

const std::map<std::string, std::string, std::less<>>& namedKeys() {
  static const std::map<std::string, std::string, std::less<>> names = [] {
    std::map<std::string, std::string, std::less<>> m{
        {"Enter", std::string(1, kEnter)},
        {"Esc", std::string(1, kEsc)},
        {"Tab", std::string(1, kTab)},
        {"BS", std::string(1, kBackspace)},
        {"C-Enter", std::string(1, kCtrlEnter)},
        {"LB", "{"},
        {"S-Tab", xkey(scan::ShiftTab)},
        {"Up", xkey(scan::Up)},
        {"Down", xkey(scan::Down)},
        {"Left", xkey(scan::Left)},
        {"Right", xkey(scan::Right)},
        {"Home", xkey(scan::Home)},
        {"End", xkey(scan::End)},
        {"PgUp", xkey(scan::PgUp)},
        {"PgDn", xkey(scan::PgDn)},
        {"Ins", xkey(scan::Ins)},
        {"Del", xkey(scan::Del)},
        {"C-Left", xkey(scan::CtrlLeft)},
        {"C-Right", xkey(scan::CtrlRight)},
        {"C-Home", xkey(scan::CtrlHome)},
        {"C-End", xkey(scan::CtrlEnd)},
        {"C-PgUp", xkey(scan::CtrlPgUp)},
        {"C-PgDn", xkey(scan::CtrlPgDn)},
    };
    // The function keys have consecutive scan codes: i = 3 gives 59 + 3 - 1 = 61, which is F3.
    for (int i = 1; i <= 10; ++i) m["F" + std::to_string(i)] = xkey(scan::F1 + i - 1);
    return m;
  }();
  return names;
}

}  // namespace

std::string xkey(int code) {
  // Made by length, because a literal starting with chr(0) would be taken as an empty C string.
  std::string k(2, '\0');
  k[1] = static_cast<char>(code);
  return k;
}

std::string altKey(char c) {
  static const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM", "1234567890"};
  // Codes run on along a keyboard row, so the row's first code plus the position is enough: 'd'
  // becomes 'D', at index 2 of the second row, 30 + 2 = 32. '0' stands after '9' and gives 120 + 9
  // = 129.
  static const int first[] = {16, 30, 44, 120};
  char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (int r = 0; r < 4; ++r) {
    for (int i = 0; rows[r][i]; ++i) {
      if (rows[r][i] == u) return xkey(first[r] + i);
    }
  }
  return {};
}

std::optional<KeyToken> parseKeyToken(std::string_view& text) {
  if (text.empty()) return std::nullopt;
  if (text[0] != '{') {
    KeyToken t{std::string(1, text[0]), {}};
    text.remove_prefix(1);
    return t;
  }
  size_t close = text.find('}');
  // With no closing brace the whole rest is dropped, so a caller looping over the text still comes
  // to an end.
  if (close == std::string_view::npos) {
    text = {};
    return std::nullopt;
  }
  std::string_view name = text.substr(1, close - 1);
  // Removed before the name is judged, so that an unknown name is consumed too.
  text.remove_prefix(close + 1);
  if (name == "dump") return KeyToken{{}, "dump"};
  if (auto it = namedKeys().find(name); it != namedKeys().end()) return KeyToken{it->second, {}};
  if (name.size() == 3 && name.substr(0, 2) == "A-") {
    std::string k = altKey(name[2]);
    if (!k.empty()) return KeyToken{k, {}};
    return std::nullopt;
  }
  if (name.substr(0, 4) == "key:") {
    std::string_view rest = name.substr(4);
    size_t comma = rest.find(',');
    try {
      if (comma == std::string_view::npos) {
        int c = std::stoi(std::string(rest));
        if (c < 0 || c > 255) return std::nullopt;
        return KeyToken{std::string(1, static_cast<char>(c)), {}};
      }
      int a = std::stoi(std::string(rest.substr(0, comma)));
      int b = std::stoi(std::string(rest.substr(comma + 1)));
      if (a < 0 || a > 255 || b < 0 || b > 255) return std::nullopt;
      std::string k(1, static_cast<char>(a));
      k += static_cast<char>(b);
      return KeyToken{k, {}};
    } catch (const std::exception&) {
      // std::stoi throws when there is no number or it does not fit an int.
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::string describeKey(std::string_view key) {
  if (key.size() == 2 && key[0] == '\0') {
    return "(0," + std::to_string(static_cast<unsigned char>(key[1])) + ")";
  }
  std::string out;
  for (char c : key) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 32 && u < 127) {
      out += c;
    } else {
      out += "chr(" + std::to_string(u) + ")";
    }
  }
  return out;
}

}  // namespace orv
