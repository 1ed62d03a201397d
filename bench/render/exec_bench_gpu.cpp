/*
 * Lists the OpenCL devices once per process and meters device memory by swapping two entries of
 * the OpenCL function table. The meter's constructor clears a static Meter, points g_meter at it
 * and installs the changed table; the destructor takes the table out before it clears the pointer.
 * The byte counts can be read only while a DeviceBytesMeter lives, since the readers go through
 * g_meter.
 */
#include "bench/render/exec_bench_gpu.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "oclgpubaseitem/gpu_startup.h"
#include "platform/tempdir.h"

namespace vqbench {

namespace {

struct Meter {
  std::mutex lock;
  // Release gets only the handle, so the size must be remembered here.
  std::map<cl_mem, std::size_t> sizes;
  std::uint64_t live = 0, peak = 0, total = 0;
};
Meter* g_meter = nullptr;

cl_mem MeteredCreateBuffer(cl_context context, cl_mem_flags flags, std::size_t size, void* host,
                           cl_int* err) {
  cl_mem m = ::clCreateBuffer(context, flags, size, host, err);
  if (m && g_meter) {
    std::lock_guard<std::mutex> hold(g_meter->lock);
    g_meter->sizes[m] = size;
    g_meter->live += size;
    g_meter->total += size;
    // Creating 10 and 20 bytes, releasing the 10 and creating 5 gives live 25, peak 30, total 35.
    if (g_meter->live > g_meter->peak) g_meter->peak = g_meter->live;
  }
  return m;
}

cl_int MeteredReleaseMemObject(cl_mem m) {
  if (g_meter) {
    std::lock_guard<std::mutex> hold(g_meter->lock);
    // A buffer created before the meter was installed is not in the map and passes through
    // uncounted.
    auto it = g_meter->sizes.find(m);
    if (it != g_meter->sizes.end()) {
      g_meter->live -= it->second;
      g_meter->sizes.erase(it);
    }
  }
  return ::clReleaseMemObject(m);
}

}  // namespace

GpuDeviceInfo* BenchGpuDevice(const char** why) {
  static std::vector<GpuDeviceInfo> devices;
  static bool listed = false;
  if (!listed) {
    // Set before the listing, so that an empty result is kept too and not tried again.
    listed = true;
    const std::string cache = VQ::Platform::ProgramTempDir() + "/kernels";
    VQ::Ocl::InitGpuDeviceList(devices, cache, VQ_BENCH_KERNEL_APP_DIR);
  }
  if (devices.empty()) {
    if (why) *why = "no OpenCL device (VELQUIN_OPENCL_ALLOW_CPU=1 admits PoCL's CPU device)";
    return nullptr;
  }
  return &devices.front();
}

DeviceBytesMeter::DeviceBytesMeter() {
  static Meter meter;
  {
    std::lock_guard<std::mutex> hold(meter.lock);
    meter.sizes.clear();
    meter.live = meter.peak = meter.total = 0;
  }
  g_meter = &meter;
  // Starts from the current table, so the entries not replaced here keep working.
  VQ::Ocl::ClApi api = VQ::Ocl::Cl();
  api.CreateBuffer = &MeteredCreateBuffer;
  api.ReleaseMemObject = &MeteredReleaseMemObject;
  scope_ = std::make_unique<VQ::Ocl::ScopedClApi>(api);
}

DeviceBytesMeter::~DeviceBytesMeter() {
  scope_.reset();
  g_meter = nullptr;
}

std::uint64_t DeviceBytesMeter::PeakBytes() const {
  std::lock_guard<std::mutex> hold(g_meter->lock);
  return g_meter->peak;
}

std::uint64_t DeviceBytesMeter::TotalBytes() const {
  std::lock_guard<std::mutex> hold(g_meter->lock);
  return g_meter->total;
}

}  // namespace vqbench
