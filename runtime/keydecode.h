// Terminal input bytes to key strings: the escape sequences of xterm, tmux and the Linux console,
// Alt as an Esc prefix or as the eighth bit, typed UTF-8 as CP437. Knows nothing of ncurses, so
// the same bytes give the same keys whatever TERM says.
#pragma once
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace orv {

class KeyDecoder {
 public:
  struct Key {
    std::string key;       // empty when refused
    bool refused = false;  // a typed character code page 437 has no glyph for (the caller beeps)
  };

  // utf8: the terminal sends UTF-8; otherwise a byte with the eighth bit set is Alt + the rest.
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  void feed(std::string_view bytes);
  // The next complete key; nullopt when nothing, or only the start of a sequence, is buffered.
  std::optional<Key> next();
  // The buffer holds the start of a sequence that more bytes may complete.
  bool pending() const { return ready_.empty() && head_ < buf_.size(); }
  // The rest did not come in time: a lone Esc is the Esc key, an unfinished sequence is dropped.
  void expire();
  void clear();

 private:
  struct Step {
    size_t used = 0;  // 0: incomplete
    std::string key;  // empty: dropped
    bool refused = false;
    bool overlong = false;  // a sequence longer than any real one: the rest of it goes too
  };
  // Decodes what is buffered from head_ on; each byte is looked at a bounded number of times.
  void decodeBuffered(bool final);
  void take(Step s);
  Step step(std::string_view b, bool final) const;
  Step escape(std::string_view b, bool final) const;
  Step sequence(std::string_view b, bool final) const;
  Step utf8(std::string_view b, bool final) const;

  bool utf8_;
  std::string buf_;
  size_t head_ = 0;          // buf_ before head_ is decoded
  bool discarding_ = false;  // inside an overlong sequence: dropped up to its final byte
  std::deque<Key> ready_;
};

}  // namespace orv
