/*
 * Picks an OpenCL device, then owns the context and the two command queues made for it, and wraps
 * buffer creation, transfer and mapping. The order is SelectDevice, CreateContext,
 * CreateCommandQueues; flags set by each step let the next one refuse to run too early. Selection
 * either matches a request or scores the devices found, and both ways end in ChooseDevice, which
 * records the handles and the cache file prefix. Destroy returns the object to its unselected
 * state. ScopedBufferMap ties a buffer mapping to a C++ scope.
 */
#include "oclgpubaseitem/ocl_gpu_env.h"

#include <cstdio>

#include "oclgpubaseitem/gpu_startup.h"
#include "oclgpubaseitem/ocl_program_source.h"

using VQ::Ocl::Cl;
using VQ::Ocl::PrintClError;

namespace {

std::string WithSlash(std::string folder) {
  // An empty folder stays empty; adding a slash would turn it into the file system root.
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  return folder;
}

// The admitted devices of a platform; empty when it has none or the query fails.
std::vector<cl_device_id> AdmittedDevices(cl_platform_id platform, bool* failed) {
  *failed = false;
  cl_uint count = 0;
  const cl_device_type types = VQ::Ocl::AdmittedDeviceTypes();
  cl_int err = Cl().GetDeviceIDs(platform, types, 0, nullptr, &count);
  // Having no matching device is a normal result, so *failed stays false and the caller prints no
  // error for this platform.
  if (err == CL_DEVICE_NOT_FOUND || (err == CL_SUCCESS && count == 0)) return {};
  std::vector<cl_device_id> devices(count);
  // The second call fills the list sized by the first. An error from the count query skips it and
  // reaches the same failure branch.
  if (err == CL_SUCCESS) err = Cl().GetDeviceIDs(platform, types, count, devices.data(), nullptr);
  if (err != CL_SUCCESS) {
    *failed = true;
    return {};
  }
  return devices;
}

}  // namespace

bool OCLGPUEnv::SelectDevice(const GpuDeviceInfo* request) {
  return request ? SelectRequested(*request) : SelectFastest();
}

bool OCLGPUEnv::FetchPlatforms() {
  cl_uint count = 0;
  // Asks for the count first and then for the handles. The code -1001 means that no platform is
  // installed; it gives false without an error line.
  const cl_int err = Cl().GetPlatformIDs(0, nullptr, &count);
  if (err != CL_SUCCESS && err != -1001 /* CL_PLATFORM_NOT_FOUND_KHR */) {
    std::printf("get platform n. error\n");
    PrintClError("clGetPlatformIDs", err);
    return false;
  }
  if (err != CL_SUCCESS || count == 0) return false;
  platforms_.assign(count, nullptr);
  if (Cl().GetPlatformIDs(count, platforms_.data(), nullptr) != CL_SUCCESS) {
    platforms_.clear();
    return false;
  }
  return true;
}

// Expects platforms_ and devices_ to be filled already, with devices_ belonging to the platform at
// platformIndex; the indexes are not checked here. The device index at the end of the prefix keeps
// cache files apart for two equal cards: their prefixes differ in the closing "0_" and "1_".
void OCLGPUEnv::ChooseDevice(std::uint32_t platformIndex, std::uint32_t deviceIndex,
                             const std::string& vendor, const std::string& name) {
  platformIndex_ = platformIndex;
  deviceIndex_ = deviceIndex;
  platform_ = platforms_[platformIndex];
  platformChosen_ = true;
  device_ = devices_[deviceIndex];
  deviceChosen_ = true;
  cachePrefix_ = VQ::Ocl::CacheFileNamePart(vendor) + "_" + VQ::Ocl::CacheFileNamePart(name) + "_" +
                 std::to_string(deviceIndex) + "_";
}

bool OCLGPUEnv::SelectRequested(const GpuDeviceInfo& request) {
  std::printf("[ocl device info]: To select the GPU device by the user's preference.\n");
  // The folders come with the request whatever the search finds.
  kernelSourceFolder_ = WithSlash(request.kernelSourceFolder);
  kernelCacheFolder_ = WithSlash(request.kernelCacheFolder);
  if (!FetchPlatforms()) return false;
  bool matched = false;
  for (std::uint32_t p = 0; p < platforms_.size(); ++p) {
    const std::string vendor = VQ::Ocl::PlatformText(platforms_[p], CL_PLATFORM_VENDOR);
    std::printf("\t [info] OCL Platform's vendor name is \"%s\"\n", vendor.c_str());
    if (vendor != request.platformVendor) continue;
    bool failed = false;
    const std::vector<cl_device_id> devices = AdmittedDevices(platforms_[p], &failed);
    if (failed) std::printf("get devices error\n");
    for (std::uint32_t j = 0; j < devices.size(); ++j) {
      const std::string name = VQ::Ocl::DeviceText(devices[j], CL_DEVICE_NAME);
      // Name and index must both match. The name alone cannot tell equal cards apart, and the
      // index alone could point to another device after the hardware has changed.
      if (name != request.deviceName || j != request.deviceIndex) continue;
      // Fills the member list that ChooseDevice indexes. The list is queried anew, so its size is
      // checked before j is used on it.
      devices_ = AdmittedDevices(platforms_[p], &failed);
      if (failed || devices_.size() <= j) {
        std::printf("error in query device\n");
        return false;
      }
      ChooseDevice(p, j, request.platformVendor, request.deviceName);
      matched = true;
      break;
    }
  }
  return matched;
}

