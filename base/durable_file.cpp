/*
 * Writes files through to the disk: replaceFile fills and syncs a temporary file, renames it over
 * the target and then syncs the directory that holds the name.
 */
#include "base/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/filemode.h"

namespace orv {

std::string writeSynced(const std::string& path, std::string_view bytes) {
  const int fd = openShared(path, O_WRONLY | O_TRUNC);
  if (fd < 0) return std::strerror(errno);
  std::string why;
  // write may take only part of the bytes, so put counts what is done; an interrupted call is
  // repeated.
  for (size_t put = 0; why.empty() && put < bytes.size();) {
    ssize_t k = ::write(fd, bytes.data() + put, bytes.size() - put);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) why = k < 0 ? std::strerror(errno) : "nothing written";
    if (k > 0) put += size_t(k);
  }
  if (why.empty() && ::fsync(fd) != 0) why = std::strerror(errno);
  // A failed close counts too, but an earlier reason is kept.
  if (::close(fd) != 0 && why.empty()) why = std::strerror(errno);
  return why;
}

bool syncDirectory(const std::filesystem::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool ok = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  return ok;
}

std::string replaceFile(const std::string& path, std::string_view bytes) {
  // Beside the target, because rename works only within one file system.
  const std::string tmp = path + ".new" + std::to_string(::getpid());
  ::unlink(tmp.c_str());
  std::string why = writeSynced(tmp, bytes);
  if (why.empty() && ::rename(tmp.c_str(), path.c_str()) != 0) why = std::strerror(errno);
  if (!why.empty()) {
    ::unlink(tmp.c_str());
    return why;
  }
  if (!syncDirectory(std::filesystem::path(path).parent_path())) return std::strerror(errno);
  return "";
}

}  // namespace orv
