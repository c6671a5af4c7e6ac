// The stored page reader on any item stream: it loads what is sound, and the page it loaded
// is stored and read back as the same stream.
#include "editor-shared/page_stream.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  const auto noFiles = [](VxState&, int, const std::string&) {};
  static VxState first, second;
  LOADSTREAM(first, fuzz::bytes(data, size), noFiles);
  const std::string stored = PAGESTREAM(first);
  fuzz::check(!stored.empty() && stored.size() % kPagePart == 0, "whole parts");
  LOADSTREAM(second, stored, noFiles);
  fuzz::check(PAGESTREAM(second) == stored, "a stored page reads back the same");
  fuzz::check(pageStream(readPage(stored).page) == stored, "so does the page without the block");
  return 0;
}
