// Files for tests: a scratch directory removed afterwards, and whole files read and written.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace orv {

// The bytes of the file at p; empty when it cannot be read.
inline std::string readText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void writeText(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

class TempDir {
 public:
  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "orvtest.XXXXXX").string();
    path_ = ::mkdtemp(templ.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::filesystem::path operator/(const std::string& rel) const {
    return std::filesystem::path(path_) / rel;
  }
  // Writes text to the file rel (directories created); returns its path.
  std::string write(const std::string& rel, const std::string& text) const {
    std::filesystem::path p = *this / rel;
    std::filesystem::create_directories(p.parent_path());
    writeText(p, text);
    return p.string();
  }
  std::string read(const std::string& rel) const { return readText(*this / rel); }
  void mkdir(const std::string& rel) const { std::filesystem::create_directories(*this / rel); }

 private:
  std::string path_;
};

}  // namespace orv
