#include "runtime/keydecode.h"

#include <unordered_map>

#include "base/cp437.h"
#include "runtime/keys.h"

namespace orv {
namespace {

constexpr char kEscByte = 0x1b;
// No key a terminal sends is longer; a longer sequence (a paste of escape codes) is dropped
// rather than rescanned on every read.
constexpr size_t kLongestSequence = 32;

// The bytes after ESC of every sequence we know, to the key string.
const std::unordered_map<std::string_view, std::string>& sequences() {
  static const std::unordered_map<std::string_view, std::string> table = [] {
    using namespace scan;
    const auto ext = [](int code) { return xkey(code).bytes(); };
    std::unordered_map<std::string_view, std::string> t{
        // cursor keys, normal and application mode
        {"[A", ext(Up)},
        {"[B", ext(Down)},
        {"[C", ext(Right)},
        {"[D", ext(Left)},
        {"OA", ext(Up)},
        {"OB", ext(Down)},
        {"OC", ext(Right)},
        {"OD", ext(Left)},
        {"[H", ext(Home)},
        {"[F", ext(End)},
        {"OH", ext(Home)},
        {"OF", ext(End)},
        // editing keys: xterm and tmux, with the rxvt and Linux console Home/End
        {"[1~", ext(Home)},
        {"[2~", ext(Ins)},
        {"[3~", ext(Del)},
        {"[4~", ext(End)},
        {"[5~", ext(PgUp)},
        {"[6~", ext(PgDn)},
        {"[7~", ext(Home)},
        {"[8~", ext(End)},
        {"[Z", ext(ShiftTab)},
        // with Ctrl: xterm style, the older bare form, rxvt
        {"[1;5D", ext(CtrlLeft)},
        {"[1;5C", ext(CtrlRight)},
        {"[1;5H", ext(CtrlHome)},
        {"[1;5F", ext(CtrlEnd)},
        {"[5;5~", ext(CtrlPgUp)},
        {"[6;5~", ext(CtrlPgDn)},
        {"[5D", ext(CtrlLeft)},
        {"[5C", ext(CtrlRight)},
        {"Od", ext(CtrlLeft)},
        {"Oc", ext(CtrlRight)},
        {"[7^", ext(CtrlHome)},
        {"[8^", ext(CtrlEnd)},
        {"[5^", ext(CtrlPgUp)},
        {"[6^", ext(CtrlPgDn)},
        // function keys: SS3 and CSI forms, the Linux console's F1-F5
        {"OP", ext(F1)},
        {"OQ", ext(F2)},
        {"OR", ext(F3)},
        {"OS", ext(F4)},
        {"[11~", ext(F1)},
        {"[12~", ext(F2)},
        {"[13~", ext(F3)},
        {"[14~", ext(F4)},
        {"[15~", ext(F5)},
        {"[17~", ext(F6)},
        {"[18~", ext(F7)},
        {"[19~", ext(F8)},
        {"[20~", ext(F9)},
        {"[21~", ext(F10)},
        {"[[A", ext(F1)},
        {"[[B", ext(F2)},
        {"[[C", ext(F3)},
        {"[[D", ext(F4)},
        {"[[E", ext(F5)},
        // Ctrl-Enter from terminals that report modified keys (CSI u, modifyOtherKeys)
        {"[13;5u", std::string(1, kCtrlEnter)},
        {"[27;5;13~", std::string(1, kCtrlEnter)},
        // keypad in application mode
        {"OM", std::string(1, kEnter)},
        {"Oj", "*"},
        {"Ok", "+"},
        {"Ol", ","},
        {"Om", "-"},
        {"On", "."},
        {"Oo", "/"},
        {"OX", "="},
    };
    static const char* const digits[] = {"Op", "Oq", "Or", "Os", "Ot",
                                         "Ou", "Ov", "Ow", "Ox", "Oy"};
    for (int i = 0; i < 10; ++i) t[digits[i]] = std::string(1, static_cast<char>('0' + i));
    return t;
  }();
  return table;
}

bool isAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
  if (head_ > 0 && head_ >= buf_.size() / 2) {  // the decoded part goes before it can pile up
    buf_.erase(0, head_);
    head_ = 0;
  }
  buf_.append(bytes);
}

void KeyDecoder::take(Step s) {
  head_ += s.used;
  discarding_ = s.overlong;
  if (!s.key.empty() || s.refused) ready_.push_back({std::move(s.key), s.refused});
}

void KeyDecoder::decodeBuffered(bool final) {
  while (head_ < buf_.size()) {
    std::string_view rest = std::string_view(buf_).substr(head_);
    if (discarding_) {
      unsigned char c = static_cast<unsigned char>(rest[0]);
      if (c >= 0x20 && c <= 0x3f) {
        ++head_;
        continue;
      }
      discarding_ = false;
      if (c >= 0x40 && c <= 0x7e) ++head_;  // its final byte
      continue;
    }
    if (!final && !ready_.empty()) return;
    Step s = step(rest, false);
    if (s.used == 0) {
      if (!final) return;
      s = step(rest, true);
    }
    take(std::move(s));
  }
  if (final) discarding_ = false;  // the rest did not come: what follows is new keys
}

std::optional<KeyDecoder::Key> KeyDecoder::next() {
  if (ready_.empty()) decodeBuffered(false);
  if (ready_.empty()) return std::nullopt;
  Key k = std::move(ready_.front());
  ready_.pop_front();
  return k;
}

void KeyDecoder::expire() {
  decodeBuffered(true);
}

void KeyDecoder::clear() {
  buf_.clear();
  head_ = 0;
  discarding_ = false;
  ready_.clear();
}

// One key (or one dropped piece) at the front of b. final: no more bytes will follow, so an
// incomplete piece is resolved instead of waited for.
KeyDecoder::Step KeyDecoder::step(std::string_view b, bool final) const {
  unsigned char c = static_cast<unsigned char>(b[0]);
  if (c == kEscByte) return escape(b, final);
  if (c == 127 || c == 8) return {1, std::string(1, kBackspace)};
  if (c == 0) return {1, {}};  // a lone chr(0) would read as the start of an extended key
  if (c < 128) return {1, std::string(1, static_cast<char>(c))};
  return utf8(b, final);
}

KeyDecoder::Step KeyDecoder::escape(std::string_view b, bool final) const {
  if (b.size() == 1) return final ? Step{1, std::string(1, kEsc)} : Step{};
  unsigned char c = static_cast<unsigned char>(b[1]);
  if (c == '[') return sequence(b, final);
  if (c == 'O') {
    if (b.size() == 2) return final ? Step{2, altKey('O').bytes()} : Step{};
    return sequence(b, final);
  }
  if (c == kEscByte) return {1, std::string(1, kEsc)};  // Esc pressed twice
  if (isAlnum(c)) return {2, altKey(static_cast<char>(c)).bytes()};
  if (c >= 128) return {1, {}};  // Alt with a non-ASCII character: no such key
  return {2, {}};                // Alt with any other key: no such key
}

// A CSI or SS3 sequence: parameter and intermediate bytes, then one final byte. Unknown ones
// are dropped whole; a malformed one is dropped up to the byte that broke it.
KeyDecoder::Step KeyDecoder::sequence(std::string_view b, bool final) const {
  size_t i = 2;
  if (b[1] == '[' && b.size() > 2 && b[2] == '[') {  // Linux console: ESC [ [ letter
    if (b.size() == 3) return final ? Step{3, {}} : Step{};
    i = 3;
  }
  for (; i < b.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(b[i]);
    if (c >= 0x40 && c <= 0x7e) {
      auto it = sequences().find(b.substr(1, i));
      return {i + 1, it == sequences().end() ? std::string() : it->second};
    }
    if (c < 0x20 || c > 0x3f) return {i, {}};
    if (i + 1 >= kLongestSequence) return {i + 1, {}, false, true};
  }
  return final ? Step{b.size(), {}} : Step{};
}

// A character with the eighth bit set: UTF-8 text, or Alt sent as the eighth bit.
KeyDecoder::Step KeyDecoder::utf8(std::string_view b, bool final) const {
  unsigned char c = static_cast<unsigned char>(b[0]);
  auto meta = [c]() -> Step {
    unsigned char low = c & 0x7f;
    return {1, isAlnum(low) ? altKey(static_cast<char>(low)).bytes() : std::string()};
  };
  if (!utf8_) return meta();
  size_t n = c >= 0xc2 && c <= 0xdf   ? 2
             : c >= 0xe0 && c <= 0xef ? 3
             : c >= 0xf0 && c <= 0xf4 ? 4
                                      : 0;
  if (n == 0) return meta();
  char32_t u = c & (n == 2 ? 0x1f : n == 3 ? 0x0f : 0x07);
  for (size_t i = 1; i < n; ++i) {
    if (i >= b.size()) return final ? meta() : Step{};
    unsigned char d = static_cast<unsigned char>(b[i]);
    if ((d & 0xc0) != 0x80) return meta();
    u = (u << 6) | (d & 0x3f);
  }
  int cp = cp437Of(u);
  // Glyphs of the control codes (☺, ↑ ...) would type as Ctrl keys: refuse them too.
  if (cp < 128) return {n, {}, true};
  return {n, std::string(1, static_cast<char>(cp))};
}

}  // namespace orv
