/*
 * Plays a key script in place of a keyboard and writes screens as text in place of drawing them.
 * readKey asks nextKey for a key, which builds tokens from nextByte and carries out dump tokens
 * itself on the way. The source is either standard input or a string, chosen by the factory
 * function, and ended_ stays set once it has run dry. Screens leave through writeDump alone, since
 * flush does nothing.
 */
#include "runtime/headless.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>

#include "base/cp437.h"
#include "base/filemode.h"
#include "runtime/keys.h"
#include "runtime/system.h"
#include "runtime/terminal.h"

namespace orv {

std::unique_ptr<HeadlessDisplay> HeadlessDisplay::fromStdin(std::string dumpPath) {
  std::unique_ptr<HeadlessDisplay> d(new HeadlessDisplay);
  d->fromStdin_ = true;
  d->dumpPath_ = std::move(dumpPath);
  return d;
}

std::unique_ptr<HeadlessDisplay> HeadlessDisplay::fromScript(std::string script,
                                                             std::string dumpPath) {
  std::unique_ptr<HeadlessDisplay> d(new HeadlessDisplay);
  d->script_ = std::move(script);
  d->dumpPath_ = std::move(dumpPath);
  return d;
}

int HeadlessDisplay::nextByte() {
  // The cast keeps bytes from 0x80 up positive, so none is mistaken for the -1 that marks the end.
  if (!fromStdin_) return pos_ < script_.size() ? static_cast<unsigned char>(script_[pos_++]) : -1;
  unsigned char c;
  for (;;) {
    if (stopRequested()) throw StopRequested();
    ssize_t n = ::read(0, &c, 1);
    if (n == 1) return c;
    // A signal that interrupts the read leads back to the stop check above.
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

bool HeadlessDisplay::byteWaiting() const {
  if (!fromStdin_) return true;
  pollfd p{0, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;  // data, or the end of the script (read then says so)
}

// Reads one token: a plain byte, or "{" up to "}". Unknown names are skipped. Without wait, a
// script whose writer has sent nothing more gives no key; a token begun is read whole.
std::optional<std::string> HeadlessDisplay::nextKey(bool wait) {
  for (;;) {
    if (ended_) return std::nullopt;
    if (!wait && !byteWaiting()) return std::nullopt;
    int c = nextByte();
    if (c < 0) {
      ended_ = true;
      return std::nullopt;
    }
    std::string token(1, static_cast<char>(c));
    if (c == '{') {
      for (;;) {
        int d = nextByte();
        // A script that ends inside a token drops the unfinished part and counts as ended.
        if (d < 0) {
          ended_ = true;
          return std::nullopt;
        }
        token += static_cast<char>(d);
        if (d == '}') break;
      }
    } else if (c == '\n' || c == '\r') {
      continue;  // line breaks only lay out a script
    }
    std::string_view view(token);
    auto t = parseKeyToken(view);
    if (!t) continue;
    if (t->command == "dump") {
      writeDump(screen());
      continue;
    }
    return t->key.bytes();
  }
}

std::optional<std::string> HeadlessDisplay::readKey(bool wait) {
  if (auto k = nextKey(wait)) return k;
  if (!wait) return std::nullopt;
  // With wait set, nextKey comes back empty only at the end of the script, so this dump shows the
  // screen that was waiting for a key.
  writeDump(screen());
  if (fromStdin_) {
    shutdownDisplay();
    // _Exit runs no destructors or exit handlers and need not flush streams, so pending output is
    // flushed first.
    std::fflush(nullptr);
    std::_Exit(3);
  }
  throw KeysExhausted{};
}

void HeadlessDisplay::flush(const ScreenState&) {}

std::string HeadlessDisplay::dumpText(const ScreenState& s) {
  // writeDump raises dumps_ after this text is made, hence the + 1: the first dump is screen 1.
  std::string out =
      "--- screen " + std::to_string(dumps_ + 1) + " beeps " + std::to_string(beeps_) + " cursor " +
      (s.cursorOn ? std::to_string(s.curRow) + "," + std::to_string(s.curCol) : "0,0") + " ---\n";
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) appendUtf8(out, unicodeOf(s.cells[r * kCols + c].ch));
    out += '\n';
  }
  return out;
}

void HeadlessDisplay::writeDump(const ScreenState& s) {
  std::string text = dumpText(s);
  // Dumps are counted even when no path is set and nothing is written.
  ++dumps_;
  if (dumpPath_.empty()) return;
  createShared(dumpPath_);
  if (FILE* f = std::fopen(dumpPath_.c_str(), "a")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

}  // namespace orv
