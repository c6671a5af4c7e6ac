/*
 * Derives a file's directory from the upper-cased form of its name and completes the owner string.
 * The tests run in order and the first match decides, so a GL name ending in .ZDF goes to
 * RESOURCE, not to the company directory.
 */
#include "forms/file_path.h"

#include "base/text.h"
#include "runtime/system.h"

namespace orv {

void FPATH(std::string_view name, int /*reserved*/, std::string& directory, std::string& owner) {
  const std::string n = upper(name);
  const std::string ext = n.size() >= 4 ? n.substr(n.size() - 4) : n;
  // Done before the drive test, so names with a drive get their owner too.
  owner = (ext == ".DDF" ? dictionaryOwner() : owner) + '\0';
  if (n.find(':') != std::string::npos) {
    directory.clear();
    return;
  }
  const std::string root = SYSROOT();
  // The first two characters of the root are dropped so that the MODDRIVE result can take their
  // place.
  const std::string rest = root.size() > 2 ? root.substr(2) : std::string();
  const std::string module = n.substr(0, 2);
  const bool dotted = n.find('.') != std::string::npos;
  if (ext == ".ZDF" || ext == ".DDF")
    directory = MODDRIVE("LOW") + rest + "\\RESOURCE";
  else if (n.starts_with("UT") && !dotted)
    directory = root + "\\" + STATION();
  else if (!dotted || (n.starts_with("GL") && n.find(".TMP") == std::string::npos))
    directory = MODDRIVE(module) + rest + "\\" + COMPANY();
  else
    directory = MODDRIVE(module + "W") + rest + "\\" + WORKDIR();
}

}  // namespace orv
