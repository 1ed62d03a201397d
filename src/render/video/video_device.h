#pragma once
// The OpenCL side that every video engine has alike: the program records and the environment
// (held through GpuExecutorCore, as the still-image GPU executors hold theirs), the two queues
// of a frame, device buffers with their byte count, transfers and kernel runs that take part in
// the frame's event chain in asynchronous mode, and the stage timing of the synchronous mode.
//
// Queues: kernels always run on queue 0; transfers run on queue 1 in asynchronous mode and on
// queue 0 otherwise. Synchronous transfers block; asynchronous ones do not, and wait for and
// signal the events the engine names. A kernel runs after the events it names (asynchronous
// mode only) and may signal one.
//
// Threads: the engine's host thread.
#include <CL/cl.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "oclgpubaseitem/cl_api.h"
#include "oclgpubaseitem/ocl_gpu_base_item.h"
#include "oclgpubaseitem/wrappers/fill_zero_kernel.h"
#include "render/executors/gpu/gpu_executor_core.h"
#include "render/video/video_engine.h"
#include "render/video/video_records.h"

namespace VQ::Video {

using zedadudazev::PanoRender::FrameEventRecord;

class VideoDevice {
 public:
  VideoDevice(const zedadudazev::PanoRender::VideoEngineOptions& options, int programCount);
  VideoDevice(const VideoDevice&) = delete;
  VideoDevice& operator=(const VideoDevice&) = delete;

  // Environment with the still-image executors' lines ("FAIL TO INIT OCL ENV" on failure).
  bool InitEnv();
  // The device part of an engine's Initialize: environment, `step`(40), the kernels (false:
  // "FAIL TO INIT ALL OCL IMPLS"), `step`(60), the buffers (false: "FAIL TO ALLOC ALL OCL
  // MEM"), `step`(100). False at the first failure.
  bool Start(const std::function<void(int)>& step, const std::function<bool()>& kernels,
             const std::function<bool()>& buffers);
  // The engine's kernels through the cache check (GpuExecutorCore::CreateKernels): when the
  // probe `create[0]` fails, the binaries are freed with `binariesLine` printed and the
  // probe's wrapper dropped (`dropProbe`) before every program is rebuilt.
  bool CreateKernels(const std::vector<std::function<bool()>>& create, const char* binariesLine,
                     const std::function<void()>& dropProbe);
  // Kernel queue and transfer queue of the mode; after InitEnv.
  void ChooseQueues();
  bool Ready() const { return core.env && kernelQueue; }

  // A wrapper of record `record`'s binary at 8 bits, built; false when it cannot be created.
  template <class K>
  bool Make(std::unique_ptr<K>& slot, int record) {
    slot = std::make_unique<K>(core.env.get(), 8, core.binary(record), core.binarySize(record));
    return slot->Build();
  }
  // A zero fill of element type `type` (fill_zero_kernel.h), scalar or four-element.
  bool MakeFill(std::unique_ptr<FillZeroKernel>& slot, int record, int type, bool vector);

  // A read-write (or `flags`) buffer of `bytes`, committed on the device by a first read and
  // counted in deviceBytes; false, with the buffer's lines, when it cannot be had.
  bool Create(VQ::Ocl::ClMem& slot, std::size_t bytes, const char* name,
              cl_mem_flags flags = CL_MEM_READ_WRITE);

  // Host to device at offset 0 (`offset` bytes in), and back; the events are used in
  // asynchronous mode only (`produce` 0: none). Blocking in synchronous mode.
  bool Write(cl_mem buffer, std::size_t offset, std::size_t bytes, const void* host,
             FrameEventRecord& events, std::initializer_list<int> waits, int produce);
  // `blocking` reads block in both modes.
  bool Read(cl_mem buffer, std::size_t bytes, void* host, bool blocking, FrameEventRecord& events,
            std::initializer_list<int> waits, int produce);

  // `kernel` set to run next on the kernel queue: in asynchronous mode after `waits` and
  // signalling `produce` (0: none), in synchronous mode without events.
  template <class K>
  K& On(K& kernel, FrameEventRecord& events, std::initializer_list<int> waits = {},
        int produce = 0) {
    Bind(kernel, events, waits, produce);
    return kernel;
  }
  // The same without any event.
  template <class K>
  K& On(K& kernel) {
    kernel.SetCommandQueue(kernelQueue);
    kernel.SetEvents(nullptr, 0, nullptr);
    return kernel;
  }

  // Synchronous mode: waits for the kernel queue and adds the seconds since `clock` to `sum`;
  // asynchronous mode: nothing. False when the wait fails.
  bool EndStage(const StageClock& clock, float& sum);
  // Waits for both queues (each once when they are one); false when a wait fails.
  bool FinishAll();

  VigraPanoRender::GpuExecutorCore core;
  bool asyncMode;
  cl_command_queue kernelQueue = nullptr;
  cl_command_queue transferQueue = nullptr;
  std::uint64_t deviceBytes = 0;

 private:
  void Bind(OCLGPUBaseItem& kernel, FrameEventRecord& events, std::initializer_list<int> waits,
            int produce);
  std::vector<unsigned char> probe_;
};

// Releases a wrapper that exists (release, then free).
template <class K>
void Drop(std::unique_ptr<K>& kernel) {
  if (kernel) kernel->Release();
  kernel.reset();
}

// The end of a frame on every path: both queues finished, the kernels' event settings cleared
// and every event of the frame released, so nothing of the frame outlives RenderFrame.
class FrameScope {
 public:
  FrameScope(VideoDevice& device, FrameEventRecord& events,
             std::vector<OCLGPUBaseItem*> kernels)
      : device_(device), events_(events), kernels_(std::move(kernels)) {}
  ~FrameScope();
  FrameScope(const FrameScope&) = delete;
  FrameScope& operator=(const FrameScope&) = delete;
  // Finishes the queues now; false when a wait fails.
  bool Finish();

 private:
  VideoDevice& device_;
  FrameEventRecord& events_;
  std::vector<OCLGPUBaseItem*> kernels_;
  bool finished_ = false;
};

}  // namespace VQ::Video
