/*
 * Feeds raw terminal bytes to KeyDecoder and compares the keys that come out, written as text by
 * describeKey. Bytes go in with feed, finished keys come out of next until it has none, and expire
 * tells the decoder that the rest of a sequence will not come. The helper decode runs this cycle
 * for a list of reads, so the tables can split a sequence anywhere and mark a wait. The tests
 * cover known sequences, split reads, broken input, typed characters and clearing.
 */
#include "runtime/keydecode.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/keys.h"

namespace orv {
namespace {

// Feeds the reads one by one, taking the keys complete after each; "|" in the result marks
// where the rest of a read was waited for in vain (expire).
std::string decode(const std::vector<std::string>& reads, bool utf8 = true) {
  KeyDecoder d(utf8);
  std::string out;
  auto take = [&] {
    // One read may finish several keys or none, so next is called until it is empty. A refused
    // character is listed too, which tells it from bytes dropped in silence.
    while (auto k = d.next()) {
      if (!out.empty()) out += ' ';
      out += k->refused ? "refused" : describeKey(Key(k->key));
    }
  };
  for (const auto& r : reads) {
    if (r == "|") {
      d.expire();
    } else {
      d.feed(r);
    }
    take();
  }
  // Stands for the silence after the last read. A lone Esc could still begin a sequence, so it
  // becomes chr(27) at this point and not before.
  d.expire();
  take();
  return out;
}

struct Case {
  const char* name;
  std::vector<std::string> reads;
  const char* keys;
};

TEST(KeyDecoder, TerminalSequences) {
  // "(0,59)" is an extended key, chr(0) and scan code 59. Literals such as "\x1b" "a" are split
  // because a hex escape would otherwise take in the "a" as another digit. ESC O followed by P is
  // F1, but with nothing after it it is Alt-O.
  const Case cases[] = {
      // xterm and tmux
      {"F1-F4 SS3", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, "(0,59) (0,60) (0,61) (0,62)"},
      {"F5-F10", {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"},
       "(0,63) (0,64) (0,65) (0,66) (0,67) (0,68)"},
      {"F1-F4 CSI", {"\x1b[11~\x1b[14~"}, "(0,59) (0,62)"},
      {"Ins Del PgUp PgDn", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, "(0,82) (0,83) (0,73) (0,81)"},
      {"Home End, every form", {"\x1b[1~\x1b[4~\x1b[H\x1b[F\x1bOH\x1bOF\x1b[7~\x1b[8~"},
       "(0,71) (0,79) (0,71) (0,79) (0,71) (0,79) (0,71) (0,79)"},
      {"arrows normal and keypad mode", {"\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1bOD"},
       "(0,72) (0,80) (0,77) (0,75) (0,72) (0,75)"},
      {"Ctrl arrows, Home, End", {"\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F"},
       "(0,115) (0,116) (0,119) (0,117)"},
      {"Ctrl PgUp PgDn", {"\x1b[5;5~\x1b[6;5~"}, "(0,132) (0,118)"},
      {"Shift-Tab", {"\x1b[Z"}, "(0,15)"},
      {"Alt letters and digits", {"\x1b" "a\x1bx\x1bX\x1b" "1\x1b" "0"},
       "(0,30) (0,45) (0,45) (0,120) (0,129)"},
      {"Enter, Ctrl-J, Tab", {"\r\n\t"}, "chr(13) chr(10) chr(9)"},
      {"Backspace as DEL and as BS", {"\x7f\b"}, "chr(8) chr(8)"},
      {"Ctrl-Enter reported as CSI u and modifyOtherKeys", {"\x1b[13;5u\x1b[27;5;13~"},
       "chr(10) chr(10)"},
      {"control characters pass", {"\x13\x11\x03"}, "chr(19) chr(17) chr(3)"},
      // Linux console
      {"console F1-F5", {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"},
       "(0,59) (0,60) (0,61) (0,62) (0,63)"},
      {"console editing keys", {"\x1b[1~\x1b[4~\x1b[2~\x1b[3~"}, "(0,71) (0,79) (0,82) (0,83)"},
      // Esc
      {"Esc alone", {"\x1b"}, "chr(27)"},
      {"Esc twice in one read", {"\x1b\x1b"}, "chr(27) chr(27)"},
      {"Esc, wait, then text", {"\x1b", "|", "[A"}, "chr(27) [ A"},
      {"Alt-O is not taken for SS3", {"\x1bO"}, "(0,24)"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.reads), c.keys) << c.name;
}

TEST(KeyDecoder, SplitReads) {
  // A read may end one key and begin the next: "5~\x1b" completes Ctrl-PgDn and leaves an Esc,
  // which "[Z" then turns into Shift-Tab.
  const Case cases[] = {
      {"CSI in pieces", {"\x1b", "[", "1;5", "D"}, "(0,115)"},
      {"SS3 in pieces", {"\x1b", "O", "P"}, "(0,59)"},
      {"console F-key in pieces", {"\x1b[", "[", "E"}, "(0,63)"},
      {"two keys across a read boundary", {"\x1b[6;", "5~\x1b", "[Z"}, "(0,118) (0,15)"},
      {"UTF-8 character in pieces", {"\xc3", "\xa9"}, "chr(130)"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.reads), c.keys) << c.name;
}

TEST(KeyDecoder, UnknownAndBrokenSequencesLeaveNoStrayCharacters) {
  // An unknown sequence is dropped up to its final byte: in "\x1b[1;2Ax" that is A, so x is the
  // first text. A control byte breaks a sequence off and counts as a key itself, so a Ctrl-C or
  // Enter behind a damaged sequence is not lost.
  const Case cases[] = {
      {"unknown CSI dropped whole", {"\x1b[1;2Ax"}, "x"},
      {"bracketed paste markers", {"\x1b[200~ab\x1b[201~"}, "a b"},
      {"unknown SS3 with parameter", {"\x1bO5Px"}, "x"},
      {"unfinished CSI, nothing more comes", {"\x1b[1;5"}, ""},
      {"unfinished CSI, then a key after the wait", {"\x1b[12", "|", "z"}, "z"},
      {"CSI broken by a control byte keeps that byte", {"\x1b[12\x01"}, "chr(1)"},
      {"Alt with a key that has no scan code", {"\x1b,\x1b\x7f\x1b["}, ""},
      {"NUL never starts a key", {std::string("\0a", 2)}, "a"},
      // A paste of escape codes: longer than any real sequence, dropped up to its final byte
      // however it is split, and never rescanned.
      {"overlong CSI in pieces",
       {"\x1b[" + std::string(40, '1'), std::string(5000, ';'), "5~x"},
       "x"},
      {"overlong CSI cut off by the wait", {"\x1b[" + std::string(100, '9'), "|", "7"}, "7"},
      {"overlong CSI ended by a control byte", {"\x1b[" + std::string(50, '2') + "\r"}, "chr(13)"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.reads), c.keys) << c.name;
}

TEST(KeyDecoder, TypedCharactersAndEightBitMeta) {
  // 0xE1 less 0x80 is 0x61, "a", so alone it means Alt-A. It can also lead a three-byte UTF-8
  // character, so the decoder has to see that no continuation byte follows; x is none.
  const Case utf8[] = {
      {"code page 437 letters", {"\xc3\xa9\xc3\x87\xc2\xa3"}, "chr(130) chr(128) chr(156)"},
      {"no CP437 glyph", {"\xe2\x82\xac"}, "refused"},
      {"a control-code glyph is not a Ctrl key", {"\xe2\x98\xba"}, "refused"},
      {"lone eighth-bit Alt byte", {"\xe1"}, "(0,30)"},
      {"eighth-bit Alt before text", {"\xe1x"}, "(0,30) x"},
  };
  for (const auto& c : utf8) EXPECT_EQ(decode(c.reads), c.keys) << c.name;
  // Without UTF-8 each high byte is decided at once: 0xF8 gives Alt-X and 0xB1 gives Alt-1.
  EXPECT_EQ(decode({"\xe1\xf8\xb1"}, false), "(0,30) (0,45) (0,120)");
  // 0xA0 less 0x80 is a space, for which no Alt key comes out.
  EXPECT_EQ(decode({"\xa0"}, false), "");
}

TEST(KeyDecoder, ClearDropsPartialAndReady) {
  KeyDecoder d;
  // Leaves two finished keys and a partial sequence, so clear has both kinds to drop.
  d.feed("ab\x1b[1");
  d.clear();
  EXPECT_FALSE(d.pending());
  EXPECT_FALSE(d.next());
  d.feed("\x1b[");
  EXPECT_FALSE(d.next());
  // An unfinished sequence counts as pending although next has nothing to give.
  EXPECT_TRUE(d.pending());
}

}  // namespace
}  // namespace orv
