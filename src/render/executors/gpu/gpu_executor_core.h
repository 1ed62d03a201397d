#pragma once
// What the four GPU executors hold alike: the GPU request and its folders, the program records
// (each bound to a deciphered kernel file or to a strip-wise program text), the deciphered
// files themselves, and the OpenCL environment. Construction makes no OpenCL call; a kernel
// file that is missing or does not decipher leaves its records without source, which shows as
// a failed kernel creation in initialize.
//
// Threads: the render job's thread, like the executors.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oclgpubaseitem/gpu_device_info.h"
#include "oclgpubaseitem/ocl_gpu_env.h"
#include "oclgpubaseitem/ocl_program_source.h"

namespace VigraPanoRender {

class GpuExecutorCore {
 public:
  // The request is not owned; its cache folder is copied, its source folder too when asked.
  GpuExecutorCore(const GpuDeviceInfo* request, int programCount, bool keepSourceFolder);
  GpuExecutorCore(const GpuExecutorCore&) = delete;
  GpuExecutorCore& operator=(const GpuExecutorCore&) = delete;

  // Deciphers `fileName` from the source folder; returns its index among the sources.
  int AddSourceFile(const char* fileName);
  // Record `record` built from source `source` (AddSourceFile) or from a program text.
  void BindFile(int record, const char* cacheName, int source);
  void BindText(int record, const char* cacheName, const char* text);

  // Device, context and queues. Failing context or queues print their line; after any
  // failure the environment is gone and, with `failLine`, "FAIL TO INIT OCL ENV" is printed.
  bool InitEnv(bool failLine);
  // Loads or builds every record in array order; a failure shows later as a missing kernel.
  void LoadBinaries(bool force);
  // Frees the records' binaries in `order` (array order when empty).
  void FreeBinaries(const std::vector<int>& order = {});
  // Kernel creation with the cache check: every `create` in order (`create[0]` is the probe);
  // when any fails, the binaries are freed (`freeBinaries`), the probe's wrapper dropped
  // (`dropProbe`), every program rebuilt with force and every kernel created once more; a
  // failure then is false.
  bool CreateKernels(const std::vector<std::function<bool()>>& create,
                     const std::function<void()>& freeBinaries,
                     const std::function<void()>& dropProbe);
  // Waits for what is queued on queue 0, if there is one: a render ended early (cancelled,
  // failed) may leave runs queued on what is released next.
  void FinishQueue();
  // Drops the environment and the deciphered sources.
  void DestroyEnv() { env.reset(); }
  void FreeSources();

  const unsigned char* binary(int record) const { return programs[record].binary.get(); }
  std::size_t binarySize(int record) const {
    return static_cast<std::size_t>(programs[record].binarySize);
  }
  const OCLProgramSource& program(int record) const { return programs[record]; }
  int programCount() const { return programCount_; }
  std::size_t sourceCount() const { return sources_.size(); }
  bool sourceLoaded(std::size_t i) const { return sources_[i].text != nullptr; }

  const GpuDeviceInfo* request;
  std::string kernelCacheFolder;
  std::string kernelSourceFolder;  // empty for the strip-wise multi-band executor
  std::unique_ptr<OCLGPUEnv> env;

 private:
  struct Source {
    std::unique_ptr<char[]> text;
    std::size_t length = 0;
  };
  int programCount_;
  std::unique_ptr<OCLProgramSource[]> programs;
  std::vector<bool> fromText_;
  std::vector<Source> sources_;
};

// The allocation probe of a new buffer: a null handle, a failed creation or a failed blocking
// read of `elementBytes` from offset 0 into `staging` prints "error in alloc <name> " and is
// false. The read makes the device commit the buffer, so an over-committed device fails while
// allocating and not in the middle of a render.
bool CheckAlloc(OCLGPUEnv& env, cl_mem buffer, bool created, const char* name, void* staging,
                std::size_t elementBytes);

// The kernels' pixel depth of a sample type: 8 or 16.
template <class T>
constexpr int GpuDepthOf() {
  return sizeof(T) == 1 ? 8 : 16;
}

}  // namespace VigraPanoRender
