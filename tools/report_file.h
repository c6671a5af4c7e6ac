// A report file read a screen at a time: its lines are found through the offsets of every
// 512th line, noted as the file is counted, so that a file of any size takes the same little
// memory and its first page shows before the rest is read. A preview of printed pages
// (output/preview_file.h) is also counted page by page: the line each page starts at is noted.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace orv {

class ReportFile {
 public:
  // A line longer than this many bytes is shown as several lines of at most this many.
  static constexpr size_t kMaxLine = 1024;

  ReportFile() = default;
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;
  ~ReportFile();

  // Opens a regular file; false, with why ("cannot be read", "is not a file"), otherwise.
  bool open(const std::string& path, std::string& why);
  // The file is a preview of pages: its first line is the preview's mark.
  bool paged() const { return paged_; }
  // Pages of a preview counted so far (each is counted at its form feed line).
  long pages() const { return static_cast<long>(pageMarks_.size()); }
  // The first line of page p (from 0) of those counted, and its lines: -1 while the line that
  // ends it (the next page's form feed, or the end of the file) is not counted yet.
  long pageFirst(long p) const { return pageMarks_.at(static_cast<size_t>(p)) + 1; }
  long pageLines(long p) const;
  // Counts until page p's lines are known (or the file is counted).
  void countPage(long p);
  // Lines first .. first + n - 1 (counted from 0, without their line ends; fewer at the end of
  // the file), counting the file as far as they reach. A read error ends the file there.
  std::vector<std::string> lines(long first, int n);
  // Counts about bytes more of the file; true once the whole file is counted.
  bool count(size_t bytes);
  // Counts the whole file.
  void countAll();
  // Lines counted so far; the file's lines once counted() is true.
  long known() const { return known_; }
  bool counted() const { return done_; }
  // The longest line counted so far, in bytes without a CR LF's carriage return, at most
  // kMaxLine.
  int widest() const { return widest_; }

 private:
  static constexpr long kStride = 512;
  void startLine(off_t at);

  int fd_ = -1;
  std::vector<off_t> marks_;  // where line k * kStride starts
  long known_ = 0;
  off_t pos_ = 0;       // how far the file is counted
  size_t lineLen_ = 0;  // bytes of the line being counted, so far
  bool cr_ = false;     // and whether the last of them is a carriage return
  bool done_ = false;
  int widest_ = 0;
  bool paged_ = false;
  char first_ = 0;               // the first byte of the line being counted
  std::vector<long> pageMarks_;  // the lines holding a preview's form feeds
  std::vector<char> countBuf_;
};

}  // namespace orv
