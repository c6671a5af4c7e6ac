// The form document reader on any text: it never fails on its own, and a document it accepts
// is written and read back as the same document.
#include "base/bytes.h"
#include "editor-shared/form.h"
#include "tests/fuzz/fuzz.h"
#include "tools/formdoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  // A dictionary in which every file has one numeric field, F1.
  const DictLoad load = [](VxState& S, int g, const std::string& name) -> std::string {
    if (S.WGNFILE[g] >= kMaxFiles || S.WGNFLD[g] >= kMaxFields) return "full";
    const int f = ++S.WGNFILE[g];
    S.WGFILE(g, f) = name;
    const int n = ++S.WGNFLD[g];
    S.WGFLD(g, n) = "F1";
    S.WGDESC(g, n) = mki(f) + std::string(4, '\0') + '\x09' + std::string(5, '\0') + "X ";
    return "";
  };
  static const VxState base = [] {
    VxState S;
    S.MODCODE = "AR", S.PROGID = "ARJCIVPT";
    DEFGEOM(S);
    CLEARFORM(S);
    return S;
  }();
  const FormDoc doc = FORMREADDOC(fuzz::bytes(data, size), base, load);
  if (!doc.problems.empty()) return 0;
  const std::string text = FORMTEXT(doc.name, doc.pages);
  const FormDoc again = FORMREADDOC(text, base, load);
  fuzz::check(again.problems.empty(), "a written document reads without problems");
  fuzz::check(FORMTEXT(again.name, again.pages) == text, "a written document reads back the same");
  return 0;
}
