/*
 * Carries out environment start-up, buffer allocation, transfers and kernel set-up on the two
 * OpenCL queues. Start fixes the order: environment, kernels, queue choice, then buffers;
 * transfers and kernel runs need the queues chosen there. In asynchronous mode an operation turns
 * slots of the frame's event record into a wait list and stores its own event in a slot for later
 * operations, while synchronous mode passes no events. FrameScope closes the frame by draining the
 * queues before it lets go of the events.
 */
#include "render/video/video_device.h"

#include <algorithm>
#include <cstdio>

#include "oclgpubaseitem/gpu_startup.h"
#include "oclgpubaseitem/ocl_gpu_env.h"

namespace VQ::Video {

namespace {

// An empty folder stays empty instead of turning into the root "/"; "cache" becomes "cache/" and
// "cache/" is left alone.
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

VideoDevice::VideoDevice(const zedadudazev::PanoRender::VideoEngineOptions& options,
                         int programCount)
    : core(options.gpuRequest, programCount, true), asyncMode(options.asyncMode) {
  // The folders given win over the request's; without either, the program's own.
  if (!options.kernelCacheFolder.empty()) core.kernelCacheFolder = options.kernelCacheFolder;
  if (!options.kernelSourceFolder.empty()) core.kernelSourceFolder = options.kernelSourceFolder;
  // The defaults go in before the slashes are added, and the emptiness tests here see the option
  // or request folder as it was given.
  if (core.kernelCacheFolder.empty()) core.kernelCacheFolder = VQ::Ocl::DefaultKernelCacheFolder();
  if (core.kernelSourceFolder.empty())
    core.kernelSourceFolder = VQ::Ocl::DefaultKernelSourceFolder();
  core.kernelCacheFolder = WithSlash(core.kernelCacheFolder);
  core.kernelSourceFolder = WithSlash(core.kernelSourceFolder);
}

bool VideoDevice::InitEnv() { return core.InitEnv(true); }

bool VideoDevice::Start(const std::function<void(int)>& step,
                        const std::function<bool()>& kernels,
                        const std::function<bool()>& buffers) {
  if (!InitEnv()) return false;
  step(40);
  if (!kernels()) {
    std::printf("FAIL TO INIT ALL OCL IMPLS\n");
    return false;
  }
  step(60);
  // Until this call both queue handles are null and Ready() is false, so the `kernels` callback
  // can build programs but has no queue to run them on.
  ChooseQueues();
  if (!buffers()) {
    std::printf("FAIL TO ALLOC ALL OCL MEM\n");
    return false;
  }
  step(100);
  return true;
}

bool VideoDevice::CreateKernels(const std::vector<std::function<bool()>>& create,
                                const char* binariesLine, const std::function<void()>& dropProbe) {
  return core.CreateKernels(
      create,
      [&] {
        core.FreeBinaries();
        std::printf("%s", binariesLine);
      },
      dropProbe);
}

void VideoDevice::ChooseQueues() {
  kernelQueue = core.env ? core.env->GetCommandQueue(0) : nullptr;
  // In synchronous mode both names hold the same handle, which FinishAll compares to avoid waiting
  // twice.
  transferQueue = asyncMode && core.env ? core.env->GetCommandQueue(1) : kernelQueue;
}

bool VideoDevice::MakeFill(std::unique_ptr<FillZeroKernel>& slot, int record, int type,
                           bool vector) {
  slot = std::make_unique<FillZeroKernel>(core.env.get(), type, core.binary(record),
                                          core.binarySize(record));
  return vector ? slot->Build4() : slot->Build();
}

bool VideoDevice::Create(VQ::Ocl::ClMem& slot, std::size_t bytes, const char* name,
                         cl_mem_flags flags) {
  if (!core.env) return false;
  // OpenCL refuses a buffer of size zero, so an empty request becomes one byte and is counted as
  // one.
  bytes = std::max<std::size_t>(bytes, 1);
  bool created = false;
  slot.reset(core.env->CreateBuffer(flags, bytes, created));
  // The check reads at most four bytes and fewer from a smaller buffer: a 1-byte buffer gets a
  // 1-byte read, which stays within its bounds.
  probe_.resize(4);
  if (!VigraPanoRender::CheckAlloc(*core.env, slot.get(), created, name, probe_.data(),
                                   std::min<std::size_t>(bytes, probe_.size()))) {
    slot.reset();
    return false;
  }
  deviceBytes += bytes;
  return true;
}

bool VideoDevice::Write(cl_mem buffer, std::size_t offset, std::size_t bytes, const void* host,
                        FrameEventRecord& events, std::initializer_list<int> waits,
                        int produce) {
  if (!core.env) return false;
  if (!asyncMode)
    return core.env->WriteBuffer(transferQueue, buffer, CL_TRUE, offset, bytes, host, 0, nullptr,
                                 nullptr);
  cl_event list[FrameEventRecord::kSlots];
  // The wait list is taken before Produce empties the slot. When a slot is both waited for and
  // produced, the reverse order would lose the old event; `previous` then keeps it alive until the
  // enqueue has returned.
  const cl_uint n = events.WaitList(waits, list);
  VQ::Ocl::ClEvent previous;
  cl_event* signal = produce ? events.Produce(produce, previous) : nullptr;
  // This call returns before the copy is done, so `host` must stay valid and unchanged until the
  // event completes or the transfer queue is finished. OpenCL demands a null list when the count
  // is zero.
  return core.env->WriteBuffer(transferQueue, buffer, CL_FALSE, offset, bytes, host, n,
                               n ? list : nullptr, signal);
}

bool VideoDevice::Read(cl_mem buffer, std::size_t bytes, void* host, bool blocking,
                       FrameEventRecord& events, std::initializer_list<int> waits, int produce) {
  if (!core.env) return false;
  if (!asyncMode)
    return core.env->ReadBuffer(transferQueue, buffer, CL_TRUE, 0, bytes, host, 0, nullptr,
                                nullptr);
  cl_event list[FrameEventRecord::kSlots];
  const cl_uint n = events.WaitList(waits, list);
  VQ::Ocl::ClEvent previous;
  cl_event* signal = produce ? events.Produce(produce, previous) : nullptr;
  // With `blocking` false, `host` holds the data only after the produced event completes or the
  // transfer queue is finished.
  return core.env->ReadBuffer(transferQueue, buffer, blocking ? CL_TRUE : CL_FALSE, 0, bytes, host,
                              n, n ? list : nullptr, signal);
}

void VideoDevice::Bind(OCLGPUBaseItem& kernel, FrameEventRecord& events,
                       std::initializer_list<int> waits, int produce) {
  kernel.SetCommandQueue(kernelQueue);
  if (!asyncMode) {
    // Clears whatever events an earlier asynchronous-style setting left in the wrapper.
    kernel.SetEvents(nullptr, 0, nullptr);
    return;
  }
  cl_event list[FrameEventRecord::kSlots];
  const cl_uint n = events.WaitList(waits, list);
  // The kernel keeps its own references to what it waits for.
  VQ::Ocl::ClEvent previous;
  cl_event* signal = produce ? events.Produce(produce, previous) : nullptr;
  kernel.SetEvents(n ? list : nullptr, n, signal);
}

bool VideoDevice::EndStage(const StageClock& clock, float& sum) {
  if (asyncMode) return true;
  // Enqueued kernels may still be running, so the clock is read after the wait; otherwise the
  // stage would show little more than its enqueue time. A failed wait leaves `sum` as it was.
  if (!kernelQueue || VQ::Ocl::Cl().Finish(kernelQueue) != CL_SUCCESS) return false;
  sum += clock.Seconds();
  return true;
}

bool VideoDevice::FinishAll() {
  bool ok = true;
  if (kernelQueue) ok = VQ::Ocl::Cl().Finish(kernelQueue) == CL_SUCCESS;
  // `ok` stands on the right of && so that the second queue is waited for even when the first wait
  // failed.
  if (transferQueue && transferQueue != kernelQueue)
    ok = VQ::Ocl::Cl().Finish(transferQueue) == CL_SUCCESS && ok;
  return ok;
}

FrameScope::~FrameScope() {
  // The queues are drained before the events are dropped. The result is lost here, so a caller
  // that must know about a failed wait calls Finish itself first.
  Finish();
  // Entries may be null, since VideoPyramid::Kernels also lists wrappers that were not created.
  for (OCLGPUBaseItem* k : kernels_)
    if (k) k->SetEvents(nullptr, 0, nullptr);
  events_.Release();
}

bool FrameScope::Finish() {
  // The outcome is reported once: after a first call that returned false, a second returns true
  // without waiting again.
  if (finished_) return true;
  finished_ = true;
  return device_.FinishAll();
}

}  // namespace VQ::Video
