/*
 * Holds the fixed table behind both the menu and the --file lookup; its order is the menu's order.
 */
#include "filemaint/kept_files.h"

#include "base/text.h"

namespace orv {
namespace {

constexpr KeptFile kFiles[] = {
    {"Customers", "ARCUST"},      {"Jobs", "JCJOB"},           {"Items", "IVITEM"},
    {"Item locations", "IVLOC"},  {"Cost codes", "JCCOST"},    {"Terms codes", "ARTERMS"},
    {"Salespeople", "ARSLSP"},    {"Job-key levels", "JCONE"}, {"Invoice printers", "UTPRNTR"},
};

}  // namespace

std::span<const KeptFile> keptFiles() {
  return kFiles;
}

const KeptFile* keptFile(std::string_view file) {
  // The argument is upper-cased before the exact comparison, so arcust finds ARCUST.
  for (const KeptFile& k : kFiles)
    if (k.file == upper(file)) return &k;
  return nullptr;
}

}  // namespace orv
