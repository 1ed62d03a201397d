#pragma once
// The view-corrected video engine: a live camera view put into a band of a static panorama,
// once per frame. The record maps panorama pixels into the frame (rotation, homography, lens:
// view_correction.h). The seam between band and view is cut once, on thumbnails of the working
// size, by the mosaic masks; every frame then runs only kernels: the band's rows and the
// view-corrected frame are blended as two layers of the multi-band pyramid (wrapping
// horizontally, no crop), and the whole W x H x 4 panorama is read back. Its fourth channel is
// the coverage as in the multi-band engine; the band's fourth channel counts as the band's
// coverage (255 for a finished panorama).
//
// The seam, the working masks and the level plan never change after Initialize: a new view,
// band or record needs a new engine. With `writeDiagnostics` Initialize writes the thumbnails
// and the seam masks as TIFF files into `workFolder` ("zoomed_slice_pano.tiff",
// "zoomed_vc_trans_pano.tiff", "zoomed_panos_blend_mask_<n>.tiff").
//
// Threads: one host thread (video_engine.h).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oclgpubaseitem/wrappers/bilinear_kernels.h"
#include "oclgpubaseitem/wrappers/fill_zero_kernel.h"
#include "oclgpubaseitem/wrappers/mask_kernels.h"
#include "oclgpubaseitem/wrappers/video_kernels.h"
#include "render/records/render_records.h"
#include "render/video/video_device.h"
#include "render/video/video_pyramid.h"
#include "render/video/view_correction.h"

namespace zedadudazev::PanoRender {

// What the engine is built on. The record, the panorama and the view are the host's: the
// record must outlive the engine, the two images only Initialize.
struct ViewCorrectedSetup {
  const ViewCorrectionRecord* record = nullptr;
  const VQ::Video::RgbCached* panoramaImage = nullptr;  // the static panorama, W x H
  const VQ::Video::RgbCached* viewImage = nullptr;      // one representative frame
  int workingWidth = 800;                               // thumbnail size of the seam
  int workingHeight = 400;
  std::string workFolder;
  bool writeDiagnostics = false;
};

class GPUVideoPanoImageVC_8bit_EngineImpls final : public GPUVideoPanoImageVC_8bit_Engine {
 public:
  GPUVideoPanoImageVC_8bit_EngineImpls(const ViewCorrectedSetup& setup,
                                       const VideoEngineOptions& options);
  ~GPUVideoPanoImageVC_8bit_EngineImpls() override;

  // Thumbnails, seam and working masks, then environment, kernels and buffers; progress 40, 60,
  // 100. False with its line on failure (a record that does not fit its panorama included);
  // cancellation throws.
  bool Initialize() override;
  bool RenderFrame(const unsigned char* panorama, const unsigned char* frame,
                   unsigned char* output) override;
  bool Release() override;

  int levelCount() const { return pyramid_.count(); }
  float gpuMemoryBytes() const { return gpuMemoryBytes_; }
  // The dilated working masks of the band (0) and the view (1), working size.
  const std::vector<unsigned char>& workingMask(int layer) const { return workingMasks_[layer]; }
  bool asyncMode() const { return device_.asyncMode; }
  int frameCount() const { return frameCount_; }
  int heldEvents() const { return events_.Count(); }
  const VigraPanoRender::GpuExecutorCore& core() const { return device_.core; }

 private:
  bool CheckRecord() const;
  bool BuildSeams();
  void WriteDiagnostics() const;
  bool InitKernels();
  bool AllocateBuffers();
  bool LayerStep(int k);
  void Step(int percent);
  void PrintTimes() const;

  ViewCorrectedSetup setup_;
  VideoEngineOptions options_;
  VQ::Video::VideoDevice device_;
  VQ::Video::VideoPyramid pyramid_;
  bool initialized_ = false;
  int W_ = 0, H_ = 0, imageW_ = 0, imageH_ = 0;
  int progressStep_ = 0, progressValue_ = 0, frameCount_ = 0;
  float gpuMemoryBytes_ = 0;
  FrameEventRecord events_;
  const unsigned char* panorama_ = nullptr;
  const unsigned char* frame_ = nullptr;
  std::vector<VQ::Video::RgbCached> thumbImages_;
  std::vector<VQ::Video::MaskCached> thumbMasks_;
  std::vector<MaskImageRef<vigra::UInt8>> seamMasks_;
  std::vector<std::vector<unsigned char>> workingMasks_;

  std::unique_ptr<PanoProjMaskKernel> bandMask_;
  std::unique_ptr<ViewCorrectImage2PanoKernel> viewCorrect_;
  std::unique_ptr<FillZeroKernel> fillMask_, fillImage_;
  std::unique_ptr<ResizeMaskBLKernel> resizeMask_;
  std::unique_ptr<UpdateMasksKernel> updateMasks_;
  VQ::Ocl::ClMem frameBuffer_, image_, projMask_, workMask_, blendMask_, roiMask_;
  enum Stage { kRead, kWrite, kProject, kMask, kReset, kPyramid, kReconstruct, kStages };
  float times_[kStages] = {};
};

}  // namespace zedadudazev::PanoRender
