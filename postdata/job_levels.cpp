/*
 * Reads and writes the R2 record through the same offset functions, so both directions agree, and
 * adds up widths to cut a job number.
 */
#include "postdata/job_levels.h"

#include <algorithm>

#include "base/bytes.h"

namespace orv {

JobSegments readR2(std::string_view r) {
  JobSegments s;
  for (int i = 1; i <= kJobLevels; ++i) {
    s.width[i] = getI16(r, r2Width(i));
    s.name[i] = getText(r, r2Name(i), kR2NameLen);
    s.desc[i] = getText(r, r2Desc(i), kR2DescLen);
  }
  return s;
}

std::string r2Record(const JobSegments& s) {
  std::string r(kR2Len, ' ');
  putText(r, 0, 2, "R2");
  for (int i = 1; i <= kJobLevels; ++i) {
    putI16(r, r2Width(i), s.width[i]);
    putText(r, r2Name(i), kR2NameLen, s.name[i]);
    putText(r, r2Desc(i), kR2DescLen, s.desc[i]);
  }
  return r;
}

int segmentStart(const JobSegments& s, int i) {
  int from = 0;
  // Widths 3, -1 and 4 put segment 4 at 3 + 0 + 4 = 7.
  for (int k = 1; k < i; ++k) from += std::max(0, s.width[k]);
  return from;
}

}  // namespace orv
