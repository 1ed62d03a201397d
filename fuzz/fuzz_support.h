#pragma once
// What every fuzz target shares. A target defines LLVMFuzzerTestOneInput, VqFuzzSetUp (run
// once, before the first input) and VqFuzzSeeds (the small inputs it starts from, made by the
// target itself, so no corpus needs to be kept). Built with VQ_FUZZ the program is a libFuzzer
// fuzzer; otherwise it replays its seeds and the files it is given (replay_main.cpp).
//
// Inputs never end the process: every error the code under test reports is caught by the
// target. Standard output, where the pipeline prints its progress, goes to /dev/null.
// Threads: one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FuzzSeed {
  std::string name;
  std::string bytes;
};

void VqFuzzSetUp();
std::vector<FuzzSeed> VqFuzzSeeds();
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Called by libFuzzer before the first input (and by the replay main). With the environment
// variable VQ_FUZZ_WRITE_SEEDS=DIR it writes the target's seeds into DIR and exits.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace vqfuzz {

// A private folder of this process, removed at exit.
const std::string& ScratchDir();
// Writes `data` to ScratchDir()/name and returns the path.
std::string WriteScratch(const std::string& name, const std::uint8_t* data, std::size_t size);
std::string ReadWholeFile(const std::string& path);

}  // namespace vqfuzz
