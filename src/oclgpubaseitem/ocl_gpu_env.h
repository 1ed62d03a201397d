#pragma once
// The OpenCL environment of one GPU user: the chosen platform and device, one context, two
// command queues with profiling, and the folders the user loads kernel sources from and keeps
// compiled kernels in. There is no process-wide environment: every GPU object builds its own.
//
// Calling order: SelectDevice, CreateContext, CreateCommandQueues; then programs, kernels and
// buffers; release kernels and buffers before the environment goes. A failed step leaves the
// environment as far as it got; its owner discards it. Failures print a line on standard
// output and report false or null; nothing throws.
//
// Threads: one thread at a time (the one running its owner's work).
#include <CL/cl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "oclgpubaseitem/cl_api.h"
#include "oclgpubaseitem/gpu_device_info.h"

class OCLGPUEnv {
 public:
  OCLGPUEnv() = default;
  ~OCLGPUEnv() { Destroy(); }
  OCLGPUEnv(const OCLGPUEnv&) = delete;
  OCLGPUEnv& operator=(const OCLGPUEnv&) = delete;

  // With a request: the device of that platform vendor, device name and index (exact text),
  // the last match winning, and the request's folders whether or not a device matched. With
  // null: the device of the largest clock x compute units x MiB, the first of equals, and the
  // default folders (VQ::Ocl::DefaultKernelCacheFolder and DefaultKernelSourceFolder).
  bool SelectDevice(const GpuDeviceInfo* request);
  // A context over the admitted devices of the chosen platform.
  bool CreateContext();
  // Queues 0 and 1 on the chosen device, in order, with profiling.
  bool CreateCommandQueues();
  // Queue 0 or 1; null for any other index or before the queues exist.
  cl_command_queue GetCommandQueue(int index) const;

  // A device buffer without host pointer; null and ok = false on failure.
  cl_mem CreateBuffer(cl_mem_flags flags, std::size_t size, bool& ok);
  // Enqueue the transfer with these arguments; true when the enqueue succeeded. Silent.
  bool ReadBuffer(cl_command_queue queue, cl_mem buffer, cl_bool blocking, std::size_t offset,
                  std::size_t size, void* host, cl_uint waitCount, const cl_event* waitList,
                  cl_event* event);
  bool WriteBuffer(cl_command_queue queue, cl_mem buffer, cl_bool blocking, std::size_t offset,
                   std::size_t size, const void* host, cl_uint waitCount, const cl_event* waitList,
                   cl_event* event);
  // Bytes 0 .. size-1 mapped for writing, blocking; null on failure.
  void* MapBuffer(cl_command_queue queue, cl_mem buffer, std::size_t size);
  bool UnmapBuffer(cl_command_queue queue, cl_mem buffer, void* host);

  // Releases queues, context and lists; the object stays usable as an empty environment.
  void Destroy();

  std::uint32_t platformIndex() const { return platformIndex_; }
  std::uint32_t deviceIndex() const { return deviceIndex_; }
  // Platform vendor, "_", device name, "_", device index, "_" (names reduced to file-name
  // characters); put before every kernel-cache file name.
  const std::string& cachePrefix() const { return cachePrefix_; }
  bool platformChosen() const { return platformChosen_; }
  bool deviceChosen() const { return deviceChosen_; }
  bool contextCreated() const { return contextCreated_; }
  cl_platform_id platform() const { return platform_; }
  cl_device_id device() const { return device_; }
  cl_context context() const { return context_.get(); }
  int queueCount() const { return static_cast<int>(queues_.size()); }
  // With a trailing '/' unless empty.
  const std::string& kernelSourceFolder() const { return kernelSourceFolder_; }
  const std::string& kernelCacheFolder() const { return kernelCacheFolder_; }

 private:
  bool SelectRequested(const GpuDeviceInfo& request);
  bool SelectFastest();
  bool FetchPlatforms();
  void ChooseDevice(std::uint32_t platformIndex, std::uint32_t deviceIndex,
                    const std::string& vendor, const std::string& name);

  std::uint32_t platformIndex_ = 0;
  std::uint32_t deviceIndex_ = 0;
  std::string cachePrefix_;
  bool platformChosen_ = false;
  bool contextCreated_ = false;
  bool deviceChosen_ = false;
  std::vector<cl_platform_id> platforms_;
  cl_platform_id platform_ = nullptr;
  std::vector<cl_device_id> devices_;
  cl_device_id device_ = nullptr;
  VQ::Ocl::ClContext context_;
  std::vector<VQ::Ocl::ClQueue> queues_;
  std::string kernelSourceFolder_;
  std::string kernelCacheFolder_;
};

// Maps a buffer for writing for the lifetime of the object (null data() when mapping failed).
class ScopedBufferMap {
 public:
  ScopedBufferMap(OCLGPUEnv& env, cl_command_queue queue, cl_mem buffer, std::size_t size);
  ~ScopedBufferMap();
  ScopedBufferMap(const ScopedBufferMap&) = delete;
  ScopedBufferMap& operator=(const ScopedBufferMap&) = delete;

  void* data() const { return host_; }
  // Unmaps now; false when the unmap failed.
  bool Unmap();

 private:
  OCLGPUEnv& env_;
  cl_command_queue queue_;
  cl_mem buffer_;
  void* host_;
};
