// The state images programs hand each other, on any bytes: the run-time image is taken or
// refused with a reason, and a block that loads writes back and loads as the same block.
#include "editor-shared/state_block.h"
#include "postdata/postblock.h"
#include "runtime/progstart.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  const std::string_view image = fuzz::bytes(data, size);
  checkStateImage(image);
  if (auto s = loadState(image)) {
    const std::string saved = saveState(*s);
    auto again = loadState(saved);
    fuzz::check(again && saveState(*again) == saved, "an editor block reads back");
  }
  if (auto b = deserialisePostBlock(image)) {
    // Compared as bytes: a stored NaN is not equal to itself.
    const std::string saved = serialise(*b);
    auto again = deserialisePostBlock(saved);
    fuzz::check(again && serialise(*again) == saved, "a posting block reads back");
  }
  return 0;
}
