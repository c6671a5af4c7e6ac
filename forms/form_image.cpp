/*
 * Writes a form's name and two page streams as one byte string and reads it back. The lengths come
 * before the contents, so the streams may hold any bytes, line ends included. Reading takes the
 * header apart from the front and accepts the rest only if it has exactly the announced size.
 */
#include "forms/form_image.h"

#include <charconv>

namespace orv {
namespace {

constexpr std::string_view kHead = "ORVFORM 1\n";

// A length and the blank or line end after it, taken from the front of s; nullopt when s does
// not start so.
std::optional<size_t> length(std::string_view& s, char after) {
  size_t n = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // The test for the end of the text must come before the look at *end.
  if (ec != std::errc() || end == s.data() || end == s.data() + s.size() || *end != after)
    return std::nullopt;
  s.remove_prefix(static_cast<size_t>(end - s.data()) + 1);
  return n;
}

}  // namespace

std::string formImageBytes(const FormImage& image) {
  return std::string(kHead) + std::to_string(image.name.size()) + " " +
         std::to_string(image.one.size()) + " " + std::to_string(image.two.size()) + "\n" +
         image.name + image.one + image.two;
}

std::optional<FormImage> readFormImage(std::string_view bytes) {
  if (!bytes.starts_with(kHead)) return std::nullopt;
  bytes.remove_prefix(kHead.size());
  const std::optional<size_t> name = length(bytes, ' '), one = length(bytes, ' '),
                              two = length(bytes, '\n');
  // Each subtraction runs only after the earlier length is known to fit, so the unsigned values
  // cannot wrap. Lengths 4, 10 and 0 need exactly 14 bytes.
  if (!name || !one || !two || *name > bytes.size() || *one > bytes.size() - *name ||
      *two != bytes.size() - *name - *one)
    return std::nullopt;
  FormImage image;
  image.name = bytes.substr(0, *name);
  image.one = bytes.substr(*name, *one);
  image.two = bytes.substr(*name + *one);
  return image;
}

}  // namespace orv
