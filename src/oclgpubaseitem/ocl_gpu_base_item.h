#pragma once
// The base of every kernel wrapper: one kernel and its program, the environment it belongs to,
// the queue of the next run, its wait list and completion event, and the work sizes. A wrapper
// adds its arguments and picks its kernel name.
//
// Calling order: construct (work dimensions) -> CreateKernelFromBinary -> the owner sets the
// queue -> per run SetEvents, bind the arguments, fill the global size, RunKernel -> Release
// (also done by the destructor). Failures print their line on standard output.
//
// Threads: one thread at a time; runs on one queue execute in order.
#include <CL/cl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "oclgpubaseitem/cl_api.h"

class OCLGPUEnv;

class OCLGPUBaseItem {
 public:
  OCLGPUBaseItem(OCLGPUEnv* env, std::size_t workDimensions);
  virtual ~OCLGPUBaseItem();
  OCLGPUBaseItem(const OCLGPUBaseItem&) = delete;
  OCLGPUBaseItem& operator=(const OCLGPUBaseItem&) = delete;

  // A program from the binary for the environment's device, built, and its kernel `name`.
  bool CreateKernelFromBinary(const unsigned char* binary, std::size_t size, const char* name);
  // The next runs wait for copies of `waitList` (none when count is 0) and store their event in
  // *completion (none when null; the caller releases the event).
  void SetEvents(const cl_event* waitList, cl_uint count, cl_event* completion);
  // Enqueues the kernel, not waiting for it: 0.0 when enqueued, -1.0 on failure.
  float RunKernel();
  // Releases kernel, program and wait list; the environment, context and queue are others'.
  void Release();

  void SetCommandQueue(cl_command_queue queue) { queue_ = queue; }
  cl_command_queue commandQueue() const { return queue_; }
  cl_kernel kernel() const { return kernel_.get(); }
  cl_program program() const { return program_.get(); }
  OCLGPUEnv* env() const { return env_; }

  // Kernel runs enqueued in this process.
  static std::uint64_t EnqueueCount() { return enqueueCount_.load(); }

 protected:
  // Binds argument `index` from `value` (the wrapper's own member); false when that fails.
  bool SetArg(cl_uint index, std::size_t size, const void* value);

  std::vector<std::size_t> globalWorkSize_;
  std::vector<std::size_t> localWorkSize_;
  bool useLocalSize_ = false;

 private:
  VQ::Ocl::ClKernel kernel_;
  VQ::Ocl::ClProgram program_;
  OCLGPUEnv* env_;
  cl_context context_;
  cl_command_queue queue_ = nullptr;
  std::vector<VQ::Ocl::ClEvent> waitList_;
  cl_event* completion_ = nullptr;
  static std::atomic<std::uint64_t> enqueueCount_;
};

// n rounded up to a multiple of 16 (the two-dimensional work sizes) or of 8.
inline std::size_t RoundUp16(std::size_t n) { return (n + 15) / 16 * 16; }
inline std::size_t RoundUp8(std::size_t n) { return (n + 7) / 8 * 8; }
