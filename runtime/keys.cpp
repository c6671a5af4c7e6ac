#include "runtime/keys.h"

#include <cctype>
#include <map>

namespace orv {
namespace {

// The Alt key caps in scan-code order, by keyboard row.
struct AltRow {
  int first;
  std::string_view caps;
};
constexpr AltRow kAltRows[] = {
    {16, "QWERTYUIOP"}, {30, "ASDFGHJKL"}, {44, "ZXCVBNM"}, {120, "1234567890"}};

const std::map<std::string, Key, std::less<>>& namedKeys() {
  static const std::map<std::string, Key, std::less<>> names = [] {
    std::map<std::string, Key, std::less<>> m{
        {"Enter", charKey(kEnter)},
        {"Esc", charKey(kEsc)},
        {"Tab", charKey(kTab)},
        {"BS", charKey(kBackspace)},
        {"C-Enter", charKey(kCtrlEnter)},
        {"LB", charKey('{')},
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
    for (int i = 1; i <= 10; ++i) m["F" + std::to_string(i)] = xkey(scan::F1 + i - 1);
    return m;
  }();
  return names;
}

}  // namespace

Key xkey(int code) {
  std::string k(2, '\0');
  k[1] = static_cast<char>(code);
  return Key(std::move(k));
}

Key altKey(char c) {
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const AltRow& r : kAltRows) {
    if (size_t i = r.caps.find(u); i != std::string_view::npos)
      return xkey(r.first + static_cast<int>(i));
  }
  return {};
}

std::optional<char> altCap(const Key& key) {
  const int s = key.scan();
  for (const AltRow& r : kAltRows) {
    if (s >= r.first && s < r.first + static_cast<int>(r.caps.size()))
      return r.caps[static_cast<size_t>(s - r.first)];
  }
  return std::nullopt;
}

std::optional<KeyToken> parseKeyToken(std::string_view& text) {
  if (text.empty()) return std::nullopt;
  if (text[0] != '{') {
    KeyToken t{charKey(text[0]), {}};
    text.remove_prefix(1);
    return t;
  }
  size_t close = text.find('}');
  if (close == std::string_view::npos) {
    text = {};
    return std::nullopt;
  }
  std::string_view name = text.substr(1, close - 1);
  text.remove_prefix(close + 1);
  if (name == "dump") return KeyToken{{}, "dump"};
  if (auto it = namedKeys().find(name); it != namedKeys().end()) return KeyToken{it->second, {}};
  if (name.size() == 3 && name.substr(0, 2) == "A-") {
    Key k = altKey(name[2]);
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
        return KeyToken{charKey(static_cast<char>(c)), {}};
      }
      int a = std::stoi(std::string(rest.substr(0, comma)));
      int b = std::stoi(std::string(rest.substr(comma + 1)));
      if (a < 0 || a > 255 || b < 0 || b > 255) return std::nullopt;
      std::string k(1, static_cast<char>(a));
      k += static_cast<char>(b);
      return KeyToken{Key(std::move(k)), {}};
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::string describeKey(const Key& key) {
  if (key.isExtended()) return "(0," + std::to_string(key.scan()) + ")";
  std::string out;
  for (char c : key.bytes()) {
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
