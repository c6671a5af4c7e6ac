// The style-sheet reader on any file: at most 128 tags, sorted, none of the hidden "Z_" ones.
#include <algorithm>

#include "editor-shared/style_sheets.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  // Kept between inputs, so each load starts from the state the previous sheet left.
  static VxState S;
  S.STYLEDIR = fuzz::scratchDir().string() + "/";
  S.STYLE = "FUZZ.STY";
  fuzz::writeScratch(S.STYLE, fuzz::bytes(data, size));
  fuzz::check(STYLELOAD(S) == 0, "an existing sheet loads");
  // Tags count from 1 up to the first empty entry; testing n first keeps the index within
  // kMaxTags.
  int n = 0;
  while (n < kMaxTags && !S.TAGLIST[n + 1].empty()) ++n;
  for (int i = 1; i <= n; ++i) {
    fuzz::check(S.TAGLIST[i].size() <= 200, "a tag fits its record");
    fuzz::check(S.TAGLIST[i].rfind("Z_", 0) != 0, "hidden tags are left out");
    // Bytes compare as unsigned, so 0xE9 sorts after 'z' even where char is signed. Equal
    // neighbours pass.
    if (i > 1)
      fuzz::check(!std::lexicographical_compare(
                      S.TAGLIST[i].begin(), S.TAGLIST[i].end(), S.TAGLIST[i - 1].begin(),
                      S.TAGLIST[i - 1].end(),
                      [](char a, char b) { return (unsigned char)a < (unsigned char)b; }),
                  "tags sorted");
  }
  return 0;
}
