#pragma once
// The device side of the video engine tests: engine options for the test device, a frame
// rendered into a Panorama, and a counter of the OpenCL events that calls create, retain and
// release, with an optional kernel run that fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ocl_test_support.h"
#include "oclgpubaseitem/cl_api.h"
#include "render/video/video_engine.h"
#include "tests/render/video/video_rig_fixture.h"

namespace VQ::Test::Video {

class VideoEngineTest : public VQ::Test::Ocl::DeviceTest {
 protected:
  zedadudazev::PanoRender::VideoEngineOptions Options(bool async = false) {
    zedadudazev::PanoRender::VideoEngineOptions o;
    o.gpuRequest = &device_;
    o.asyncMode = async;
    return o;
  }

  // Initialize with its console; false when it fails (the console goes into the failure).
  template <class Engine>
  bool Init(Engine& engine, std::string* console = nullptr) {
    bool ok = false;
    const std::string out = VQ::Test::CaptureStdout([&] { ok = engine.Initialize(); });
    if (console) *console = out;
    return ok;
  }

  // One frame set of `rig` through `engine` into a W x H panorama.
  template <class Engine>
  Panorama Render(Engine& engine, const Rig& rig, int width, int height, bool* ok = nullptr) {
    Panorama p;
    p.width = width;
    p.height = height;
    p.rgba.assign(std::size_t(width) * height * 4, 0);
    bool done = false;
    const std::string out = VQ::Test::CaptureStdout(
        [&] { done = engine.RenderFrame(rig.FramePointers(), p.rgba.data()); });
    if (ok) {
      *ok = done;
    } else {
      EXPECT_TRUE(done) << out;
    }
    return p;
  }
};

// Counts the events the runtime hands out (enqueues that signal one), the references taken
// (retain) and those given back (release) while it lives; `failKernelAfter` >= 0 makes the
// kernel run after that many more fail.
class EventLedger {
 public:
  EventLedger();
  ~EventLedger();
  EventLedger(const EventLedger&) = delete;
  EventLedger& operator=(const EventLedger&) = delete;

  // References outstanding: created + retained - released.
  long Outstanding() const { return created_ + retained_ - released_; }
  long created() const { return created_; }
  void FailKernelAfter(int runs) { failAfter_ = runs; }

 private:
  static cl_int Kernel(cl_command_queue, cl_kernel, cl_uint, const size_t*, const size_t*,
                       const size_t*, cl_uint, const cl_event*, cl_event*);
  static cl_int Write(cl_command_queue, cl_mem, cl_bool, size_t, size_t, const void*, cl_uint,
                      const cl_event*, cl_event*);
  static cl_int Read(cl_command_queue, cl_mem, cl_bool, size_t, size_t, void*, cl_uint,
                     const cl_event*, cl_event*);
  static cl_int Retain(cl_event);
  static cl_int ReleaseEv(cl_event);
  static inline long created_ = 0, retained_ = 0, released_ = 0;
  static inline int failAfter_ = -1;
  static inline VQ::Ocl::ClApi real_;
  std::unique_ptr<VQ::Ocl::ScopedClApi> scope_;
};

}  // namespace VQ::Test::Video
