// Where the programs put their temporary files: the directory TMPDIR names, else /tmp. Every
// temporary file and directory of the system is made here, so that one setting moves them all.
#pragma once
#include <cstdio>
#include <string>

namespace orv {

// TMPDIR when it is set and not empty, else "/tmp"; whether it exists is not looked at.
std::string tempDirectory();

// A new directory of the user's alone in tempDirectory(), named prefix and six letters, for the
// caller to remove; "" with errno set when it cannot be made.
std::string makeTempDirectory(const std::string& prefix);

// An unnamed file in tempDirectory(), open to read and write and gone when closed; nullptr with
// errno set when it cannot be made.
std::FILE* tempFile();

// A directory made by makeTempDirectory, removed with what is in it when the object goes.
class TempDirectory {
 public:
  // path() is "" (errno set) when it could not be made.
  explicit TempDirectory(const std::string& prefix) : path_(makeTempDirectory(prefix)) {}
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace orv
