// Code page 437: text is kept as CP437 bytes; UTF-8 exists only at the terminal and in dumps.
#pragma once
#include <string>
#include <string_view>

namespace orv {

// The Unicode code point drawn for a CP437 byte (control codes as their glyphs, 0 as blank).
char32_t unicodeOf(unsigned char c);

// The CP437 byte for a code point, or -1 when code page 437 has no such glyph.
int cp437Of(char32_t u);

// UTF-8 text (a literal such as "╔══╗") as CP437 bytes; characters without a CP437 glyph become
// '?'.
std::string cp437(std::string_view utf8);

// CP437 bytes as UTF-8, every byte drawn as its glyph.
std::string toUtf8(std::string_view bytes);

// Appends one code point to a UTF-8 string.
void appendUtf8(std::string& out, char32_t u);

// Appends CP437 bytes to a UTF-8 string, as toUtf8 makes them.
void appendUtf8(std::string& out, std::string_view bytes);

}  // namespace orv
