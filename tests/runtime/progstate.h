// The run-time state that the program-start tests hand from one program to the next, a text
// description of it that both sides write the same way, and the report file it goes to.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "base/text.h"
#include "runtime/display.h"
#include "runtime/headless.h"
#include "runtime/help.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "runtime/settings.h"

namespace orv {

// A state unlike a fresh start in every part that travels.
inline void makeState() {
  SYSPUT(13, -1);
  SYSPUT(210, 0x4E);
  SYSPUT(1023, 12345);
  for (int r = 1; r <= kRows; ++r) {
    COLORS(r % 16, r % 8);
    PRINTAT(r, 1, "row " + std::to_string(r) + " \x01\xB1\xDB\x7F end");
  }
  COLORS(14 + 16, 4);
  SAVECOLR();
  COLORS(3, 1);
  CURSOR(7, 9);
  CURON(12, 34);
  display();
  if (HeadlessDisplay* h = headless()) h->setCounters(4, 9);
  PUTKEYS("ab", 2);
  HELPINIT(1, xkey(scan::F1), "C:\\ORVANE\\HELP\\VXHELP");
  HELPCTX(Topic{17});
}

// One "name:value" line per part of the state.
inline std::string describeState(const std::optional<std::string>& block) {
  const ScreenState& s = screen();
  std::ostringstream o;
  o << "block:" << (block ? hex(*block) : "none") << "\n";
  o << "s13:" << SYSGET(13) << "\ns210:" << SYSGET(210) << "\ns1023:" << SYSGET(1023) << "\n";
  o << "screen:" << hex(SCRSAVE()) << "\n";
  o << "row1:" << rowText(1) << "\n";
  o << "attr:" << int(s.attr) << "," << int(s.savedAttr) << "\n";
  o << "out:" << s.outRow << "," << s.outCol << "\n";
  o << "cursor:" << s.cursorOn << "," << s.curRow << "," << s.curCol << "\n";
  HeadlessDisplay* h = headless();
  o << "counters:" << (h ? h->dumps() : -1) << "," << (h ? h->beeps() : -1) << "\n";
  o << "fed:" << fedKeys() << "\n";
  const HelpState& hs = helpState();
  o << "help:" << hs.on << "," << hex(hs.key.bytes()) << "," << hs.file << ","
    << static_cast<int>(hs.topic) << "\n";
  return o.str();
}

// Writes text to the file ORV_REPORT names; the exit status of the test program (65 when the
// file cannot be written).
inline int writeReport(const std::string& text) {
  std::FILE* f = std::fopen(std::getenv("ORV_REPORT"), "w");
  if (!f) return 65;
  std::fputs(text.c_str(), f);
  std::fclose(f);
  return 0;
}

inline std::map<std::string, std::string> parseState(const std::string& text) {
  std::map<std::string, std::string> m;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    size_t colon = line.find(':');
    if (colon != std::string::npos) m[line.substr(0, colon)] = line.substr(colon + 1);
  }
  return m;
}

}  // namespace orv
