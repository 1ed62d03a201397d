#pragma once
// What the executor benchmarks need of the device: the first OpenCL device of the list the
// application builds at start-up (its kernel cache in the benchmark's temp folder), and a
// meter of the device memory the runtime is asked for.
#include <cstdint>
#include <memory>

#include "oclgpubaseitem/cl_api.h"
#include "oclgpubaseitem/gpu_device_info.h"

namespace vqbench {

// The device, or null (with the reason in `why`) when the machine has none.
GpuDeviceInfo* BenchGpuDevice(const char** why);

// Counts the bytes of buffers created through the OpenCL table while it lives: live, peak and
// total. One at a time; the render runs on one thread.
class DeviceBytesMeter {
 public:
  DeviceBytesMeter();
  ~DeviceBytesMeter();
  DeviceBytesMeter(const DeviceBytesMeter&) = delete;
  DeviceBytesMeter& operator=(const DeviceBytesMeter&) = delete;
  std::uint64_t PeakBytes() const;
  std::uint64_t TotalBytes() const;

 private:
  std::unique_ptr<VQ::Ocl::ScopedClApi> scope_;
};

}  // namespace vqbench
