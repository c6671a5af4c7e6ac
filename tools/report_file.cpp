#include "tools/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "output/preview_file.h"

namespace orv {
namespace {

constexpr size_t kChunk = 64 * 1024;       // read for a screen of lines
constexpr size_t kCountChunk = 1024 * 1024;  // read for the count

}  // namespace

ReportFile::~ReportFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool ReportFile::open(const std::string& path, std::string& why) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    why = "cannot be read";
    return false;
  }
  // A device or a pipe has no end to count to and cannot be paged back.
  if (!S_ISREG(st.st_mode)) {
    why = "is not a file";
    return false;
  }
  const std::string mark = std::string(print::kPreviewMark) + '\n';
  std::string head(mark.size(), '\0');
  paged_ = ::pread(fd_, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) &&
           head == mark;
  return true;
}

long ReportFile::pageLines(long p) const {
  if (p + 1 < pages()) return pageMarks_[static_cast<size_t>(p + 1)] - pageFirst(p);
  return done_ ? known_ - pageFirst(p) : -1;
}

void ReportFile::countPage(long p) {
  while (!done_ && pages() <= p + 1) count(kChunk);
}

void ReportFile::startLine(off_t at) {
  if (known_ % kStride == 0) marks_.push_back(at);
  ++known_;
}

// A line of L bytes is shown as lines starting at its bytes 0, kMaxLine, 2 * kMaxLine ... below
// L, and as one empty line when L is 0.
bool ReportFile::count(size_t bytes) {
  if (done_ || fd_ < 0) return true;
  countBuf_.resize(kCountChunk);
  char* buf = countBuf_.data();
  size_t read = 0;
  while (read < bytes) {
    const ssize_t n = ::pread(fd_, buf, kCountChunk, pos_);
    if (n <= 0) {
      done_ = true;
      return true;
    }
    size_t p = 0;
    while (p < static_cast<size_t>(n)) {
      const void* nl = std::memchr(buf + p, '\n', static_cast<size_t>(n) - p);
      const size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - buf)
                            : static_cast<size_t>(n);
      const size_t len = end - p;
      // Shown lines that start inside these bytes.
      for (size_t k = (lineLen_ + kMaxLine - 1) / kMaxLine * kMaxLine; k < lineLen_ + len;
           k += kMaxLine)
        startLine(pos_ + static_cast<off_t>(p + (k - lineLen_)));
      if (lineLen_ == 0 && len > 0) first_ = buf[p];
      lineLen_ += len;
      if (len > 0) cr_ = buf[end - 1] == '\r';
      if (!nl) break;
      if (lineLen_ == 0) startLine(pos_ + static_cast<off_t>(end));
      if (paged_ && lineLen_ == 1 && first_ == '\f') pageMarks_.push_back(known_ - 1);
      // A line's width is without the carriage return of a CR LF end.
      const size_t width = lineLen_ - (lineLen_ > 0 && cr_ ? 1 : 0);
      widest_ = std::max(widest_, static_cast<int>(std::min(width, kMaxLine)));
      lineLen_ = 0, cr_ = false;
      p = end + 1;
    }
    if (lineLen_ > 0) widest_ = std::max(widest_, static_cast<int>(std::min(lineLen_, kMaxLine)));
    pos_ += n;
    read += static_cast<size_t>(n);
  }
  return false;
}

void ReportFile::countAll() {
  while (!count(kCountChunk * 16)) {
  }
}

std::vector<std::string> ReportFile::lines(long first, int n) {
  std::vector<std::string> out;
  if (first < 0 || n <= 0) return out;
  while (!done_ && known_ <= first + n) count(kChunk);
  if (first >= known_) return out;
  const size_t mark = static_cast<size_t>(first / kStride);
  long skip = first - static_cast<long>(mark) * kStride;
  off_t at = marks_[mark];
  std::string line;
  bool inLine = false;  // bytes of the line read, or a line end due
  char buf[kChunk];
  const auto emit = [&] {
    if (skip > 0) {
      --skip;
    } else {
      out.push_back(line);
    }
    line.clear();
  };
  while (static_cast<int>(out.size()) < n) {
    const ssize_t got = ::pread(fd_, buf, sizeof buf, at);
    if (got <= 0) break;
    for (ssize_t i = 0; i < got && static_cast<int>(out.size()) < n; ++i) {
      if (buf[i] == '\n') {
        if (!line.empty() || !inLine) emit();
        inLine = false;
        continue;
      }
      if (line.size() == kMaxLine) emit();
      line += buf[i];
      inLine = true;
    }
    at += got;
  }
  if (!line.empty() && static_cast<int>(out.size()) < n) emit();
  for (std::string& l : out)
    if (!l.empty() && l.back() == '\r') l.pop_back();
  return out;
}

}  // namespace orv
