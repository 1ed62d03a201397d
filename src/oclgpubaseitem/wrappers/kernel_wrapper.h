#pragma once
// The shape every kernel wrapper of the renderer shares: one kernel of a program binary that
// the owner's program holder keeps (not owned here), its name chosen by the pixel depth (8:
// the 8-bit kernel, any other value the 16-bit one) or by the wrapper, and a run that binds
// the arguments in kernel order from the wrapper's own members, each with its
// "set param ... error!" line, sets the work size and enqueues without waiting.
//
// Calling order: construct -> Build -> per run: the owner sets the queue and the events
// (OCLGPUBaseItem), then Run -> Release (or destruction).
//
// Threads: as OCLGPUBaseItem.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "oclgpubaseitem/ocl_gpu_base_item.h"

// A kernel argument bound from `member` whose failure prints "set param <name> error!\n".
#define VQ_KERNEL_ARG(member, name) A(member, "set param " name " error!\n")

class KernelWrapper : public OCLGPUBaseItem {
 public:
  // Creates the kernel KernelName() names; false when the wrapper has no name for its depth or
  // type (no OpenCL call then) or when the binary has no such kernel (the base says why).
  bool Build();
  // The kernel Build creates; null when there is none.
  virtual const char* KernelName() const;
  int depth() const { return depth_; }
  // Work sizes of the last run.
  const std::vector<std::size_t>& globalWorkSize() const { return globalWorkSize_; }

 protected:
  KernelWrapper(OCLGPUEnv* env, std::size_t workDimensions, int depth,
                const unsigned char* binary, std::size_t binarySize, const char* name8,
                const char* name16);

  // One kernel argument: the member it is bound from and the line printed when that fails.
  struct Arg {
    std::size_t size;
    const void* value;
    const char* message;
  };
  template <class V>
  static Arg A(const V& member, const char* message) {
    return Arg{sizeof member, &member, message};
  }
  // Binds `args` as arguments 0, 1, ...; at the first failure prints its message and stops.
  bool BindArgs(std::initializer_list<Arg> args);
  // Binds, sets the global size and enqueues: 0.0 when enqueued, -1.0 otherwise (nothing is
  // enqueued after a failed binding). A work size of 0 items has nothing to run: 0.0 after
  // binding, no enqueue (the runtime would refuse an empty range).
  float BindAndRun(std::initializer_list<Arg> args, std::initializer_list<std::size_t> global);

  // n * 0.5 in single precision minus 0.5 in double, narrowed: the centre of n pixels.
  static float CentreOf(std::uint32_t n);
  // n rounded up to a multiple of 16 (0 for n <= 0).
  static std::size_t Round16(std::int64_t n) { return n > 0 ? RoundUp16(std::size_t(n)) : 0; }

  const unsigned char* binary_;  // the program holder's
  std::size_t binarySize_;

 private:
  int depth_;
  const char* name8_;
  const char* name16_;
};
