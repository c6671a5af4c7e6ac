// The readers of what the designer and the printer hand on: a preview file in the report
// viewer (its pages cover its lines, each line decodes to one attribute a character) and a
// form image (accepted only as the very bytes its writer makes).
#include "forms/form_image.h"
#include "output/preview_file.h"
#include "tests/fuzz/fuzz.h"
#include "tools/report_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orv;
  const std::string_view in = fuzz::bytes(data, size);
  if (const std::optional<FormImage> image = readFormImage(in))
    fuzz::check(formImageBytes(*image) == in, "a form image is read only as it is written");

  // The same bytes as a preview's pages, after its mark.
  const std::string path =
      fuzz::writeScratch("PREVIEW", std::string(print::kPreviewMark) + "\n" + std::string(in));
  ReportFile f;
  std::string why;
  fuzz::check(f.open(path, why) && f.paged(), "a file with the mark is a preview");
  f.countAll();
  long next = 1;  // the mark is line 0; lines before the first form feed are no page's
  for (long p = 0; p < f.pages(); ++p) {
    fuzz::check(p == 0 ? f.pageFirst(p) > next : f.pageFirst(p) == next + 1,
                "a page starts after its form feed line");
    fuzz::check(f.pageLines(p) >= 0, "a counted page has its lines");
    next = f.pageFirst(p) + f.pageLines(p);
    for (const std::string& l : f.lines(f.pageFirst(p), 66)) {
      const print::PreviewLine d = print::decodePreviewLine(l);
      fuzz::check(d.text.size() == d.attribute.size(), "one attribute a character");
      for (unsigned char a : d.attribute) fuzz::check(a <= 3, "attributes 0-3");
    }
  }
  fuzz::check(f.pages() == 0 || next == f.known(), "the last page ends with the file");
  return 0;
}
