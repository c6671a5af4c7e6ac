/*
 * Fills in mkdtemp and mkstemp templates under one directory; a tempFile loses its name at once,
 * so the open descriptor alone keeps it.
 */
#include "base/temp_files.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace orv {

std::string tempDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

std::string makeTempDirectory(const std::string& prefix) {
  std::string path = tempDirectory() + "/" + prefix + "XXXXXX";
  return ::mkdtemp(path.data()) ? path : std::string();
}

std::FILE* tempFile() {
  std::string path = tempDirectory() + "/orv-tmpXXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return nullptr;
  ::unlink(path.c_str());
  std::FILE* f = ::fdopen(fd, "w+b");
  if (!f) {
    // close may overwrite errno, which must still tell why fdopen failed.
    const int was = errno;
    ::close(fd);
    errno = was;
  }
  return f;
}

TempDirectory::~TempDirectory() {
  std::error_code ec;
  // With ec a failed removal is ignored instead of throwing from the destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace orv
