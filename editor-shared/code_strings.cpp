/*
 * Turns a printer code string, a comma-separated list such as 27,"E",H1B40, into its bytes.
 * SCANCODE cuts the string at commas outside quotes and hands each item to CODEITEM, which picks
 * the decimal, hex or text reader by the first character. Faults come back as error numbers, 0
 * meaning none, and PARSECODE also shows them to the user.
 */
#include "editor-shared/code_strings.h"

#include <array>

#include "base/bytes.h"
#include "screen/message_box.h"

namespace orv {
namespace {

// Indexed by error number, so the order must match the error constants.
constexpr std::array<std::string_view, 12> kMessages = {
    "",
    "Missing comma before single quotation mark",
    "Missing comma before double quotation mark",
    "Illegal character in decimal code",
    "Decimal code greater than 255",
    "Illegal character in hex code",
    "Uneven number of characters in hex code",
    "No code between quotation marks",
    "Missing printer code",
    "Missing comma after quotation mark",
    "Missing single quotation mark",
    "Missing double quotation mark",
};

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

char upperHex(char c) {
  return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
}

CodeBytes failed(int error) {
  return {{}, error};
}

// Quoted text: the characters between the quotes, at least one.
CodeBytes quoted(std::string_view item) {
  if (item.size() < 3) return failed(kEmptyQuotes);
  if (item.back() != item.front()) return failed(kTextAfterQuote);
  return {std::string(item.substr(1, item.size() - 2)), 0};
}

}  // namespace

std::string_view CODEMSG(int error) {
  return error > 0 && error < static_cast<int>(kMessages.size())
             ? kMessages[static_cast<size_t>(error)]
             : "";
}

unsigned char HEXPAIR(std::string_view pair) {
  // Needs two upper-case hex digits, which HEXITEM ensures: "1B" gives 16 * 1 + 11 = 27.
  return static_cast<unsigned char>(16 * kHexDigits.find(pair[0]) + kHexDigits.find(pair[1]));
}

CodeBytes DECITEM(std::string_view digits) {
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return failed(kBadDecimal);
  // Leading zeros count: "0001" is refused like 256.
  if (digits.size() > 3) return failed(kDecimalTooBig);
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  if (value > 255) return failed(kDecimalTooBig);
  return {std::string(1, static_cast<char>(value)), 0};
}

CodeBytes HEXITEM(std::string_view digits) {
  std::string upper;
  for (char c : digits) {
    upper += upperHex(c);
    if (kHexDigits.find(upper.back()) == std::string_view::npos) return failed(kBadHex);
  }
  if (upper.size() % 2 != 0) return failed(kOddHex);
  CodeBytes out;
  for (size_t i = 0; i < upper.size(); i += 2)
    out.bytes += static_cast<char>(HEXPAIR(std::string_view(upper).substr(i, 2)));
  return out;
}

CodeBytes CODEITEM(std::string_view item) {
  if (item.empty()) return failed(kMissingCode);
  if (item[0] == '"' || item[0] == '\'') return quoted(item);
  if (item[0] == 'H' || item[0] == 'h') return HEXITEM(item.substr(1));
  return DECITEM(item);
}

CodeScan SCANCODE(std::string_view s) {
  CodeScan out;
  std::string item;
  char quote = 0;          // the quote of the text item being read, 0 outside
  size_t stop = s.size();  // characters scanned when a fault stopped the scan
  for (size_t p = 0; p < s.size() && out.error == 0; ++p) {
    const char c = s[p];
    if (quote != 0) {
      item += c;
      if (c == quote) quote = 0;
    } else if (c != ',') {
      // A quote may only open an item, so doubling it does not put a quote into the text; the
      // other kind of quote has to enclose it.
      if ((c == '\'' || c == '"') && !item.empty()) {
        out.error = c == '\'' ? kQuoteAfterText1 : kQuoteAfterText2;
      } else {
        if (c == '\'' || c == '"') quote = c;
        item += c;
      }
    } else {
      CodeBytes b = CODEITEM(item);
      item.clear();
      out.error = b.error;
      out.bytes += b.bytes;
    }
    if (out.error != 0) stop = p + 1;
  }
  // The last item has no comma to end it. An empty string gets here without items and yields no
  // bytes and no error.
  if (out.error == 0 && !item.empty()) {
    CodeBytes b = CODEITEM(item);
    out.error = b.error;
    out.bytes += b.bytes;
  }
  if (!s.empty() && s.back() == ',') out.error = kMissingCode;
  // An unclosed item has already failed in CODEITEM, "ab without its end as kTextAfterQuote; the
  // open quote replaces that error.
  if (quote == '\'') out.error = kOpenQuote1;
  if (quote == '"') out.error = kOpenQuote2;
  // In 27,300,65 the fault shows at the comma after 300, so at is 7.
  out.at = static_cast<int>(rtrim(s.substr(0, stop)).size());
  // Callers get the bytes of the whole string or none.
  if (out.error != 0) out.bytes.clear();
  return out;
}

CodeScan PARSECODE(std::string_view s) {
  CodeScan scan = SCANCODE(s);
  // The string is indented by two and the arrow by at + 1, which puts the arrow under character
  // number at, counted from 1.
  if (scan.error != 0)
    ERRMSG("Printer code error: " + std::string(CODEMSG(scan.error)) + ".~~  " + std::string(s) +
           "~ " + std::string(static_cast<size_t>(scan.at), ' ') + '\x18' + "~");
  return scan;
}

}  // namespace orv
