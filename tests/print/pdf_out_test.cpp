// The PDF writer on a disk that fills part way: whatever write fails, the file is not said to
// be whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

#include "output/page.h"
#include "output/writer.h"
#include "tests/runtime/tmpdir.h"

namespace orv {
namespace {

// A page of text in two faces, so the file holds two fonts' streams.
print::Page invoicePage() {
  print::Page p;
  for (int n = 0; n < 60; ++n) {
    std::string text =
        "LINE " + std::to_string(n) + " ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 abcdefghijklmno";
    p.lines.push_back({text, {{5, 10}, {static_cast<int>(text.size()) - 5, 0}}});
  }
  return p;
}

// Writes one page to path with the files of this process limited to limit bytes (0: none);
// finish()'s answer.
bool writeLimited(const std::string& path, rlim_t limit, std::string& error) {
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &old);
  rlimit was{};
  ::getrlimit(RLIMIT_FSIZE, &was);
  auto w = print::pdfWriter(path);
  if (limit) {
    rlimit lim = was;
    lim.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &lim);
  }
  const bool ok = w->page(invoicePage()) && w->finish();
  ::setrlimit(RLIMIT_FSIZE, &was);
  ::sigaction(SIGXFSZ, &old, nullptr);
  error = w->error();
  return ok;
}

// The writes at the end are the fonts' streams; the disk filling at any of them fails the file.
TEST(PdfOut, ADiskFillingAtAnyPointFailsTheFile) {
  TempDir tmp;
  std::string error;
  ASSERT_TRUE(writeLimited((tmp / "whole.pdf").string(), 0, error)) << error;
  const auto whole = std::filesystem::file_size(tmp / "whole.pdf");
  int tried = 0;
  for (rlim_t limit = 1024; limit < whole; limit += 1024, ++tried) {
    SCOPED_TRACE(limit);
    EXPECT_FALSE(writeLimited((tmp / "part.pdf").string(), limit, error));
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
  }
  EXPECT_GT(tried, 4);
}

}  // namespace
}  // namespace orv
