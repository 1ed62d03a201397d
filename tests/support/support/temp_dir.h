#pragma once
// A private temporary folder for one test, removed with everything in it afterwards.
#include <string>

namespace VQ::Test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Writes `content` to `path`; returns false on failure.
bool WriteFileText(const std::string& path, const std::string& content);
// The whole content of `path` ("" when it cannot be read).
std::string ReadFileText(const std::string& path);

}  // namespace VQ::Test
