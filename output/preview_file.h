// The preview the report viewer shows page by page: composed pages as a file of CP437 lines.
// Its first line is kPreviewMark; each page starts with a line holding one form feed. In a line,
// ESC and a digit 0-3 start a run of that print attribute (0 normal, 1 bold, 2 underline,
// 3 italic), and ESC and a character from '@' to '_' stand for the control byte 0-31, so that
// no byte of the text ends a line or makes a page. Each line starts normal.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "output/page.h"

namespace orv::print {

inline constexpr std::string_view kPreviewMark = "\x1bpreview";

// The lines of a page as the file holds them, the form feed line first.
std::string previewPage(const Page& p);

// One line of a preview page: its characters and each one's print attribute (0-3).
struct PreviewLine {
  std::string text;
  std::vector<unsigned char> attribute;
};
// A line of the file (without its line end) decoded; an ESC before anything else is a
// character of its own.
PreviewLine decodePreviewLine(std::string_view bytes);

}  // namespace orv::print
