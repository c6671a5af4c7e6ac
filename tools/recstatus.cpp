/*
 * Puts record manager statuses into words from one table, which statusMessage searches and
 * statusTexts hands out whole.
 */
#include "tools/recstatus.h"

namespace orv {
namespace {

// The search takes the first match, so a number may stand here only once. The ascending order is
// for readers; the code does not depend on it.
constexpr std::pair<int, const char*> kTexts[] = {
    {1, "invalid operation"},
    {2, "i/o error"},
    {3, "file not open"},
    {4, "key value not found"},
    {5, "duplicate key value"},
    {6, "invalid key number"},
    {7, "different key number"},
    {8, "invalid positioning"},
    {9, "end of file"},
    {10, "modifiable key value error"},
    {11, "invalid file name"},
    {12, "file not found"},
    {18, "disk full"},
    {20, "record manager inactive"},
    {22, "data buffer too short"},
    {27, "invalid key position"},
    {28, "invalid record length"},
    {29, "invalid key length"},
    {30, "not a record file"},
    {37, "transaction active"},
    {39, "no transaction active"},
    {40, "too many files in transaction"},
    {43, "invalid record address"},
    {46, "access denied: owner name"},
    {49, "invalid key type"},
    {50, "owner name already set"},
    {51, "invalid owner name"},
    {59, "file already exists"},
    {80, "record changed by another station"},
    {81, "lock error"},
    {84, "record in use"},
    {85, "file in use"},
    {91, "server error"},
    {93, "incompatible lock type"},
    {99, "record manager error"},
};

}  // namespace

// The span points into the static table, so it stays valid for the whole run and nothing is
// copied.
std::span<const std::pair<int, const char*>> statusTexts() {
  return kTexts;
}

// 12 gives "file not found (status 12)"; 13 is not in the table and gives "status 13".
std::string statusMessage(int status) {
  const std::string n = "status " + std::to_string(status);
  for (auto [s, text] : kTexts)
    if (s == status) return std::string(text) + " (" + n + ")";
  return n;
}

}  // namespace orv
