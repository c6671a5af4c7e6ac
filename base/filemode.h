// Modes of the files and directories the programs create. An installation is shared by a group
// of users, so files are 0660 and directories 0770, less the umask; orvane.toml alone is its
// owner's (0600), for it holds the dictionary owner name.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace orv {

constexpr mode_t kFileMode = 0660, kDirMode = 0770, kPrivateFileMode = 0600;

// open(2) creating a missing file with the shared mode.
inline int openShared(const std::string& path, int flags) {
  return ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC, kFileMode);
}

// Creates path empty with the shared mode when it does not exist, so that a stream or library
// that opens it next keeps that mode. An existing file is not even opened: closing a descriptor
// would drop the record locks this process holds on it.
inline void createShared(const std::string& path) {
  const int fd = openShared(path, O_WRONLY | O_EXCL);
  if (fd >= 0) ::close(fd);
}

// dir and its missing parents, made with the shared directory mode; each one made is added to
// made when given. False with ec set on failure.
inline bool makeSharedDirs(const std::filesystem::path& dir, std::error_code& ec,
                           std::vector<std::filesystem::path>* made = nullptr) {
  ec.clear();
  std::filesystem::path p;
  for (const auto& part : dir) {
    p /= part;
    if (::mkdir(p.c_str(), kDirMode) == 0) {
      if (made) made->push_back(p);
    } else if (errno != EEXIST) {
      ec.assign(errno, std::generic_category());
      return false;
    }
  }
  if (!std::filesystem::is_directory(dir, ec)) {
    if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
    return false;
  }
  return true;
}

}  // namespace orv
