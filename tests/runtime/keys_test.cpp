/*
 * Checks how a key is held as bytes and how it is written as text. One character byte is a plain
 * key, chr(0) and a scan code make an extended one, and other contents are neither. The later
 * tests turn characters into Alt keys and back, read the brace notation used by key scripts, and
 * describe keys for reports.
 */
#include "runtime/keys.h"

#include <gtest/gtest.h>

#include <cctype>

namespace orv {

// A key says what it is whatever bytes it holds; only chr(0) + one byte is an extended key.
TEST(Key, WhatAKeyIs) {
  const struct {
    const char* what;
    Key key;
    bool character, extended;
    char ch;
    int scan;
  } cases[] = {
      {"a letter", charKey('a'), true, false, 'a', -1},
      {"Esc", charKey(kEsc), true, false, kEsc, -1},
      {"character 255", charKey('\xFF'), true, false, '\xFF', -1},
      {"F1", xkey(scan::F1), false, true, '\0', 59},
      {"scan code 0", xkey(0), false, true, '\0', 0},
      {"scan code 255", xkey(255), false, true, '\0', 255},
      {"a lone chr(0)", charKey('\0'), false, false, '\0', -1},
      {"two bytes without chr(0)", Key("A;"), false, false, '\0', -1},
      {"chr(0), a scan code and more", Key(std::string("\0;x", 3)), false, false, '\0', -1},
      {"no key", Key(), false, false, '\0', -1},
  };
  // For a key that is not extended scan() gives -1, since 0 is a scan code that xkey accepts.
  for (const auto& c : cases) {
    EXPECT_EQ(c.key.isCharacter(), c.character) << c.what;
    EXPECT_EQ(c.key.isExtended(), c.extended) << c.what;
    EXPECT_EQ(c.key.ch(), c.ch) << c.what;
    EXPECT_EQ(c.key.scan(), c.scan) << c.what;
  }
  // Up has scan code 72, the byte "H"; the leading chr(0) alone keeps it apart from the letter.
  // The length is given because a plain literal would end at the NUL.
  EXPECT_EQ(xkey(scan::Up), Key(std::string("\0H", 2)));
  EXPECT_NE(xkey(scan::Up), charKey('H'));
}

TEST(Key, AltCaps) {
  // altCap undoes altKey in upper case: "a" comes back as "A", a digit as itself.
  for (char c : std::string("aQz0m9")) {
    const Key k = altKey(c);
    ASSERT_TRUE(k.isExtended()) << c;
    EXPECT_EQ(altCap(k), static_cast<char>(std::toupper(c))) << c;
  }
  EXPECT_EQ(altKey('q').scan(), 16);
  EXPECT_EQ(altKey('0').scan(), 129);
  EXPECT_TRUE(altKey('-').empty());
  EXPECT_FALSE(altCap(xkey(scan::F1)));
  EXPECT_FALSE(altCap(charKey('q')));
}

TEST(KeyNotation, Tokens) {
  struct Case {
    const char* text;
    Key key;
  } cases[] = {
      {"a", charKey('a')},        {"{Enter}", charKey('\r')},   {"{Esc}", charKey('\x1b')},
      {"{BS}", charKey('\b')},    {"{C-Enter}", charKey('\n')}, {"{LB}", charKey('{')},
      {"{F1}", xkey(59)},         {"{F10}", xkey(68)},          {"{S-Tab}", xkey(15)},
      {"{C-PgUp}", xkey(132)},    {"{C-PgDn}", xkey(118)},      {"{A-x}", xkey(45)},
      {"{A-1}", xkey(120)},       {"{A-0}", xkey(129)},         {"{key:0,59}", xkey(59)},
      {"{key:7}", charKey('\a')},
  };
  for (const auto& c : cases) {
    // parseKeyToken takes its token off the front of the view, so the view is empty after a single
    // token.
    std::string_view v = c.text;
    auto t = parseKeyToken(v);
    ASSERT_TRUE(t) << c.text;
    EXPECT_EQ(t->key, c.key) << c.text;
    EXPECT_TRUE(v.empty()) << c.text;
  }
}

TEST(KeyNotation, DumpAndUnknown) {
  std::string_view v = "{dump}{Nope}x";
  auto t = parseKeyToken(v);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->command, "dump");
  // An unknown name gives no token but is still used up, so the next call reads x and a loop over
  // a script moves on.
  EXPECT_FALSE(parseKeyToken(v));
  EXPECT_EQ(parseKeyToken(v)->key, charKey('x'));
}

TEST(KeyNotation, Describe) {
  EXPECT_EQ(describeKey(xkey(132)), "(0,132)");
  EXPECT_EQ(describeKey(charKey('a')), "a");
  EXPECT_EQ(describeKey(charKey('\r')), "chr(13)");
}

}  // namespace orv
