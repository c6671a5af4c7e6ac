// Keyboard services: every key read goes through here, after the screen has been flushed.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "runtime/keys.h"

namespace orv {

// Waits for a key: one character, or chr(0) + scan code. Keys fed by PUTKEYS come first. The
// help key registered with HELPINIT shows the help (while help is on) and the wait goes on.
Key GETKEY();
// GETKEY without the help key: for the menu bar, which shows help itself.
Key GETKEYRAW();
// The next key if one is waiting, without waiting (the posting run's look for Esc).
std::optional<Key> KEYPENDING();
// The next n characters of text are returned by the following key reads, one each.
void PUTKEYS(std::string_view text, int n);
// The keys fed by PUTKEYS and not read yet.
std::string fedKeys();
// Drops pending keys (fed and typed ahead).
void KEYFLUSH();
void BEEP();
void SCRLNOTE();

}  // namespace orv
