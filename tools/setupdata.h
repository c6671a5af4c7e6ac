// The files the setup tool carries with it: record layouts (layouts/), the help text (help/)
// and the records of new installations and of the demo company (setupdata/), by their path in
// the source tree.
#pragma once
#include <span>
#include <string>
#include <string_view>

namespace orv {

struct EmbeddedFile {
  std::string_view path;  // "layouts/IVJC.json"
  std::string_view data;
};

std::span<const EmbeddedFile> setupFiles();
// The contents of one of them; throws std::out_of_range for a path that is not built in.
std::string_view setupFile(std::string_view path);

}  // namespace orv
