/*
 * Gives tests folders that vanish with the object that made them, and helpers to write and read
 * whole files as raw bytes. An OutputDir stays on disk instead when VQ_KEEP_OUTPUT names a folder.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/files.h"

namespace VQ::Test {

TempDir::TempDir() {
  // An unset and an empty TMPDIR both lead to /tmp.
  const char* base = std::getenv("TMPDIR");
  path_ = VQ::Platform::MakePrivateDir(base && *base ? base : "/tmp", "vqtest-");
  if (path_.empty()) throw std::runtime_error("cannot create a test folder");
}

TempDir::~TempDir() { VQ::Platform::RemoveTree(path_); }

OutputDir::OutputDir(const std::string& name) {
  const char* keep = std::getenv("VQ_KEEP_OUTPUT");
  if (keep && *keep) {
    kept_ = true;
    path_ = std::string(keep) + "/" + name;
    // The kept path is the same in each run, so results of an earlier run must go first or they
    // would mix with the new ones.
    VQ::Platform::RemoveTree(path_);
    std::error_code ec;
    std::filesystem::create_directories(path_, ec);
    if (ec) throw std::runtime_error("cannot create " + path_ + ": " + ec.message());
    return;
  }
  const char* base = std::getenv("TMPDIR");
  path_ = VQ::Platform::MakePrivateDir(base && *base ? base : "/tmp", "vqout-");
  if (path_.empty()) throw std::runtime_error("cannot create a test folder");
}

OutputDir::~OutputDir() {
  if (!kept_) VQ::Platform::RemoveTree(path_);
}

bool WriteFileText(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out);
}

// A file that can't be opened gives an empty string, just like an empty file.
std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace VQ::Test
