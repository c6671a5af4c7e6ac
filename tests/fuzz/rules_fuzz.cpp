// The declarations of rules/ on any text, and the field rules on any record: a wrong
// declaration is a RecError and nothing else, and checking a record of any bytes never fails.
#include <string>

#include "records/checker.h"
#include "tests/fuzz/fuzz.h"

namespace {

using namespace orv;

const Layout& fixedLayout() {
  static const Layout l = parseLayout(
      R"({"file": "F", "record": "thing", "length": 40, "keys": ["0:8:string", "8:2:int,dup"],
          "fields": [
          {"name": "code", "offset": 0, "size": 8, "type": "text"},
          {"name": "n", "offset": 8, "size": 2, "type": "int16"},
          {"name": "date", "offset": 10, "size": 6, "type": "text"},
          {"name": "units", "offset": 16, "size": 10, "type": "text"},
          {"name": "rate", "offset": 26, "size": 4, "type": "float32"},
          {"name": "amount", "offset": 30, "size": 8, "type": "float64"},
          {"name": "kind", "offset": 38, "size": 2, "type": "text"}]})");
  return l;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(fuzz::bytes(data, size));
  // The references, a NUL, the field rules; then a record to check.
  const size_t cut = text.find('\0');
  const std::string refs = text.substr(0, cut);
  const std::string rest = cut == std::string::npos ? "" : text.substr(cut + 1);
  const size_t cut2 = rest.find('\0');
  const std::string fields = rest.substr(0, cut2);
  std::string rec = cut2 == std::string::npos ? "" : rest.substr(cut2 + 1);
  rec.resize(40, ' ');
  try {
    Checker c({fixedLayout()}, parseRules(refs, fields));
    (void)c.checkFields("F", rec);
    (void)c.keyText("F", rec);
  } catch (const RecError&) {
  }
  return 0;
}
