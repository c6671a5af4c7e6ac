// The job-key levels of the job-cost module: record "R2" of JCONE gives each of the five
// segments of a job number its width, short name and description. The posting heads its recap
// with them; the printed form names them and cuts a job number by them.
#pragma once
#include <string>
#include <string_view>

#include "runtime/array1.h"

namespace orv {

constexpr int kJobLevels = 5;

// Segment i's width, short name and description, as stored (blank-padded).
struct JobSegments {
  Arr1<int, kJobLevels> width{};
  Arr1<std::string, kJobLevels> name{};
  Arr1<std::string, kJobLevels> desc{};
};
constexpr size_t kR2Len = 162, kR2NameLen = 10, kR2DescLen = 20;
constexpr size_t r2Width(int i) {
  return 2 + 32 * size_t(i - 1);
}
constexpr size_t r2Name(int i) {
  return r2Width(i) + 2;
}
constexpr size_t r2Desc(int i) {
  return r2Width(i) + 12;
}
// The segments of a record; a short record reads as blanks and zeros beyond its end.
JobSegments readR2(std::string_view rec);
// The record of segments (for fixtures and the demo).
std::string r2Record(const JobSegments& s);
// Where segment i starts in a job number (0-based): the widths before it, a negative one as 0.
int segmentStart(const JobSegments& s, int i);

}  // namespace orv
