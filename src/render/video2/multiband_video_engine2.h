#pragma once
// The second-generation video engine: an embedded PanoCreationDirector2 holds the geometry and
// the working-size seams and recomputes what setters made stale; the OpenCL state (environment,
// buffers, kernels) is built by the first Apply that has an output description and built anew
// only after a later output description, or when what Apply settled needs other buffers (a
// new camera count, frame size, sphere record or working size). Per frame and camera: clear,
// upload (and cut the circular-fisheye square), project, upload and stretch the working seam
// mask, update the masks and the pyramid; then normalise, collapse and read back. Everything
// runs on the environment's first queue with blocking transfers; every render ends with the
// queue finished.
//
// The first frame after an Apply first surveys the coverage (render/video/hand_over.h): the
// pixels a camera covers fully that no resized seam mask claims go, as in the still executors,
// to the first camera covering them, which blends them at full weight in every frame.
//
// Output: W x H x 4 bytes, the director's crop window. Its fourth channel is the coverage: 255
// where a camera covers the pixel fully, 0 where none does; with one camera 255 where it
// reaches. Blended host layers (BlendLayers) keep their masks as given: 1 marks a pixel a
// layer covers that no mask gives it.
//
// Program records (the kernel groups), in order: sphere cut, projection, zero fill, masks,
// mask down-sampling, image down-sampling, Laplacian accumulation, Gaussian accumulation,
// normalisation, reconstruction.
//
// Threads: one host thread (video_engine2.h).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oclgpubaseitem/wrappers/bilinear_kernels.h"
#include "oclgpubaseitem/wrappers/fill_zero_kernel.h"
#include "oclgpubaseitem/wrappers/mask_kernels.h"
#include "oclgpubaseitem/wrappers/projection_kernels.h"
#include "oclgpubaseitem/wrappers/video_kernels.h"
#include "render/video/hand_over.h"
#include "render/video/video_device.h"
#include "render/video/video_pyramid.h"
#include "render/video2/pano_creation_director2.h"
#include "render/video2/video_engine2.h"

namespace zedadudazev::PanoRender {

class GPUVideoPanorama_8bit_EngineImpls2 final : public GPUVideoPanorama_8bit_Engine2 {
 public:
  // `gpuRequest` (not owned; none: the fastest device) and its folders, or the folders given.
  GPUVideoPanorama_8bit_EngineImpls2(GpuDeviceInfo* gpuRequest,
                                     const std::string& kernelCacheFolder = {},
                                     const std::string& kernelSourceFolder = {});
  ~GPUVideoPanorama_8bit_EngineImpls2() override;
  GPUVideoPanorama_8bit_EngineImpls2(const GPUVideoPanorama_8bit_EngineImpls2&) = delete;
  GPUVideoPanorama_8bit_EngineImpls2& operator=(const GPUVideoPanorama_8bit_EngineImpls2&) =
      delete;

  bool SetSphereCropRecord(const SphereCropRecord* record) override;
  bool SetRenderParams(const std::vector<ImageRenderParams>& records) override;
  bool SetRenderParamsAt(const ImageRenderParams& record, int index) override;
  bool RotateImage(const float* rotation, int index) override;
  bool RotatePanorama(const float* rotation) override;
  bool SetOutputParams(const PanoOutputParams& output) override;
  bool SetSeamMasks(const std::vector<const unsigned char*>& masks, int width,
                    int height) override;
  bool GetSeamMasks(std::vector<Bytes>& masks, int width, int height) override;
  bool SetFrames(const std::vector<const unsigned char*>& frames, int width, int height,
                 bool alsoForSeams) override;
  bool SetReservedValue1(const int* value) override { return SetReserved(0, value); }
  bool SetReservedValue2(const int* value) override { return SetReserved(1, value); }
  bool SetReservedValue3(const int* value) override { return SetReserved(2, value); }
  bool SetReservedValue4(const int* value) override { return SetReserved(3, value); }
  bool Apply() override;
  bool BlendLayers(const std::vector<const unsigned char*>& layers,
                   const std::vector<const unsigned char*>& masks, unsigned char* output) override;
  bool RenderFrame(unsigned char* output) override;
  bool RenderSingleImage(int index, unsigned char* output) override;
  bool ComputeSeamMasks(const std::vector<const unsigned char*>& layers,
                        std::vector<Bytes>& masks) override;

