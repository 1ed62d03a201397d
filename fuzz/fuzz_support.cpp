/*
 * Gives a fuzz target a private folder, whole-file reads and writes, and the start-up step that
 * runs before its first input. The folder is made by the first ScratchDir() call, which also
 * registers its removal at exit, so a process that never asks for it leaves none behind. Start-up
 * silences output first, then runs the target's set-up, and only then asks for seeds, because
 * building them may rely on that set-up.
 */
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <wx/log.h>

namespace vqfuzz {
namespace {

std::string MakeScratch() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/vqfuzz-XXXXXX";
  // mkdtemp writes the final name over the X characters, so it needs a writable, zero-terminated
  // copy.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) {
    std::perror("vqfuzz: cannot make a scratch folder");
    std::abort();
  }
  return buf.data();
}

void RemoveScratch() {
  // The error_code overload keeps a failed removal from throwing inside an exit handler.
  std::error_code ec;
  std::filesystem::remove_all(ScratchDir(), ec);
}

}  // namespace

const std::string& ScratchDir() {
  // Never destroyed: the exit handler that removes the folder still reads it.
  static const std::string* const dir = [] {
    auto* d = new std::string(MakeScratch());
    std::atexit(RemoveScratch);
    return d;
  }();
  return *dir;
}

std::string WriteScratch(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::string path = ScratchDir() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace vqfuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The code under test prints progress lines; libFuzzer reports on the error stream.
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    // Text buffered so far must leave before descriptor 1 is redirected, or it would be lost to
    // /dev/null.
    std::fflush(stdout);
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
  }
  wxLog::EnableLogging(false);
  VqFuzzSetUp();
  if (const char* dir = std::getenv("VQ_FUZZ_WRITE_SEEDS")) {
    std::filesystem::create_directories(dir);
    for (const FuzzSeed& s : VqFuzzSeeds()) {
      std::ofstream out(std::string(dir) + "/" + s.name, std::ios::binary | std::ios::trunc);
      out << s.bytes;
    }
    std::exit(0);
  }
  return 0;
}
