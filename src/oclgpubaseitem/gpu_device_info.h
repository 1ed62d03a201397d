#pragma once
// One OpenCL device fit for rendering, as the start-up device list holds it (QueryGpuDevices
// and VQ::Ocl::InitGpuDeviceList in oclgpubaseitem/). A pointer to one entry (or null for CPU
// only) is the GPU request that every GPU user receives; the render engine passes it on
// unchanged and plans with its usable memory, and OCLGPUEnv::SelectDevice finds the device
// again by vendor, name and index (exact text). Plain value, copied freely.
#include <cstdint>
#include <string>

struct GpuDeviceInfo {
  std::string deviceName;      // as the runtime reports it
  std::string platformVendor;  // vendor of the device's platform
  uint32_t performanceRank = 0;  // 1-based, the fastest device has the largest rank
  uint32_t deviceIndex = 0;      // among the admitted devices of its platform, in runtime order
  uint32_t usableMemoryMB = 0;   // MiB the renderer may plan with: 3/4 of global memory
  std::string kernelCacheFolder;   // trailing separator included; filled at start-up
  std::string kernelSourceFolder;  // trailing separator included; filled at start-up
  bool flag = false;               // unused
};
