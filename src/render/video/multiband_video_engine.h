#pragma once
// The multi-band video engine: one panorama per set of synchronised camera frames, blended by
// Laplacian pyramids on the device. The embedded director fixes the geometry, the working-size
// seam masks, the exposure gains and the pyramid plan once; every frame then only runs kernels:
// per camera clear, upload (and sphere cut), project, blend mask, pyramid update; then
// normalise, collapse and read back. With one camera the projection is the output.
//
// The first frame first surveys the coverage (hand_over.h): the pixels a camera covers fully
// that no resized seam mask claims go, as in the still executors, to the first camera covering
// them, which blends them at full weight in every frame.
//
// Output: W x H x 4 bytes, the director's crop window. The fourth channel is the coverage: 255
// where a camera covers the pixel fully, 0 where none does (only partly covered rim pixels
// carry colour without coverage); the whole-image GPU executor's coverage. With one camera:
// 255 where it reaches.
//
// Synchronous mode blocks on every transfer, finishes the queue after every stage and sums the
// stage times (printed per frame when the engine goes); asynchronous mode (two or more cameras)
// overlaps transfers on queue 1 with kernels on queue 0, ordered by the frame's events, and
// gives the same bytes.
//
// Threads: one host thread (video_engine.h).
#include <memory>
#include <vector>

#include "oclgpubaseitem/wrappers/mask_kernels.h"
#include "oclgpubaseitem/wrappers/projection_kernels.h"
#include "render/video/hand_over.h"
#include "render/video/video_pyramid.h"
#include "render/video/video_rig_engine.h"

namespace zedadudazev::PanoRender {

class GPUVideoPanorama_8bit_EngineImpls final : public VQ::Video::VideoRigEngine {
 public:
  // `sphere` (copied; may be null) cuts circular-fisheye frames (lens 0) into squares.
  GPUVideoPanorama_8bit_EngineImpls(const VQ::Video::VideoRig& rig,
                                    const VideoEngineOptions& options,
                                    const SphereCropRecord* sphere = nullptr);
  ~GPUVideoPanorama_8bit_EngineImpls() override;

  // Director, environment, kernels (one rebuild of every program when the cached zero fill
  // cannot be created) and buffers; progress 20, 40, 60, 100. False, with its line, on failure;
  // cancellation throws.
  bool Initialize() override;
  // `frames`: N frames of the first camera's size (the sphere record's source size in sphere
  // mode), RGBA; `output`: W x H x 4 bytes. False on any device failure; cancellation throws.
  // Either way the frame's events are released and both queues are idle on return.
  bool RenderFrame(const std::vector<const unsigned char*>& frames,
                   unsigned char* output) override;
  // Programs, kernels, buffers and the environment; always true.
  bool Release() override;

  // Seconds summed over the frames so far (synchronous mode): write, read, project, mask,
  // update pyramid, reconstruct.
  const float* stageSeconds() const { return times_; }
  // Covered pixels no seam mask claims, handed over after the first frame's survey.
  long long handedOverPixels() const { return handOver_.count(); }

 private:
  bool InitKernels();
  bool AllocateBuffers();
  // Camera i's part of a frame; a survey step projects and updates the masks only, without
  // progress reports, and hands its coverage to the survey.
  bool CameraStep(int i, bool survey = false);
  // The first frame's look at the coverage (hand_over.h).
  bool SurveyHandOver();

  VQ::Video::VideoPyramid pyramid_;
  std::unique_ptr<UpdateMasksKernel> updateMasks_;
  std::unique_ptr<CreateVirtualZenithNadirKernel> virtualView_;
  std::unique_ptr<FeatherBlendVZNtoPanoramaKernel> blendVirtualView_;
  VQ::Ocl::ClMem roiMask_;
  VQ::Video::HandOver handOver_;
  std::vector<unsigned char> surveyMask_;  // one camera's coverage read back by the survey
  enum Stage { kWrite, kRead, kProject, kMask, kPyramid, kReconstruct, kStages };
  float times_[kStages] = {};
};

}  // namespace zedadudazev::PanoRender