  // ---- The engine's own device steps, on its queue without events; each is true only when
  // its kernel runs were enqueued. None waits for the queue. ----
  // Blocking write of srcW x srcH mask bytes into `src` (a failed write runs nothing), then the
  // bilinear resize into `dst`.
  bool UploadAndResizeMask(const unsigned char* hostMask, cl_mem src, cl_mem dst,
                           std::uint32_t srcW, std::uint32_t srcH, std::uint32_t dstW,
                           std::uint32_t dstH);
  bool ResizeMask(cl_mem src, cl_mem dst, std::uint32_t srcW, std::uint32_t srcH,
                  std::uint32_t dstW, std::uint32_t dstH);
  // Collapses `levelCount` accumulator levels (sizes in `widths`, `heights`) from the coarsest
  // into `image` (row width `width`) with `mask` as its coverage; fewer than two levels: nothing
  // to run, true.
  bool ReconstructPyramid(const cl_mem* levels, cl_mem image, std::uint32_t width, cl_mem mask,
                          int levelCount, const int* widths, const int* heights, bool wrap);
  // One level of that: lowpass (srcW x srcH) onto highpass (desW x desH).
  bool ReconstructLevel(cl_mem lowpass, cl_mem highpass, cl_mem image, cl_mem mask,
                        std::uint32_t lowpassWidth, std::uint32_t highpassWidth,
                        std::uint32_t reconsWidth, std::uint32_t srcW, std::uint32_t srcH,
                        std::uint32_t desW, std::uint32_t desH, std::uint32_t level, bool wrap);

  // ---- Read access for hosts, tests and benchmarks ----
  const PanoCreationDirector2& director() const { return director_; }
  const SphereCropRecord* sphereRecord() const { return sphere_.get(); }
  bool deviceReady() const { return gpuReady_; }
  // OpenCL environments built so far, and the device bytes of the current one.
  int environmentBuilds() const { return environmentBuilds_; }
  std::uint64_t deviceBytes() const { return device_.deviceBytes; }
  int reservedValue(int which) const { return reservedValues_[which]; }
  const VigraPanoRender::GpuExecutorCore& core() const { return device_.core; }
  // The device buffers the frame steps use (null before the OpenCL state exists).
  cl_mem workingMaskBuffer() const { return workMask_.get(); }
  cl_mem blendMaskBuffer() const { return blendMask_.get(); }
  cl_mem projectedImageBuffer() const { return image_.get(); }
  cl_mem roiMaskBuffer() const { return roiMask_.get(); }
  const VQ::Video::VideoPyramid& pyramid() const { return pyramid_; }
  // Covered pixels no seam mask claims, handed over by the last survey.
  long long handedOverPixels() const { return handOver_.count(); }

 private:
  // What the OpenCL state was built for.
  struct Layout {
    int W = 0, H = 0, frameW = 0, frameH = 0, Wz = 0, Hz = 0, levels = 0;
    std::size_t rawBytes = 0;  // the sphere record's source frame; 0 without sphere cut
    bool multi = false;        // two or more cameras: masks and pyramid
    bool operator==(const Layout& o) const;
  };
  Layout WantedLayout() const;
  bool BuildDevice(const Layout& layout);
  bool AllocateBuffers(const Layout& layout);
  bool InitKernels(bool sphere);
  void ReleaseDevice();

  bool SetReserved(int which, const int* value);
  // Inputs changed: the next render needs an Apply first.
  bool Changed(bool ok);
  // The OpenCL state is there and what it was built for still holds; with `masks` also the
  // working seam masks. `output` not null.
  bool ReadyToRender(unsigned char* output, bool masks) const;
  bool FramesReady() const;
  bool ClearAccumulators();
  bool ClearProjection();
  bool ProjectImage(int i, const IntRect& box);
  // Camera i's part of a frame; a survey step projects and updates the masks only.
  bool CameraStep(int i, bool survey = false);
  bool SurveyHandOver();
  bool AddToPyramid();
  bool Collapse();
  bool ReadBack(unsigned char* output);

  VQ::Video::VideoDevice device_;
  int reservedValues_[4] = {0, 0, 0, 0};
  std::unique_ptr<SphereCropRecord> sphere_;
  std::vector<const unsigned char*> frames_;
  std::vector<const unsigned char*> layers_, layerMasks_;
  PanoCreationDirector2 director_;
  unsigned char* output_ = nullptr;
  FrameEventRecord events_;  // the pyramid steps take one; this engine signals none

  std::unique_ptr<CreateSphereImageKernel> sphereKernel_;
  std::unique_ptr<FillZeroKernel> fillMask_, fillImage_;
  std::unique_ptr<ProjImageKernel> proj_;
  std::unique_ptr<ResizeMaskBLKernel> resizeMask_;
  std::unique_ptr<CropMaskKernel> cropMask_;  // built; no step crops
  std::unique_ptr<UpdateMasksKernel> updateMasks_;
  std::unique_ptr<SplitProjMaskKernel> splitMask_;
  VQ::Video::VideoPyramid pyramid_;
  VQ::Video::HandOver handOver_;
  std::vector<unsigned char> surveyMask_;
  VQ::Ocl::ClMem frame_, rawFrame_, param_, image_, projMask_, workMask_, blendMask_, roiMask_;

  Layout layout_;
  bool gpuReady_ = false;
  bool gpuStale_ = false;
  bool applied_ = false;
  int environmentBuilds_ = 0;
  int renders_ = 0;
  float renderSeconds_ = 0;
};

}  // namespace zedadudazev::PanoRender
