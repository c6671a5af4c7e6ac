#include "editor-shared/print_names.h"

#include "base/bytes.h"
#include "base/number_mask.h"
#include "editor-shared/help_topics.h"
#include "screen/choice_field.h"
#include "screen/picklist.h"
#include "screen/prompt_lines.h"

namespace orv {
namespace {

// The decimal text without the sign position that str() puts in front.
std::string plain(int n) {
  return n < 0 ? std::to_string(n).substr(1) : std::to_string(n);
}

const char* const kAttrNames[] = {"NORMAL", "BOLD", "UNDERLINE", "ITALIC"};
const char* const kPitchNames[] = {"PICA", "ELITE", "COMPRESSED", "WIDE"};

// Digit value of one position of the two-character code; a blank counts as 0, anything that is
// no digit as -1.
int digitAt(int code, size_t pos) {
  char c = RJUST(code, 2)[pos];
  if (c == ' ') return 0;
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

std::string nameOf(const char* const (&names)[4], int digit) {
  return digit >= 0 && digit <= 3 ? names[digit] : "UNSUPPORTED";
}

// The other digit of the code, as the picker keeps it.
int kept(int digit) {
  return digit < 0 ? 0 : digit;
}

}  // namespace

std::string LINETEXT(int count) {
  return count == 1 ? "1 line" : plain(count) + " lines";
}
std::string RECTEXT(int count) {
  return count == 1 ? "1 record" : plain(count) + " records";
}

std::string RJUST(int number, int width) {
  std::string s = number < 0 ? std::to_string(number) : " " + std::to_string(number);
  const size_t w = width > 0 ? static_cast<size_t>(width) : 0;
  if (s.size() >= w) return s.substr(s.size() - w);
  return std::string(w - s.size(), ' ') + s;
}

std::string ATTRNAME(int code) {
  return nameOf(kAttrNames, digitAt(code, 0));
}
std::string PITCHNAME(int code) {
  return nameOf(kPitchNames, digitAt(code, 1));
}

std::string INCHTEXT(double value) {
  return FMTNUM(value, "###.#").substr(1) + (value > 1 ? " inches" : " inch");
}

FieldExit PICKATTR(int row, int col, int popRow, int popCol, int& code) {
  PROMPT(3, 3, "Select Attribute|Alt-Z=List Choices|F7,F8=Prior,Next|Esc=Done");
  Choice c = CHOICEL(row, col, 10, PopUp{popRow, popCol, 4, kMessageStyle, "Print Attribute"},
                     ATTRNAME(code), "NORMAL,BOLD,UNDERLINE,ITALIC", vxtopic::Attribute);
  if (c.index >= 1 && c.index <= 4) code = (c.index - 1) * 10 + kept(digitAt(code, 1));
  return c.code;
}

FieldExit PICKPITCH(int row, int col, int popRow, int popCol, int& code) {
  PROMPT(3, 3, "Select Pitch|Alt-Z=List Choices|F7,F8=Prior,Next|Esc=Done");
  Choice c = CHOICEL(row, col, 10, PopUp{popRow, popCol, 4, kMessageStyle, "Print Pitch"},
                     PITCHNAME(code), "PICA,ELITE,COMPRESSED,WIDE", vxtopic::Pitch);
  if (c.index >= 1 && c.index <= 4) code = kept(digitAt(code, 0)) * 10 + (c.index - 1);
  return c.code;
}

FieldExit PICKTAG(const VxState& S, int row, int col, int popRow, int popCol, std::string& tag) {
  PROMPT(3, 3, "Select tag|Alt-Z=List Choices|F7,F8=Prior,Next|Esc=Done");
  Choice c = CHOICE(row, col, 15, PopUp{popRow, popCol, 8, kMessageStyle, "Paragraph Tags"}, tag,
                    Items(S.TAGLIST), vxtopic::Tag);
  // The whole tag name, not the part the 15-column field shows: a longer tag stays one the
  // style sheet knows.
  tag = c.index >= 1 ? rtrim(S.TAGLIST[c.index]) : "";
  return c.code;
}

}  // namespace orv
