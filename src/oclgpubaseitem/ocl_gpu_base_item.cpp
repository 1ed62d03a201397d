/*
 * Builds a kernel from a program binary and enqueues it with the work sizes, queue and events
 * stored in the object. These settings persist between runs, so a caller must refresh whatever
 * differs for the next one. Handles are owned by the wrapper members, while the environment,
 * context and queue are borrowed.
 */
#include "oclgpubaseitem/ocl_gpu_base_item.h"

#include <cstdio>

#include "oclgpubaseitem/ocl_gpu_env.h"

using VQ::Ocl::Cl;
using VQ::Ocl::PrintClError;

std::atomic<std::uint64_t> OCLGPUBaseItem::enqueueCount_{0};

OCLGPUBaseItem::OCLGPUBaseItem(OCLGPUEnv* env, std::size_t workDimensions)
    : globalWorkSize_(workDimensions, 0),
      localWorkSize_(workDimensions, 0),
      env_(env),
      context_(env ? env->context() : nullptr) {}

OCLGPUBaseItem::~OCLGPUBaseItem() { Release(); }

bool OCLGPUBaseItem::CreateKernelFromBinary(const unsigned char* binary, std::size_t size,
                                            const char* name) {
  kernel_.reset();
  program_.reset();
  cl_device_id device = env_ ? env_->device() : nullptr;
  cl_int err = CL_SUCCESS;
  cl_int status = CL_SUCCESS;
  // The program stays with the item whatever happens next, until Release.
  program_.reset(Cl().CreateProgramWithBinary(context_, 1, &device, &size, &binary, &status, &err));
  if (err != CL_SUCCESS || !program_) {
    std::printf("CREATE PROGRAM FROM BIN ERROR!\n");
    PrintClError("clCreateProgramWithBinary", err);
    return false;
  }
  // A program created from a binary must still be built before kernels can be taken from it.
  err = Cl().BuildProgram(program_.get(), 1, &device, nullptr, nullptr, nullptr);
  if (err != CL_SUCCESS) {
    std::printf("BUILD PROGRAM ERROR!\n");
    PrintClError("clBuildProgram", err);
    return false;
  }
  kernel_.reset(Cl().CreateKernel(program_.get(), name, &err));
  if (err != CL_SUCCESS || !kernel_) {
    kernel_.reset();
    std::printf("CREATE KERNEL %s ERROR!\n", name);
    PrintClError("clCreateKernel", err);
    return false;
  }
  return true;
}

void OCLGPUBaseItem::SetEvents(const cl_event* waitList, cl_uint count, cl_event* completion) {
  // Stored before the early return, so a null wait list still sets or clears the completion
  // target.
  completion_ = completion;
  waitList_.clear();
  if (!waitList) return;
  for (cl_uint i = 0; i < count; ++i) {
    // The retained reference passes to waitList_, which releases it later; the caller keeps its
    // own. An event that cannot be retained is left out of the list.
    if (Cl().RetainEvent(waitList[i]) == CL_SUCCESS) waitList_.emplace_back(waitList[i]);
  }
}

float OCLGPUBaseItem::RunKernel() {
  std::vector<cl_event> waits;
  waits.reserve(waitList_.size());
  for (const auto& e : waitList_) waits.push_back(e.get());
  // A null local size lets the OpenCL runtime choose the work-group size. The wait list pointer
  // must be null when the count is 0, as OpenCL rejects a mismatch.
  const cl_int err = Cl().EnqueueNDRangeKernel(
      queue_, kernel_.get(), static_cast<cl_uint>(globalWorkSize_.size()), nullptr,
      globalWorkSize_.data(), useLocalSize_ ? localWorkSize_.data() : nullptr,
      static_cast<cl_uint>(waits.size()), waits.empty() ? nullptr : waits.data(), completion_);
  if (err != CL_SUCCESS) {
    std::printf("KERNEL EXE COMMAND ERROR!\n");
    PrintClError("clEnqueueNDRangeKernel", err);
    return -1.0f;
  }
  // Reached after a successful enqueue, so failed runs are not counted.
  ++enqueueCount_;
  return 0.0f;
}

void OCLGPUBaseItem::Release() {
  kernel_.reset();
  program_.reset();
  waitList_.clear();
}

bool OCLGPUBaseItem::SetArg(cl_uint index, std::size_t size, const void* value) {
  // Without a kernel this gives false and makes no OpenCL call.
  return kernel_ && Cl().SetKernelArg(kernel_.get(), index, size, value) == CL_SUCCESS;
}
