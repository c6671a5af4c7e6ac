// The options file reader on any file: the three options are read as stored, and an options
// record written from them reads back the same.
#include "base/bytes.h"
#include "editor-shared/options_file.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  static VxState S;
  S.CONFIGFILE = fuzz::writeScratch("VXCONFIG", fuzz::bytes(data, size));
  OPTLOAD(S);
  const VxState loaded = S;
  fuzz::check(OPTSAVE(S), "the options are written");
  OPTLOAD(S);
  fuzz::check(
      S.RESWIN == loaded.RESWIN && S.OVERHANG == loaded.OVERHANG && S.ANCHOR == loaded.ANCHOR,
      "written options read back the same");
  return 0;
}
