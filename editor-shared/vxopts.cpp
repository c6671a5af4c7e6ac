/*
 * Carries the colour schemes and three editor options between memory and one fixed-layout record
 * of CONFIGFILE; OPTSAVE must write each value at the offset where OPTLOAD reads it.
 */
#include "editor-shared/vxopts.h"

#include <fstream>
#include <iterator>

#include "runtime/bytes.h"
#include "runtime/dospath.h"
#include "screen/orvcolor.h"

namespace orv {
namespace {

constexpr int kSchemes = 13, kOptionsEnd = 58;

}  // namespace

void OPTLOAD(VxState& S) {
  // Set before the file is tried, so these defaults stand on each early return.
  S.RESWIN = 1;
  S.OVERHANG = 0;
  auto path = hostPath(S.CONFIGFILE);
  if (!path) return;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return;
  std::string rec;
  rec.resize(kOptRecord);
  in.read(rec.data(), kOptRecord);
  rec.resize(static_cast<size_t>(in.gcount()));
  // Thirteen colour pairs of 4 bytes fill offsets 0 to 51 and three 2-byte options end at 58; from
  // a shorter record nothing is taken.
  if (rec.size() < static_cast<size_t>(kOptionsEnd)) return;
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
    putI16(rec, static_cast<size_t>(4 * (n - 1)), static_cast<int16_t>(p.fg));
    putI16(rec, static_cast<size_t>(4 * (n - 1) + 2), static_cast<int16_t>(p.bg));
  }
  putI16(rec, 52, S.RESWIN);
  putI16(rec, 54, S.OVERHANG);
  putI16(rec, 56, S.ANCHOR);
  auto path = hostPath(S.CONFIGFILE);
  if (!path) return false;
  // Record 1 only: whatever follows it in an existing file stays.
  std::fstream f(*path, std::ios::binary | std::ios::in | std::ios::out);
  // Opening for update does not create a file, so an absent one is created here.
  if (!f) f.open(*path, std::ios::binary | std::ios::out | std::ios::trunc);
  if (!f) return false;
  f.seekp(0);
  f.write(rec.data(), kOptRecord);
  return static_cast<bool>(f.flush());
}

}  // namespace orv
