// A dialog's frame from its picture: the dialog's lines as text with box characters, written
// in the source as UTF-8 and kept as CP437, with the values of its fields put into them and the
// whole drawn line by line in the current colours.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class Picture {
 public:
  // The lines of a picture, each UTF-8 text of code page 437's glyphs.
  explicit Picture(std::span<const std::string_view> lines);
  // Writes CP437 text into line `line` from character `col` (both from 1); the line keeps its
  // length, what reaches past its end is cut. A line outside the picture is a programming error
  // (std::out_of_range).
  Picture& put(int line, int col, std::string_view text);
  // Draws the lines one below the other from (row, col) with PROW.
  void draw(int row, int col) const;
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace orv
