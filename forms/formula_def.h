// A formula's records: the definition string (expression and output format) kept in the
// group's formula rows, and the 13-byte descriptor of its entry in the field list.
#pragma once
#include <string>
#include <string_view>

namespace orv {

// Field names, output formats and expressions as the dialogs take them.
constexpr int kFieldNameLen = 20, kFormatLen = 20, kExprLen = 180;
constexpr std::string_view kDefaultFormat = "-###,###,###.##";

// The definition string: expression length, format length (16-bit each), expression, format,
// both without trailing blanks.
std::string FORMDEF(std::string_view expression, std::string_view format);
struct FormulaDef {
  std::string expression, format;
  bool operator==(const FormulaDef&) const = default;
};
// A definition string read back; lengths that run past its end take what is there.
FormulaDef FORMREAD(std::string_view definition);
// Why a definition string is not whole ("" when it is): shorter than its two lengths, or the
// lengths do not add up to its size.
std::string formulaFault(std::string_view definition);
// The 13-byte field descriptor of a formula: nine 0 bytes, the format's length as the size,
// no decimals, "F".
std::string FORMDESC(std::string_view format);

}  // namespace orv
