// The headless display: keys from a script in the key notation ("ab{Enter}{F1}{dump}"),
// screens written as text dumps. Standard input is read byte by byte, without read-ahead, so a
// program started next finds the rest of the script.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "runtime/display.h"

namespace orv {

struct KeysExhausted {};

class HeadlessDisplay : public Display {
 public:
  // Keys from standard input; dumps appended to dumpPath (none when empty). When the keys run
  // out on a blocking read: a last dump, then the process ends with status 3.
  static std::unique_ptr<HeadlessDisplay> fromStdin(std::string dumpPath);
  // Keys from a string (tests). When they run out on a blocking read, throws KeysExhausted.
  static std::unique_ptr<HeadlessDisplay> fromScript(std::string script, std::string dumpPath = {});

  void flush(const ScreenState& s) override;
  std::optional<std::string> readKey(bool wait) override;
  void beep() override { ++beeps_; }

  int beeps() const { return beeps_; }
  int dumps() const { return dumps_; }
  // Counters carried across program starts.
  void setCounters(int dumps, int beeps) { dumps_ = dumps, beeps_ = beeps; }
  // The dump text of the current screen: header line and 25 lines of 80 UTF-8 characters.
  std::string dumpText(const ScreenState& s);

 private:
  HeadlessDisplay() = default;
  int nextByte();  // -1 at the end
  bool byteWaiting() const;
  std::optional<std::string> nextKey(bool wait);
  void writeDump(const ScreenState& s);

  bool fromStdin_ = false;
  std::string script_;
  size_t pos_ = 0;
  std::string dumpPath_;
  bool ended_ = false;
  int beeps_ = 0, dumps_ = 0;
};

// The current display when it is headless, else nullptr.
HeadlessDisplay* headless();

}  // namespace orv
