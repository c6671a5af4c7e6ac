/*
 * Packs a formula's expression and output format into a definition string, and reads or checks
 * such a string. FORMREAD tolerates wrong lengths, while formulaFault reports them.
 */
#include "forms/formula_def.h"

#include <algorithm>

#include "base/bytes.h"

namespace orv {

std::string FORMDEF(std::string_view expression, std::string_view format) {
  // Trimming comes before the lengths are taken, so the stored lengths match the stored texts.
  const std::string e = rtrim(expression), f = rtrim(format);
  return mki(e.size()) + mki(f.size()) + e + f;
}

FormulaDef FORMREAD(std::string_view definition) {
  // A negative length counts as 0 so that the cast cannot turn it into a huge one.
  const size_t l1 = static_cast<size_t>(std::max<int16_t>(0, getI16(definition, 0)));
  const size_t l2 = static_cast<size_t>(std::max<int16_t>(0, getI16(definition, 2)));
  const std::string_view body = definition.size() > 4 ? definition.substr(4) : std::string_view{};
  FormulaDef d;
  d.expression = body.substr(0, std::min(l1, body.size()));
  if (l1 < body.size()) d.format = body.substr(l1, l2);
  return d;
}

std::string formulaFault(std::string_view definition) {
  if (definition.size() < 4) return "a formula definition shorter than its lengths";
  const int l1 = getI16(definition, 0), l2 = getI16(definition, 2);
  if (l1 < 0 || l2 < 0 || 4 + static_cast<size_t>(l1) + static_cast<size_t>(l2) != definition.size())
    return "a formula definition whose lengths do not match its size";
  return "";
}

std::string FORMDESC(std::string_view format) {
  // The size lands at offset 9 and the kind at 12, where parseDesc looks. The default format gives
  // size 15.
  return std::string(9, '\0') + mki(rtrim(format).size()) + '\0' + 'F';
}

}  // namespace orv
