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

// The folder of an output test's files. With VQ_KEEP_OUTPUT set (beside VQ_TEST_OUTPUT, which
// names the folder of the pictures GUI tests leave), "$VQ_KEEP_OUTPUT/<name>", emptied first and
// kept afterwards for a look at the files; otherwise a private temporary folder removed with
// everything in it.
class OutputDir {
 public:
  explicit OutputDir(const std::string& name);
  ~OutputDir();
  OutputDir(const OutputDir&) = delete;
  OutputDir& operator=(const OutputDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  bool kept() const { return kept_; }

 private:
  std::string path_;
  bool kept_ = false;
};

// Writes `content` to `path`; returns false on failure.
bool WriteFileText(const std::string& path, const std::string& content);
// The whole content of `path` ("" when it cannot be read).
std::string ReadFileText(const std::string& path);

}  // namespace VQ::Test
