// The printer code-string parser on any text: a valid string decodes, a faulty one names an
// error and a place inside the string.
#include "editor-shared/code_strings.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  const std::string_view s = fuzz::bytes(data, size);
  const CodeScan scan = SCANCODE(s);
  fuzz::check(scan.error >= 0 && scan.error <= kOpenQuote2, "a known error number");
  fuzz::check(scan.error == 0 || scan.bytes.empty(), "no bytes with an error");
  fuzz::check(scan.error == 0 || !CODEMSG(scan.error).empty(), "every error has its message");
  fuzz::check(scan.at >= 0 && static_cast<size_t>(scan.at) <= s.size(), "the fault lies in s");
  CODEITEM(s);
  return 0;
}
