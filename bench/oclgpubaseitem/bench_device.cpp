#include "bench_device.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "oclgpubaseitem/gpu_devices.h"
#include "platform/files.h"

namespace {
std::string g_runDir;
}  // namespace

BenchDevice& TheBenchDevice() {
  static BenchDevice b = [] {
    BenchDevice s;
    if (g_runDir.empty()) {
      s.error = "no temporary folder";
      return s;
    }
    s.cacheFolder = g_runDir + "/kernel/";
    std::vector<GpuDeviceInfo> list;
    if (!QueryGpuDevices(list)) {
      s.error = "no OpenCL device (VELQUIN_OPENCL_ALLOW_CPU=1 admits PoCL's CPU device)";
      return s;
    }
    list.front().kernelCacheFolder = s.cacheFolder;
    list.front().kernelSourceFolder = VQ_GPU_KERNEL_DIR;
    s.env = std::make_unique<OCLGPUEnv>();
    if (!s.env->SelectDevice(&list.front()) || !s.env->CreateContext() ||
        !s.env->CreateCommandQueues()) {
      s.error = "the OpenCL environment failed";
      s.env.reset();
    }
    return s;
  }();
  return b;
}

int BenchMain(int argc, char** argv) {
  const char* base = std::getenv("TMPDIR");
  g_runDir = VQ::Platform::MakePrivateDir(base && *base ? base : "/tmp", "vqbench-");
  // PoCL's compiler cache starts empty and goes with the run (read before the first call).
  if (!g_runDir.empty()) setenv("POCL_CACHE_DIR", (g_runDir + "/pocl").c_str(), 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_runDir.empty()) VQ::Platform::RemoveTree(g_runDir);
  return 0;
}
