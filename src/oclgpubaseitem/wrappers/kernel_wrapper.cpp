/*
 * Creates a named kernel from a program binary, binds its arguments in list order and enqueues it
 * over a given range. Derived classes supply the names and the argument list, and BindAndRun does
 * the rest.
 */
#include "oclgpubaseitem/wrappers/kernel_wrapper.h"

#include <cstdio>

KernelWrapper::KernelWrapper(OCLGPUEnv* env, std::size_t workDimensions, int depth,
                             const unsigned char* binary, std::size_t binarySize,
                             const char* name8, const char* name16)
    : OCLGPUBaseItem(env, workDimensions),
      binary_(binary),
      binarySize_(binarySize),
      depth_(depth),
      name8_(name8),
      name16_(name16) {
  // Recorded as the tile size; no wrapper asks the runtime to use it.
  for (std::size_t& l : localWorkSize_) l = 16;
}

const char* KernelWrapper::KernelName() const { return depth_ == 8 ? name8_ : name16_; }

bool KernelWrapper::Build() {
  const char* name = KernelName();
  if (!name) return false;
  return CreateKernelFromBinary(binary_, binarySize_, name);
}

bool KernelWrapper::BindArgs(std::initializer_list<Arg> args) {
  cl_uint index = 0;
  for (const Arg& a : args) {
    if (!SetArg(index++, a.size, a.value)) {
      std::fputs(a.message, stdout);
      return false;
    }
  }
  return true;
}

float KernelWrapper::BindAndRun(std::initializer_list<Arg> args,
                                std::initializer_list<std::size_t> global) {
  if (!BindArgs(args)) return -1.0f;
  // Stored before the empty check, so globalWorkSize() also reports an empty run; after a failed
  // binding it keeps the earlier sizes.
  globalWorkSize_.assign(global.begin(), global.end());
  useLocalSize_ = false;
  for (std::size_t n : globalWorkSize_)
    if (n == 0) return 0.0f;
  return RunKernel();
}

// For n = 4 the result is 1.5, midway between pixels 0 and 3; for n = 5 it is 2.0.
float KernelWrapper::CentreOf(std::uint32_t n) {
  return static_cast<float>(static_cast<double>(static_cast<float>(n) * 0.5f) - 0.5);
}