bool OCLGPUEnv::SelectFastest() {
  std::printf("[ocl device info]: To select a GPU device by it's performance\n");
  kernelSourceFolder_ = WithSlash(VQ::Ocl::DefaultKernelSourceFolder());
  kernelCacheFolder_ = WithSlash(VQ::Ocl::DefaultKernelCacheFolder());
  if (!FetchPlatforms()) return false;
  // Zero doubles as "nothing found": the strict comparison below means a device scoring 0 is never
  // picked, and the first of several equal scores wins.
  std::uint64_t best = 0;
  std::uint32_t bestPlatform = 0, bestDevice = 0;
  for (std::uint32_t p = 0; p < platforms_.size(); ++p) {
    const std::string vendor = VQ::Ocl::PlatformText(platforms_[p], CL_PLATFORM_VENDOR);
    std::printf("\t [info] OCL Platform's vendor name is \"%s\"\n", vendor.c_str());
    bool failed = false;
    const std::vector<cl_device_id> devices = AdmittedDevices(platforms_[p], &failed);
    if (failed) std::printf("get devices error\n");
    for (std::uint32_t j = 0; j < devices.size(); ++j) {
      cl_ulong memory = 0;
      cl_uint units = 0, clock = 0;
      // These three values make up the score. If one query fails the device scores 0, so it drops
      // out while the search goes on.
      const bool memOk = Cl().GetDeviceInfo(devices[j], CL_DEVICE_GLOBAL_MEM_SIZE, sizeof memory,
                                            &memory, nullptr) == CL_SUCCESS;
      if (!memOk) std::printf("get devices mem error\n");
      const bool unitsOk = Cl().GetDeviceInfo(devices[j], CL_DEVICE_MAX_COMPUTE_UNITS, sizeof units,
                                              &units, nullptr) == CL_SUCCESS;
      const bool clockOk = Cl().GetDeviceInfo(devices[j], CL_DEVICE_MAX_CLOCK_FREQUENCY,
                                              sizeof clock, &clock, nullptr) == CL_SUCCESS;
      // Clock in MHz times compute units times memory in MiB. A device with 1500 MHz, 20 units and
      // 8 GiB scores 1500 * 20 * 8192 = 245760000. The 64-bit cast comes first because the product
      // can exceed 32 bits.
      const std::uint64_t score =
          (memOk && unitsOk && clockOk) ? std::uint64_t(clock) * units * (memory >> 20) : 0;
      if (score > best) {
        best = score;
        bestPlatform = p;
        bestDevice = j;
      }
    }
  }
  if (best == 0) return false;
  const std::string vendor = VQ::Ocl::PlatformText(platforms_[bestPlatform], CL_PLATFORM_VENDOR);
  bool failed = false;
  // The loop kept indexes and not handles, so the winner's platform is queried again and the size
  // check guards against a list that has become shorter.
  devices_ = AdmittedDevices(platforms_[bestPlatform], &failed);
  if (failed || devices_.size() <= bestDevice) {
    std::printf("error in query device\n");
    return false;
  }
  const std::string name = VQ::Ocl::DeviceText(devices_[bestDevice], CL_DEVICE_NAME);
  ChooseDevice(bestPlatform, bestDevice, vendor, name);
  return true;
}

bool OCLGPUEnv::CreateContext() {
  if (!platformChosen_) {
    std::printf("error in query devices : platform id is invalid!\n");
    return false;
  }
  // The property list is pairs of name and value closed by a 0. Naming the platform ties the
  // context to the one the chosen device belongs to.
  const cl_context_properties props[] = {CL_CONTEXT_PLATFORM,
                                         reinterpret_cast<cl_context_properties>(platform_), 0};
  cl_int err = CL_SUCCESS;
  // The context covers the platform's devices of the admitted types. The same type mask was used
  // in the search, which is what makes the chosen device part of it.
  context_.reset(
      Cl().CreateContextFromType(props, VQ::Ocl::AdmittedDeviceTypes(), nullptr, nullptr, &err));
  if (err != CL_SUCCESS || !context_) {
    std::printf("error in create opencl context\n");
    PrintClError("clCreateContextFromType", err);
    return false;
  }
  contextCreated_ = true;
  return true;
}

bool OCLGPUEnv::CreateCommandQueues() {
  if (!deviceChosen_) {
    std::printf("error in create commandqueue: device is not valid \n");
    return false;
  }
  if (!contextCreated_) {
    std::printf("error in create commandqueue: context is not valid \n");
    return false;
  }
  // Releases queues from an earlier call before making new ones.
  queues_.clear();
  queues_.resize(2);
  for (int i = 0; i < 2; ++i) {
    cl_int err = CL_SUCCESS;
    // No out-of-order flag is given, so commands within one queue run in order; work on the two
    // queues is not ordered without events. The profiling flag allows event timestamps to be read.
    queues_[i].reset(
        Cl().CreateCommandQueue(context_.get(), device_, CL_QUEUE_PROFILING_ENABLE, &err));
    if (err != CL_SUCCESS || !queues_[i]) {
      std::printf("CREATE %dth COMMANDQUEUE FOR target GPU DEVICE ERROR!\n", i);
      PrintClError("clCreateCommandQueue", err);
      return false;
    }
  }
  return true;
}

