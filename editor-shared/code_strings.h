// Printer control codes as the user types them: comma-separated items of decimal bytes
// (27), hexadecimal bytes (H1B45) and quoted text ('E' or "E"). The parser checks a code
// string and decodes it; a faulty string is shown with an arrow under the fault.
#pragma once
#include <string>
#include <string_view>

namespace orv {

// Error numbers of a code string; 0 = valid.
enum CodeError {
  kQuoteAfterText1 = 1,  // "Missing comma before single quotation mark"
  kQuoteAfterText2 = 2,  // "Missing comma before double quotation mark"
  kBadDecimal = 3,       // "Illegal character in decimal code"
  kDecimalTooBig = 4,    // "Decimal code greater than 255"
  kBadHex = 5,           // "Illegal character in hex code"
  kOddHex = 6,           // "Uneven number of characters in hex code"
  kEmptyQuotes = 7,      // "No code between quotation marks"
  kMissingCode = 8,      // "Missing printer code"
  kTextAfterQuote = 9,   // "Missing comma after quotation mark"
  kOpenQuote1 = 10,      // "Missing single quotation mark"
  kOpenQuote2 = 11,      // "Missing double quotation mark"
};

struct CodeBytes {
  std::string bytes;  // the decoded bytes; empty when error is not 0
  int error = 0;
};

struct CodeScan {
  std::string bytes;  // the decoded bytes; empty when error is not 0
  int error = 0;
  int at = 0;  // length of s up to the character where the fault was found, trailing blanks cut
};

// The message of an error number ("" for 0 and unknown numbers).
std::string_view CODEMSG(int error);
// 16 x value of the first hexadecimal digit + value of the second (upper case digits).
unsigned char HEXPAIR(std::string_view pair);
// Digits 0-9, at most three, value at most 255: one byte.
CodeBytes DECITEM(std::string_view digits);
// Pairs of hexadecimal digits of either case, one byte each; no digits: no bytes.
CodeBytes HEXITEM(std::string_view digits);
// One item: quoted text, "H" or "h" and hexadecimal digits, or decimal digits.
CodeBytes CODEITEM(std::string_view item);
// Checks and decodes a whole code string; an empty string is valid and means no code.
CodeScan SCANCODE(std::string_view s);
// SCANCODE, and a faulty string is shown in the message window with an arrow under the
// character at which the fault was found.
CodeScan PARSECODE(std::string_view s);

}  // namespace orv
