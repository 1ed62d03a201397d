// Replays a target's seeds and the files or folders named on the command line, each input once,
// without libFuzzer: the regular builds run every target this way under CTest.
#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"

namespace {

void Run(const std::string& bytes) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  std::size_t count = 0;
  for (const FuzzSeed& s : VqFuzzSeeds()) {
    Run(s.bytes);
    ++count;
  }
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path p(argv[i]);
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) {
      for (const auto& e : std::filesystem::directory_iterator(p)) {
        if (!e.is_regular_file()) continue;
        Run(vqfuzz::ReadWholeFile(e.path().string()));
        ++count;
      }
    } else {
      Run(vqfuzz::ReadWholeFile(p.string()));
      ++count;
    }
  }
  std::fprintf(stderr, "replayed %zu inputs without a fault\n", count);
  return 0;
}
