// A form's pages in one file: how the designer hands the form being edited, saved or not, to the
// printer for a preview. Nothing in a file is trusted: its pages are read by readPage as stored
// pages are, and a file that is not one whole image is refused.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace orv {

struct FormImage {
  std::string name;      // the form's name, as the designer shows it
  std::string one, two;  // the page streams (forms/page.h); two is "" for a form without one
  bool operator==(const FormImage&) const = default;
};

// The bytes of the file: a line "ORVFORM 1", a line of the three lengths, then the name and
// the two streams.
std::string formImageBytes(const FormImage& image);
// The image of a file's bytes; nullopt when they are not one whole image.
std::optional<FormImage> readFormImage(std::string_view bytes);

}  // namespace orv
