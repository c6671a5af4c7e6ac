#include "runtime/keys.h"

#include <gtest/gtest.h>

namespace orv {

TEST(KeyNotation, Tokens) {
  struct Case {
    const char* text;
    std::string key;
  } cases[] = {
      {"a", "a"},
      {"{Enter}", "\r"},
      {"{Esc}", "\x1b"},
      {"{BS}", "\b"},
      {"{C-Enter}", "\n"},
      {"{LB}", "{"},
      {"{F1}", xkey(59)},
      {"{F10}", xkey(68)},
      {"{S-Tab}", xkey(15)},
      {"{C-PgUp}", xkey(132)},
      {"{C-PgDn}", xkey(118)},
      {"{A-x}", xkey(45)},
      {"{A-1}", xkey(120)},
      {"{A-0}", xkey(129)},
      {"{key:0,59}", xkey(59)},
      {"{key:7}", "\a"},
  };
  for (const auto& c : cases) {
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
  EXPECT_FALSE(parseKeyToken(v));
  EXPECT_EQ(parseKeyToken(v)->key, "x");
}

TEST(KeyNotation, Describe) {
  EXPECT_EQ(describeKey(xkey(132)), "(0,132)");
  EXPECT_EQ(describeKey("a"), "a");
  EXPECT_EQ(describeKey("\r"), "chr(13)");
}

}  // namespace orv
