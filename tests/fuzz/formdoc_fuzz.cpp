// The form document reader on any text: it never fails on its own, and a document it accepts
// is written and read back as the same document.
#include "base/bytes.h"
#include "tests/fuzz/fuzz.h"
#include "tools/formdoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  // A dictionary in which every file has one numeric field, F1.
  const DictLoad load = [](const std::string& name, int fileNo) {
    return GroupFile{
        "",
        name,
        {{"F1", mki(fileNo) + std::string(4, '\0') + '\x09' + std::string(5, '\0') + "X "}}};
  };
  const FormDoc doc = FORMREADDOC(fuzz::bytes(data, size), load);
  if (!doc.problems.empty()) return 0;
  const std::string text = FORMTEXT(doc.name, doc.pages);
  const FormDoc again = FORMREADDOC(text, load);
  fuzz::check(again.problems.empty(), "a written document reads without problems");
  fuzz::check(FORMTEXT(again.name, again.pages) == text, "a written document reads back the same");
  return 0;
}
