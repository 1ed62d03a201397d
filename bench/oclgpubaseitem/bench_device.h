#pragma once
// The OpenCL device of the kernel benchmarks: PoCL's CPU device when VELQUIN_OPENCL_ALLOW_CPU=1
// admits it, with a kernel cache (ours and PoCL's) private to the run.
#include <memory>
#include <string>

#include "oclgpubaseitem/ocl_gpu_env.h"

struct BenchDevice {
  std::unique_ptr<OCLGPUEnv> env;  // null when there is no usable device
  std::string cacheFolder;
  std::string error;  // why env is null
};

// Made on first use; needs the run folder BenchMain sets up.
BenchDevice& TheBenchDevice();

// Runs the registered benchmarks in a private run folder, removed afterwards.
int BenchMain(int argc, char** argv);
