/*
 * Moves the colour pairs and the three options between memory and the first record of CONFIGFILE.
 * Load and save use the same byte offsets, so a change in one must be matched in the other.
 */
#include "editor-shared/options_file.h"

#include <optional>

#include "base/bytes.h"
#include "editor-shared/editor_colors.h"
#include "runtime/dosfiles.h"
#include "screen/color_schemes.h"

namespace orv {
namespace {

// Thirteen pairs of 4 bytes fill offsets 0-51 and three 2-byte options fill 52-57, so a usable
// record has at least 58 bytes.
constexpr int kOptionsEnd = 58;

}  // namespace

void OPTLOAD(VxState& S) {
  S.RESWIN = 1;
  S.OVERHANG = 0;
  const std::optional<std::string> head = readHead(S.CONFIGFILE, kOptRecord);
  if (!head || head->size() < static_cast<size_t>(kOptionsEnd)) return;
  const std::string& rec = *head;
  for (int n = 1; n <= kSchemes; ++n)
    PUTCLR(n, getI16(rec, static_cast<size_t>(4 * (n - 1))),
           getI16(rec, static_cast<size_t>(4 * (n - 1) + 2)));
  S.RESWIN = getI16(rec, 52);
  S.OVERHANG = getI16(rec, 54);
  S.ANCHOR = getI16(rec, 56);
}

bool OPTSAVE(const VxState& S) {
  std::string rec(kOptRecord, '\0');
  for (int n = 1; n <= kSchemes; ++n) {
    ColorPair p = GETCLR(n);
    putI16(rec, static_cast<size_t>(4 * (n - 1)), p.fg);
    putI16(rec, static_cast<size_t>(4 * (n - 1) + 2), p.bg);
  }
  putI16(rec, 52, S.RESWIN);
  putI16(rec, 54, S.OVERHANG);
  putI16(rec, 56, S.ANCHOR);
  // Record 1 only: whatever follows it in an existing file stays.
  return writeHead(S.CONFIGFILE, rec);
}

}  // namespace orv
