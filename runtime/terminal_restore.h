// Giving the terminal back, from anywhere: normal exit, crash signals, Ctrl-Z, a hand-over to
// the program started next. Everything a signal handler needs is plain data set up beforehand;
// the handlers also report resizes and continues to the display through a wake-up descriptor.
#pragma once
#include <termios.h>

#include <string>
#include <string_view>

namespace orv {

// Writes all of bytes unless the terminal fails; safe inside a signal handler.
void writeTerminal(int fd, std::string_view bytes);

// Installs the handlers and the restore at exit, once per process.
void installTerminalHandlers();

// The terminal to give back and the modes it had before the program took it.
void setRestoreTarget(int fd, const termios* saved);
// What puts the user's screen back (the full restore) and what leaves the program screen
// showing for the next program (the hand-over); safe to call while a handler may run.
void setRestoreBytes(std::string_view restore, std::string_view handOver);
// The terminal is in the program's mode from now on: a signal or exit must restore it.
void markTerminalTaken();

// The one way back to the user's terminal: the restore bytes, then the saved modes.
void restoreTerminal();
// Gives the modes back but leaves the program screen showing; should the next program end
// without ever taking the terminal, it still finds the restore in its environment.
void handTerminalOver();
// Taking the terminal again after a hand-over: the held screen is ours once more.
void clearHeldScreen();

// Set by the handlers; each is cleared by reading it.
bool takeResized();
bool takeContinued();
// Readable when a handler has something to report (-1 when there is no wake-up descriptor).
int wakeFd();
void drainWake();
// Makes a key wait look up (async-signal-safe): a stop asked for by a signal is seen at once.
void wakeKeyWait();

// The user's suspend key (Ctrl-Z), which arrives as a key in raw mode.
bool isSuspendKey(const std::string& key);
// Stops the job as the terminal would have on that key: a waiting caller stops too.
void suspendJob();

}  // namespace orv
