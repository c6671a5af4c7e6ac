// Fitting text to a width: the padding of screen fields, printed columns and record fields.
// Widths count bytes (CP437 characters).
#pragma once
#include <string>
#include <string_view>

namespace orv {

// out = text centred in exactly width characters (cut when longer); empty for width <= 0.
std::string CENTER(std::string_view text, int width);
// text cut or blank-padded to exactly width; empty for width <= 0.
std::string PADR(std::string_view text, int width);

}  // namespace orv