cl_command_queue OCLGPUEnv::GetCommandQueue(int index) const {
  // Also gives null before the queues are created and after Destroy, because the list is empty
  // then.
  if (index < 0 || index >= static_cast<int>(queues_.size())) return nullptr;
  return queues_[index].get();
}

// The caller owns the returned buffer and must release it. The result is null whenever ok is
// false.
cl_mem OCLGPUEnv::CreateBuffer(cl_mem_flags flags, std::size_t size, bool& ok) {
  if (!context_) std::printf("context error\n");
  cl_int err = CL_SUCCESS;
  cl_mem buffer = Cl().CreateBuffer(context_.get(), flags, size, nullptr, &err);
  ok = err == CL_SUCCESS && buffer;
  if (!ok) {
    std::printf("CREATE BUFFER ERROR \n");
    PrintClError("clCreateBuffer", err);
    if (buffer) Cl().ReleaseMemObject(buffer);
    return nullptr;
  }
  return buffer;
}

// With a non-blocking read, host must stay valid and its contents must not be used until the
// command has completed, which the event can tell.
bool OCLGPUEnv::ReadBuffer(cl_command_queue queue, cl_mem buffer, cl_bool blocking,
                           std::size_t offset, std::size_t size, void* host, cl_uint waitCount,
                           const cl_event* waitList, cl_event* event) {
  return Cl().EnqueueReadBuffer(queue, buffer, blocking, offset, size, host, waitCount, waitList,
                                event) == CL_SUCCESS;
}

// With a non-blocking write, host must stay valid and unchanged until the command has completed.
bool OCLGPUEnv::WriteBuffer(cl_command_queue queue, cl_mem buffer, cl_bool blocking,
                            std::size_t offset, std::size_t size, const void* host,
                            cl_uint waitCount, const cl_event* waitList, cl_event* event) {
  return Cl().EnqueueWriteBuffer(queue, buffer, blocking, offset, size, host, waitCount, waitList,
                                 event) == CL_SUCCESS;
}

void* OCLGPUEnv::MapBuffer(cl_command_queue queue, cl_mem buffer, std::size_t size) {
  cl_int err = CL_SUCCESS;
  // Blocks until the first size bytes are mapped, so the pointer can be used at once. It is mapped
  // for writing and must go back through UnmapBuffer before a kernel uses the buffer.
  void* host = Cl().EnqueueMapBuffer(queue, buffer, CL_TRUE, CL_MAP_WRITE, 0, size, 0, nullptr,
                                     nullptr, &err);
  if (err != CL_SUCCESS || !host) {
    std::printf("MAP BUFFER ERROR!\n");
    PrintClError("clEnqueueMapBuffer", err);
    return nullptr;
  }
  return host;
}

bool OCLGPUEnv::UnmapBuffer(cl_command_queue queue, cl_mem buffer, void* host) {
  // Enqueued without waiting: the host pointer must not be used from here on, and later commands
  // on the same in-order queue see the written data.
  const cl_int err = Cl().EnqueueUnmapMemObject(queue, buffer, host, 0, nullptr, nullptr);
  if (err != CL_SUCCESS) {
    std::printf("UNMAP BUFFER ERROR!\n");
    PrintClError("clEnqueueUnmapMemObject", err);
    return false;
  }
  return true;
}

void OCLGPUEnv::Destroy() {
  devices_.clear();
  platforms_.clear();
  queues_.clear();
  context_.reset();
  kernelCacheFolder_.clear();
  kernelSourceFolder_.clear();
  cachePrefix_.clear();
  // With the flags cleared, CreateContext and CreateCommandQueues refuse to run until a device has
  // been selected again.
  platformChosen_ = deviceChosen_ = contextCreated_ = false;
  platform_ = nullptr;
  device_ = nullptr;
}

// Maps at construction. A failed mapping leaves host_ null, and Unmap then has nothing to do and
// reports true. The environment is held by reference and must outlive this object.
ScopedBufferMap::ScopedBufferMap(OCLGPUEnv& env, cl_command_queue queue, cl_mem buffer,
                                 std::size_t size)
    : env_(env), queue_(queue), buffer_(buffer), host_(env.MapBuffer(queue, buffer, size)) {}

ScopedBufferMap::~ScopedBufferMap() { Unmap(); }

bool ScopedBufferMap::Unmap() {
  if (!host_) return true;
  void* host = host_;
  // Cleared before the call, so an explicit Unmap followed by the destructor unmaps once, even
  // when the first attempt failed.
  host_ = nullptr;
  return env_.UnmapBuffer(queue_, buffer_, host);
}
