// The number routines on any value and mask: formatting, mask decimals, number text and
// the entry field's number reading.
#include <cstring>

#include "base/number_mask.h"
#include "base/number_text.h"
#include "entry/entry_field.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  if (size < sizeof(double)) return 0;
  double value = 0;
  std::memcpy(&value, data, sizeof value);
  const std::string_view rest = fuzz::bytes(data + sizeof value, size - sizeof value);
  const std::string_view mask = rest.substr(0, rest.find('\n'));
  FMTNUM(value, mask);
  FMTNUM(NUMPARSE(rest), mask);
  const int dec = MASKDEC(mask);
  fuzz::check(dec >= 0 && static_cast<size_t>(dec) <= mask.size(), "decimals lie in the mask");
  FMTMERGE(rest.substr(0, rest.size() / 2), rest.substr(rest.size() / 2), mask);
  D2S(value);
  return 0;
}
