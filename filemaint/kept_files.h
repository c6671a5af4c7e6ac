// The record files a user keeps by hand, as file maintenance offers them.
#pragma once
#include <span>
#include <string_view>

namespace orv {

struct KeptFile {
  std::string_view title;  // as the list shows it
  std::string_view file;   // the record file's name
};

std::span<const KeptFile> keptFiles();
// The entry of file, nullptr when file maintenance does not keep it.
const KeptFile* keptFile(std::string_view file);

}  // namespace orv
