/*
 * Runs the path from kernel sources to created kernels on one OpenCL environment. Sources are
 * loaded first and bound to records by index, then InitEnv sets up the device, and CreateKernels
 * loads the binaries and runs the caller's creation functions, with one forced rebuild if any of
 * them fails. File-bound records only borrow their text from sources_, so the sources have to
 * outlive that last rebuild.
 */
#include "render/executors/gpu/gpu_executor_core.h"

#include <cstdio>

#include "oclgpubaseitem/cl_api.h"

namespace VigraPanoRender {

GpuExecutorCore::GpuExecutorCore(const GpuDeviceInfo* request, int programCount,
                                 bool keepSourceFolder)
    : request(request),
      programCount_(programCount),
      programs(new OCLProgramSource[programCount]),
      fromText_(programCount, false) {
  // A null request leaves both folders empty, so AddSourceFile would then look up the bare file
  // name.
  if (request) {
    kernelCacheFolder = request->kernelCacheFolder;
    if (keepSourceFolder) kernelSourceFolder = request->kernelSourceFolder;
  }
}

int GpuExecutorCore::AddSourceFile(const char* fileName) {
  Source s;
  s.text = LoadEncryptedKernelFile(kernelSourceFolder + fileName, &s.length);
  if (!s.text) s.length = 0;
  // Moving a Source hands over its heap block, so pointers BindFile took earlier stay valid when
  // the vector grows.
  sources_.push_back(std::move(s));
  // A failed load takes an index too: if the first of two files fails, the second is still 1.
  return static_cast<int>(sources_.size()) - 1;
}

void GpuExecutorCore::BindFile(int record, const char* cacheName, int source) {
  OCLProgramSource& p = programs[record];
  p.cacheName = cacheName;
  p.outsideSource = sources_[source].text.get();
  p.outsideSourceLength = sources_[source].length;
  fromText_[record] = false;
}

void GpuExecutorCore::BindText(int record, const char* cacheName, const char* text) {
  OCLProgramSource& p = programs[record];
  p.cacheName = cacheName;
  p.sourceText = text;
  fromText_[record] = true;
}

bool GpuExecutorCore::InitEnv(bool failLine) {
  env = std::make_unique<OCLGPUEnv>();
  bool ok = env->SelectDevice(request);
  if (ok && !env->CreateContext()) {
    std::printf("create context by GPU error!\n");
    ok = false;
  }
  if (ok && !env->CreateCommandQueues()) {
    std::printf("create commandqueue  error!\n");
    ok = false;
  }
  if (!ok) {
    // CreateKernels tests env, so a half-made environment must not remain.
    env.reset();
    if (failLine) std::printf("FAIL TO INIT OCL ENV\n");
  }
  return ok;
}

void GpuExecutorCore::LoadBinaries(bool force) {
  for (int i = 0; i < programCount_; ++i) {
    if (fromText_[i])
      programs[i].LoadOrBuildBinaryFromText(kernelCacheFolder, env.get(), force);
    else
      programs[i].LoadOrBuildBinary(kernelCacheFolder, env.get(), force);
  }
}

void GpuExecutorCore::FreeBinaries(const std::vector<int>& order) {
  // A record missing from a non-empty order keeps its binary: with three records and {2, 0},
  // record 1 is not released.
  if (order.empty()) {
    for (int i = 0; i < programCount_; ++i) programs[i].ReleaseBinary();
  } else {
    for (int i : order) programs[i].ReleaseBinary();
  }
}

bool GpuExecutorCore::CreateKernels(const std::vector<std::function<bool()>>& create,
                                    const std::function<void()>& freeBinaries,
                                    const std::function<void()>& dropProbe) {
  // Without the empty check, createAll would report success having made nothing.
  if (!env || create.empty()) return false;
  auto createAll = [&create] {
    for (const auto& c : create)
      if (!c()) return false;
    return true;
  };
  LoadBinaries(false);
  if (createAll()) return true;
  // A cached binary another driver wrote, or a damaged one, of any program: rebuild every
  // program once and make every kernel again (each new wrapper replaces the old one).
  freeBinaries();
  dropProbe();
  LoadBinaries(true);
  return createAll();
}

void GpuExecutorCore::FreeSources() {
  for (int i = 0; i < programCount_; ++i) {
    // The borrowed pointers are cleared before sources_ frees their text; text-bound records keep
    // theirs.
    if (!fromText_[i]) {
      programs[i].outsideSource = nullptr;
      programs[i].outsideSourceLength = 0;
    }
  }
  sources_.clear();
}

void GpuExecutorCore::FinishQueue() {
  // Call this before DestroyEnv, since without env it waits for nothing.
  if (env && env->GetCommandQueue(0)) VQ::Ocl::Cl().Finish(env->GetCommandQueue(0));
}

bool CheckAlloc(OCLGPUEnv& env, cl_mem buffer, bool created, const char* name, void* staging,
                std::size_t elementBytes) {
  // The read is reached only with a created, non-null buffer, and it overwrites the first
  // elementBytes bytes of staging, which must be at least that large.
  if (buffer && created &&
      env.ReadBuffer(env.GetCommandQueue(0), buffer, CL_TRUE, 0, elementBytes, staging, 0, nullptr,
                     nullptr))
    return true;
  std::printf("error in alloc %s \n", name);
  return false;
}

}  // namespace VigraPanoRender
