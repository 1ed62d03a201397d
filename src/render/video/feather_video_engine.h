#pragma once
// The feather-blend video engine: one panorama per set of synchronised camera frames, each
// projected camera added into a 16-bit accumulator weighted by its feather mask and the sums
// divided at the end. The embedded director (blend mode 1: feather) fixes the geometry, the
// working-size feather masks and the exposure gains once. Frames and output are RGBA or, with
// frame format 3, I420 YUV converted on the device (yuv_frames.h); circular-fisheye frames
// (lens 0 or 1) can be cut into squares first (SphereCropRecord). With one camera the
// projection is the output.
//
// Output: W x H x 4 bytes RGBA (fourth channel 255 where any camera reaches, else 0, and then
// black), or W x H x 3 / 2 bytes of I420 converted from that RGBA.
//
// YUV needs even sizes (frames, the sphere source and the output): odd ones are refused by
// Initialize. Synchronous and asynchronous mode as in the multi-band engine; the timing report
// is printed by Release (synchronous mode only).
//
// Threads: one host thread (video_engine.h).
#include <memory>

#include "oclgpubaseitem/wrappers/blend_kernels.h"
#include "oclgpubaseitem/wrappers/yuv_kernels.h"
#include "render/video/video_rig_engine.h"

namespace zedadudazev::PanoRender {

class GPUVideoPanorama_8bit_FB_EngineImpls final : public VQ::Video::VideoRigEngine {
 public:
  static constexpr int kYuvFrames = 3;

  // `frameFormat` 3: YUV frames and output; any other value: RGBA. `sphere` may be null.
  GPUVideoPanorama_8bit_FB_EngineImpls(const VQ::Video::VideoRig& rig,
                                       const VideoEngineOptions& options, int frameFormat = 0,
                                       const SphereCropRecord* sphere = nullptr);
  ~GPUVideoPanorama_8bit_FB_EngineImpls() override;

  // Director, sphere record, environment, kernels (one rebuild of every program when the cached
  // accumulator fill cannot be created) and buffers; progress 20, 40, 60, 100.
  bool Initialize() override;
  bool RenderFrame(const std::vector<const unsigned char*>& frames,
                   unsigned char* output) override;
  // Timing report (synchronous mode), then programs, kernels, masks, buffers, environment.
  bool Release() override;

  bool yuvMode() const { return frameFormat_ == kYuvFrames; }
  // Seconds summed over the frames so far (synchronous mode): transfer, projection, mask,
  // accumulate, normalise, YUV to RGBA, RGBA to YUV.
  const float* stageSeconds() const { return times_; }

 private:
  bool CheckEvenSizes() const;
  bool InitKernels();
  bool AllocateBuffers();
  bool CameraStep(int i);
  bool ProjectImage(int i, const IntRect& box, float g);
  void PrintTimes() const;

  int frameFormat_;
  std::unique_ptr<FillZeroKernel> fillAccum_;
  std::unique_ptr<FeatherBlendAccumKernel> accum_;
  std::unique_ptr<FeatherBlendNormalizeKernel> normalize_;
  std::unique_ptr<YUVToRGBAKernel> toRgba_;
  std::unique_ptr<RGBAToYUVKernel> toYuv_;
  VQ::Ocl::ClMem yuvFrame_, yuvOutput_, yuvRawFrame_, accumulator_;
  enum Stage { kTransfer, kProjection, kMask, kAccumulate, kNormalise, kToRgba, kToYuv, kStages };
  float times_[kStages] = {};
};

}  // namespace zedadudazev::PanoRender
