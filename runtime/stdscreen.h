// The posting program's standard screens: the title screen, a message on it with an optional
// answer, the prompt line (row 25), and the run-time and record-manager error displays.
#pragma once
#include <string>
#include <string_view>

#include "runtime/keys.h"

namespace orv {

// Repaints the title screen: the program title framed on rows 1-3, rows 4-25 blank, the
// current pair light grey on black, the cursor hidden.
void TITLESCR(std::string_view title);

// With row 0: the title screen and message centred on row 12. With a row: message at (row,
// col) over the current screen in the current pair. With answerLen > 0 an answer of at most
// that many characters is read after the message, starting as answer: Enter returns it (chr(13)
// when it is empty), Esc returns chr(27). Returns "" when no answer is read.
std::string SCREENMSG(std::string_view title, std::string_view message, int row = 0, int col = 0,
                      int answerLen = 0, std::string_view answer = {});

// Row 25: mode 1 writes the last prompt text again, mode 2 clears the row, any other mode
// makes text the prompt and writes it. The current pair is kept.
void PROMPTLN(int mode, std::string_view text = {});

// Waits for one key (GETKEY).
Key WAITKEY();

// Run-time error display for error number and the number of the statement in error, with
// detail (what failed and what the system said) below when given; waits for Enter or Esc and
// returns that key. The screen is restored afterwards.
Key ERRSHOW(int number, int line, std::string_view title, std::string_view detail = {});

// What a record-manager call that failed was doing, for BTERRSHOW.
struct BtFailure {
  int slot = 0, op = 0, keyno = 0;
  std::string key, name, title, statusText;
  int status = 0;
};
// Record-manager error display; waits for Esc. The screen is restored afterwards.
void BTERRSHOW(const BtFailure& f);

}  // namespace orv
