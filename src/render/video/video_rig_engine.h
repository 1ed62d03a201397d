#pragma once
// What the multi-band and the feather video engines share: a fixed camera rig whose geometry,
// seams or feather weights, exposure gains and pyramid plan an embedded 8-bit PanoDirector
// prepares once; the optional sphere cut of circular-fisheye frames; the device side of one
// camera's projection (clear, sphere cut, project) and of its working-size blend mask (upload,
// resize, crop); and the frame's progress.
//
// Every camera's frame has the first camera's size (the frame buffer serves all of them); a rig
// whose cameras differ is refused by Initialize. The output is the director's crop window
// W x H.
//
// Threads: the engine's host thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <vigra/sized_int.hxx>

#include "oclgpubaseitem/wrappers/bilinear_kernels.h"
#include "oclgpubaseitem/wrappers/fill_zero_kernel.h"
#include "oclgpubaseitem/wrappers/mask_kernels.h"
#include "oclgpubaseitem/wrappers/projection_kernels.h"
#include "oclgpubaseitem/wrappers/video_kernels.h"
#include "render/director/pano_director.h"
#include "render/records/render_records.h"
#include "render/video/video_device.h"
#include "render/video/video_engine.h"

namespace VQ::Video {

// The director's inputs: one representative frame per camera (the working-scale stages read
// them), the cameras' records, the output description and optional seam masks. Not owned; they
// must outlive the engine.
struct VideoRig {
  std::vector<RenderImage8>* frames = nullptr;
  std::vector<ImageRenderParams>* cameras = nullptr;
  PanoOutputParams* output = nullptr;
  std::vector<MaskImageRef<vigra::UInt8>>* seamMasks = nullptr;
};

class VideoRigEngine : public zedadudazev::PanoRender::GPUVideoPanorama_8bit_Engine {
 public:
  using Listener = zedadudazev::PanoRender::PanoRenderProgressListener;
  using SphereCropRecord = zedadudazev::PanoRender::SphereCropRecord;

  // `sphere` (may be null) is copied. Throws std::invalid_argument when the rig lacks its
  // frames, cameras or output description.
  VideoRigEngine(const VideoRig& rig, const zedadudazev::PanoRender::VideoEngineOptions& options,
                 const SphereCropRecord* sphere, int programCount);
  ~VideoRigEngine() override;

  // Read access for hosts, tests and benchmarks.
  const PanoDirector<vigra::UInt8>& director() const { return director_; }
  const SphereCropRecord* sphereRecord() const { return sphere_.get(); }
  bool sphereMode() const { return sphereMode_; }
  bool asyncMode() const { return device_.asyncMode; }
  int outputWidth() const { return W_; }
  int outputHeight() const { return H_; }
  int progressStep() const { return progressStep_; }
  int progressValue() const { return progressValue_; }
  int frameCount() const { return frameCount_; }
  std::uint64_t deviceBytes() const { return device_.deviceBytes; }
  // Events of the current frame held now (0 between frames).
  int heldEvents() const { return events_.Count(); }
  const VigraPanoRender::GpuExecutorCore& core() const { return device_.core; }

 protected:
  // The program records the engines have alike: the sphere cut, the projection, the masks and
  // the zero fill, bound to their records.
  void BindCommonPrograms(int sphere, int projection, int masks, int fill);
  // Director, one-camera rule, sphere mode (lens 0, or 0 and 1 with `drumToo`) and its record;
  // progress 20. False (with its line) when the director fails or the rig cannot be rendered.
  bool InitializeRig(bool drumToo);
  // Cancellation check, then the report of `percent`.
  void Step(int percent);
  void Check() const { CheckRenderCancelled(options_.listener); }
  void Notify(int percent) { NotifyProgress(options_.listener, percent); }

  // A frame set handed in: one pointer per camera, none null, and a device that is ready.
  bool AcceptFrames(const std::vector<const unsigned char*>& frames, unsigned char* output);
  // Camera i's box in the output window (inclusive); false when the camera misses the window.
  bool CameraBox(int i, IntRect& box) const;
  // 1, or camera i's exposure gain when the director corrected the exposure.
  float CameraGain(int i) const;
  // The projected image and mask cleared (uchar4 fills; the scalar fill when W x H is not a
  // multiple of 4).
  bool ClearProjection();
  // The raw frame in rawFrame_ cut into frame_.
  bool SphereCut(std::initializer_list<int> waits, int produce);
  // Camera i's frame in frame_ projected into its box with gain g.
  bool Project(int i, const IntRect& box, float g, std::initializer_list<int> waits, int produce);
  // Camera i's working mask uploaded (waiting for `waits`, signalling the mask event) and
  // stretched into blendMask_, through fullMask_ when the output is cropped.
  bool UploadBlendMask(int i, std::initializer_list<int> waits);
  // fullMask_, rawFrame_ (sphere mode), frame_ and paramBuffer_, in that order.
  bool AllocateFrameBuffers(std::size_t frameBytes, std::size_t rawFrameBytes);
  // Common kernel wrappers created from their records: the scalar and uchar4 fills, the
  // projection, the mask resize and crop, the sphere cut.
  bool MakeFills();
  bool MakeSphereKernel();
  void ReleaseCommonKernels();
  void ReleaseCommonBuffers();
  std::vector<OCLGPUBaseItem*> CommonKernels() const;

  zedadudazev::PanoRender::VideoEngineOptions options_;
  RenderImage8 directorOutput_;  // the director's output record; the engine writes none
  PanoDirector<vigra::UInt8> director_;
  VideoDevice device_;
  std::unique_ptr<SphereCropRecord> sphere_;
  bool sphereMode_ = false;
  bool initialized_ = false;
  int sphereRecord_ = 0, projectionRecord_ = 0, masksRecord_ = 0, fillRecord_ = 0;
  int N_ = 0, W_ = 0, H_ = 0, frameW_ = 0, frameH_ = 0, Wz_ = 0, Hz_ = 0;
  int progressStep_ = 0, progressValue_ = 0, frameCount_ = 0;
  FrameEventRecord events_;
  const std::vector<const unsigned char*>* frames_ = nullptr;
  unsigned char* output_ = nullptr;
  std::vector<std::vector<unsigned char>> workingMasks_;  // Wz x Hz per camera

  std::unique_ptr<CreateSphereImageKernel> sphereKernel_;
  std::unique_ptr<FillZeroKernel> fillMask_, fillImage_;
  std::unique_ptr<ProjImageKernel> proj_;
  std::unique_ptr<ResizeMaskBLKernel> resizeMask_;
  std::unique_ptr<CropMaskKernel> cropMask_;
  VQ::Ocl::ClMem fullMask_, rawFrame_, frame_, paramBuffer_, image_, projMask_, workMask_,
      blendMask_;
};

}  // namespace VQ::Video
