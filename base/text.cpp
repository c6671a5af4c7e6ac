/*
 * Works byte by byte on the caller's text; wrapWords builds on split, whose pieces are views that
 * must not outlive that text.
 */
#include "base/text.h"

#include <cctype>

namespace orv {

std::string upper(std::string_view s) {
  std::string u(s);
  // The cast keeps bytes above 127 from reaching toupper as negative values, for which it is
  // undefined.
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

std::string lower(std::string_view s) {
  std::string l(s);
  for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return l;
}

std::string str(int n) {
  return (n >= 0 ? " " : "") + std::to_string(n);
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (;;) {
    size_t p = s.find(sep);
    out.push_back(s.substr(0, p));
    if (p == std::string_view::npos) return out;
    s.remove_prefix(p + 1);
  }
}

std::vector<std::string> wrapWords(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  for (std::string_view word : split(text, ' ')) {
    // Needs a width of at least 1, since each pass shortens the word by width.
    for (; word.size() > width; word.remove_prefix(width))
      lines.emplace_back(word.substr(0, width));
    if (word.empty()) continue;
    // The 1 is the joining blank: at width 10, "abcd" and "efghi" make 4 + 1 + 5 and share a line.
    if (lines.empty() || lines.back().size() + 1 + word.size() > width)
      lines.emplace_back(word);
    else
      lines.back() += " " + std::string(word);
  }
  return lines;
}

std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace orv
