// Kernel programs on the OpenCL device: a cold build from source (each run's text differs by a
// comment, so neither our cache nor PoCL's own one has it) and a warm start, loading the cached
// binary and creating a kernel from it, for each shipped program. Informational on PoCL; the
// warm start is what every GPU user pays.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_device.h"
#include "oclgpubaseitem/ocl_gpu_base_item.h"
#include "oclgpubaseitem/ocl_gpu_env.h"
#include "oclgpubaseitem/ocl_program_source.h"

namespace {

struct Program {
  const char* file;
  const char* cacheName;
  const char* kernel;
};

// The benchmarks pick an entry by index through state.range(0), so the DenseRange(0, 1) at the
// registrations has to grow along with this table.
const Program kPrograms[] = {
    {"enGPUBasicImpls.cl", "VQGPU_BASIC_IMPLS.kernel", "ZoomBL_UCHAR_RGB_2_UCHAR_RGB"},
    {"enGPUNonBlockMask.cl", "VQGPU_MASK.kernel", "ResizeMaskBL_UCHAR"},
};

using Bench = BenchDevice;
Bench& Setup() { return TheBenchDevice(); }

// The text travels with its length, since the users below take both and do not look for a
// terminator.
struct Loaded {
  std::unique_ptr<char[]> text;
  std::size_t length = 0;
};

bool LoadText(const Program& p, Loaded& out) {
  out.text = LoadEncryptedKernelFile(std::string(VQ_GPU_KERNEL_DIR) + p.file, &out.length);
  return out.text != nullptr;
}

// On false the state already holds the skip message, so the caller must return without entering
// its timing loop. The device is checked before the file is read.
bool Ready(benchmark::State& state, Loaded& text) {
  Bench& b = Setup();
  if (!b.env) {
    state.SkipWithError(b.error.c_str());
    return false;
  }
  if (!LoadText(kPrograms[state.range(0)], text)) {
    state.SkipWithError("kernel file missing or not decipherable");
    return false;
  }
  state.SetLabel(kPrograms[state.range(0)].file);
  return true;
}

// Program and item are new on every call, so nothing held in them carries over from one call to
// the next; a warm call can find its binary only through the cache folder.
bool LoadAndCreate(const Program& p, const char* text, std::size_t length) {
  OCLProgramSource program;
  program.cacheName = p.cacheName;
  program.outsideSource = text;
  program.outsideSourceLength = length;
  if (!program.LoadOrBuildBinary(Setup().cacheFolder, Setup().env.get(), false)) return false;
  OCLGPUBaseItem item(Setup().env.get(), 2);
  return item.CreateKernelFromBinary(program.binary.get(), program.binarySize, p.kernel);
}

void BM_ColdBuild(benchmark::State& state) {
  Loaded text;
  if (!Ready(state, text)) return;
  const Program& p = kPrograms[state.range(0)];
  int run = 0;
  // Each call raises the counter, so the text ends in "// run 1", then "// run 2". The newline in
  // front keeps the comment off the source's last line if the file does not end in one.
  auto fresh = [&] {
    return std::string(text.text.get(), text.length) + "\n// run " + std::to_string(++run) + "\n";
  };
  std::string source = fresh();
  // Read before the first load: the count must then rise by exactly one, which shows that the
  // program was really compiled and not taken from the cache.
  const std::uint64_t builds = OCLProgramSource::BuildCount();
  if (!LoadAndCreate(p, source.c_str(), source.size()) ||
      OCLProgramSource::BuildCount() != builds + 1) {
    state.SkipWithError("the program does not build");
    return;
  }
  for (auto _ : state) {
    // Joining the strings copies the whole source, so it is kept out of the measured time.
    state.PauseTiming();
    source = fresh();
    state.ResumeTiming();
    benchmark::DoNotOptimize(LoadAndCreate(p, source.c_str(), source.size()));
  }
}

void BM_WarmLoadAndKernel(benchmark::State& state) {
  Loaded text;
  if (!Ready(state, text)) return;
  const Program& p = kPrograms[state.range(0)];
  // This untimed call fills the cache if the binary is not there yet. The build count is read only
  // after it, so a build here does not count against the loop.
  if (!LoadAndCreate(p, text.text.get(), text.length)) {
    state.SkipWithError("the program does not load");
    return;
  }
  const std::uint64_t builds = OCLProgramSource::BuildCount();
  for (auto _ : state) benchmark::DoNotOptimize(LoadAndCreate(p, text.text.get(), text.length));
  // One build inside the loop would mix compile time into the warm figure, so the result is turned
  // into an error.
  if (OCLProgramSource::BuildCount() != builds) state.SkipWithError("a warm start built");
}

BENCHMARK(BM_ColdBuild)->DenseRange(0, 1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WarmLoadAndKernel)->DenseRange(0, 1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return BenchMain(argc, argv); }
