/*
 * Blends a band of panorama rows with one view-corrected camera frame on the GPU. Initialize
 * checks the record, plans the pyramid and computes the seam masks on the host at working size
 * before it starts the device. RenderFrame then clears the shared state, runs LayerStep for layer
 * 0 (the band) and layer 1 (the view), normalises and reconstructs the pyramid, and reads the
 * result back. Both layers reuse image_, projMask_, workMask_ and blendMask_, so the steps are
 * tied together by event slots and queue order. Stage times add up in times_ until the destructor
 * prints them.
 */
#include "render/video/view_corrected_engine.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>

#include <vigra/basicimage.hxx>
#include <vigra/impex.hxx>
#include <vigra/impexalpha.hxx>

#include "oclgpubaseitem/kernels/kernel_programs.h"
#include "render/director/work_files.h"
#include "render/layered/mosaic_masks.h"
#include "render/pixels/region_copy.h"
#include "render/records/console_text.h"

namespace zedadudazev::PanoRender {

namespace {

using VQ::Video::StageClock;
using Ev = FrameEventRecord;

// The order matters: the constructor binds kMaskDown to kReconstructRecord in one loop to the
// pyramid source, so these must stay adjacent. kRecords comes last because it is the number of
// records given to the device.
enum Record {
  kViewCorrection, kFill, kMasks, kMaskDown, kImageDown, kLaplacian, kGaussian, kNormalize,
  kReconstructRecord, kRecords
};

constexpr char kBinariesLine[] =
    "Release KBOs of GPUVideoPanoImageVC_8bit_EngineImpls in success!\n";

// Loads a file-backed image into plain memory, where rows can be read through pointers. The
// rectangle is inclusive, hence the width and height less one.
template <class P>
vigra::BasicImage<P> ToMemory(const vigra::CachedFileImage<P>& image) {
  vigra::BasicImage<P> out(image.width(), image.height());
  const IntRect all{0, 0, image.width() - 1, image.height() - 1};
  CopyCachedRectToImage(image, out, all, all);
  return out;
}

// A diagnostic TIFF, compressed when the writer takes it; a file that cannot be written costs
// only its line.
template <class Write>
void WriteTiff(const std::string& path, const Write& write) {
  try {
    vigra::ImageExportInfo info(path.c_str(), "w");
    info.setCompression("LZW");
    // The inner handler repeats the write without compression. If that fails too, or the file
    // could not be opened, the outer handler prints the line and the caller goes on.
    try {
      write(info);
    } catch (const std::exception&) {
      info.setCompression("");
      write(info);
    }
  } catch (const std::exception& e) {
    std::printf("[GPU_VC] cannot write %s: %s\n", path.c_str(), e.what());
  }
}

}  // namespace

GPUVideoPanoImageVC_8bit_EngineImpls::GPUVideoPanoImageVC_8bit_EngineImpls(
    const ViewCorrectedSetup& setup, const VideoEngineOptions& options)
    : setup_(setup), options_(options), device_(options, kRecords) {
  using namespace VQ::Ocl;
  VigraPanoRender::GpuExecutorCore& c = device_.core;
  c.BindFile(kViewCorrection, kProjVcCacheName, c.AddSourceFile(kNonBlockProjVcFile));
  c.BindFile(kFill, kFillZeroCacheName, c.AddSourceFile(kFillZeroFile));
  c.BindFile(kMasks, kMaskCacheName, c.AddSourceFile(kNonBlockMaskFile));
  // The pyramid source is added once and its index shared by six records, from kMaskDown to
  // kReconstructRecord.
  const int pyramid = c.AddSourceFile(kBlockPyramidFile);
  for (int r = kMaskDown; r <= kReconstructRecord; ++r) c.BindFile(r, kPyramidCacheName, pyramid);
}

GPUVideoPanoImageVC_8bit_EngineImpls::~GPUVideoPanoImageVC_8bit_EngineImpls() {
  // Queued work must end before the binaries are freed and the members destroyed.
  device_.FinishAll();
  if (!device_.asyncMode) PrintTimes();
  std::printf("Delete Video panorama render_engine obj\n");
  device_.core.FreeBinaries();
}

void GPUVideoPanoImageVC_8bit_EngineImpls::Step(int percent) {
  progressValue_ = percent;
  CheckRenderCancelled(options_.listener);
  NotifyProgress(options_.listener, percent);
}

bool GPUVideoPanoImageVC_8bit_EngineImpls::CheckRecord() const {
  const ViewCorrectionRecord* r = setup_.record;
  const bool images = setup_.panoramaImage && setup_.viewImage;
  if (r && images && r->panoWidth > 0 && r->panoHeight > 0 && r->imageWidth > 0 &&
      r->imageHeight > 0 && setup_.panoramaImage->width() == r->panoWidth &&
      setup_.panoramaImage->height() == r->panoHeight &&
      setup_.viewImage->width() == r->imageWidth &&
      setup_.viewImage->height() == r->imageHeight && r->sliceRowMin >= 0 &&
      r->sliceRowMin <= r->sliceRowMax && r->sliceRowMax < r->panoHeight &&
      r->VC_proj_min_J >= 0 && r->VC_proj_min_J <= r->VC_proj_max_J &&
      r->VC_proj_max_J < r->panoHeight && r->VC_proj_min_I <= r->VC_proj_max_I &&
      setup_.workingWidth > 0 && setup_.workingHeight > 0)
    return true;
  std::printf("[GPU_VC] the view-correction record does not fit its panorama and frame\n");
  return false;
}

bool GPUVideoPanoImageVC_8bit_EngineImpls::Initialize() {
  if (initialized_) {
    std::printf("[GPU_VC] the engine is initialised already\n");
    return false;
  }
  // Set before the checks, so an engine gets one attempt; after a failure, or after Release,
  // Initialize still refuses.
  initialized_ = true;
  if (!CheckRecord()) return false;
  const ViewCorrectionRecord& r = *setup_.record;
  W_ = r.panoWidth;
  H_ = r.panoHeight;
  imageW_ = r.imageWidth;
  imageH_ = r.imageHeight;
  const int levels = VQ::Video::ViewLevelCount(W_, H_);
  std::vector<int> widths, heights;
  VQ::Video::ViewLevelSizes(W_, H_, levels, widths, heights);
  // The plan has to exist before the device starts, because AllocateBuffers sizes the half buffers
  // from level 1.
  pyramid_.Plan(levels, widths.data(), heights.data());
  // The seams come first: when they fail, && stops here and the device is not started.
  return BuildSeams() &&
         device_.Start([this](int p) { Step(p); }, [this] { return InitKernels(); },
                       [this] { return AllocateBuffers(); });
}

// Index 0 is the band and index 1 the view in the thumbnails, the seam masks and workingMasks_;
// LayerStep uses the same k. An exception from the thumbnails or the seam search becomes a printed
// line and false.
bool GPUVideoPanoImageVC_8bit_EngineImpls::BuildSeams() {
  const int ww = setup_.workingWidth, wh = setup_.workingHeight;
  thumbImages_.clear();
  thumbMasks_.clear();
  for (int k = 0; k < 2; ++k) {
    // Thumbnails start black with empty masks, so pixels that a layer does not reach stay marked
    // as uncovered.
    thumbImages_.emplace_back(ww, wh, vigra::RGBValue<vigra::UInt8>(0, 0, 0));
    thumbMasks_.emplace_back(ww, wh, vigra::UInt8(0));
  }
  try {
    std::printf("[GPU_VC] thumbnail of the panorama band\n");
    VQ::Video::BandThumbnail(*setup_.record, *setup_.panoramaImage, thumbImages_[0],
                             thumbMasks_[0]);
    std::printf("[GPU_VC] view-corrected thumbnail of the frame\n");
    VQ::Video::ViewThumbnail(*setup_.record, *setup_.viewImage, thumbImages_[1], thumbMasks_[1]);
    std::printf("[GPU_VC] smart seam between the band and the view\n");
    seamMasks_.clear();
    VQ::Render::ComputeMosaicMasks(thumbImages_, thumbMasks_, seamMasks_);
  } catch (const std::exception& e) {
    std::printf("[GPU_VC] no seam: %s\n", e.what());
    return false;
  }
  if (seamMasks_.size() != 2) return false;
  // Written before the dilation below, so the mask files show the seam as it was computed, not the
  // masks that are uploaded.
  if (setup_.writeDiagnostics) WriteDiagnostics();
  workingMasks_.assign(2, {});
  for (int k = 0; k < 2; ++k) {
    std::vector<unsigned char>& m = workingMasks_[k];
    m.resize(std::size_t(ww) * std::size_t(wh));
    const vigra::BasicImage<vigra::UInt8> mask = ToMemory(seamMasks_[k]);
    // Rows are packed without padding, as the upload sends the vector in one piece: with a working
    // width of 400, row 3 starts at byte 1200.
    for (int y = 0; y < wh; ++y) std::copy(mask[y], mask[y] + ww, m.data() + std::size_t(y) * ww);
    VQ::Video::DilateMask(m, ww, wh);
  }
  return true;
}

// Each thumbnail is written with its coverage mask as alpha, so uncovered areas can be told from
// black pixels.
void GPUVideoPanoImageVC_8bit_EngineImpls::WriteDiagnostics() const {
  const char* names[2] = {"zoomed_slice_pano.tiff", "zoomed_vc_trans_pano.tiff"};
  for (int k = 0; k < 2; ++k) {
    const auto image = ToMemory(thumbImages_[k]);
    const auto mask = ToMemory(thumbMasks_[k]);
    WriteTiff(VQ::Render::WorkFolderPath(setup_.workFolder, names[k]),
              [&](const vigra::ImageExportInfo& info) {
                vigra::exportImageAlpha(vigra::srcImageRange(image), vigra::srcImage(mask), info);
              });
  }
  for (std::size_t k = 0; k < seamMasks_.size(); ++k) {
    const auto mask = ToMemory(seamMasks_[k]);
    char name[64];
    std::snprintf(name, sizeof name, "zoomed_panos_blend_mask_%d.tiff", static_cast<int>(k));
    WriteTiff(VQ::Render::WorkFolderPath(setup_.workFolder, name),
              [&](const vigra::ImageExportInfo& info) {
                vigra::exportImage(vigra::srcImageRange(mask), info);
              });
  }
}

bool GPUVideoPanoImageVC_8bit_EngineImpls::InitKernels() {
  VQ::Video::VideoDevice& d = device_;
  VQ::Video::VideoPyramid& p = pyramid_;
  OCLGPUEnv* env = d.core.env.get();
  // Each entry makes one wrapper and reports whether that worked. The lambdas hold references to
  // locals of this method, so the list must not outlive the call.
  const std::vector<std::function<bool()>> create = {
      [&] { return d.MakeFill(fillMask_, kFill, 8, false); },
      [&] { return d.MakeFill(fillImage_, kFill, 8, true); },
      [&] { return d.MakeFill(p.fillLevel, kFill, 9, true); },
      [&] {
        // This wrapper and viewCorrect_ take the binary of the same record, so the program bound
        // to kViewCorrection has to contain both kernels.
        bandMask_ = std::make_unique<PanoProjMaskKernel>(env, d.core.binary(kViewCorrection),
                                                         d.core.binarySize(kViewCorrection));
        return bandMask_->Build();
      },
      [&] {
        viewCorrect_ = std::make_unique<ViewCorrectImage2PanoKernel>(
            env, d.core.binary(kViewCorrection), d.core.binarySize(kViewCorrection));
        return viewCorrect_->Build();
      },
      [&] { return d.Make(resizeMask_, kMasks); },
      [&] { return d.Make(updateMasks_, kMasks); },
      [&] { return d.Make(p.downMask, kMaskDown); },
      [&] { return d.Make(p.downImage, kImageDown); },
      [&] { return d.Make(p.addLaplacian, kLaplacian); },
      [&] { return d.Make(p.addGaussian, kGaussian); },
      [&] { return d.Make(p.normalize, kNormalize); },
      [&] { return d.Make(p.reconstruct, kReconstructRecord); }};
  return d.CreateKernels(create, kBinariesLine, [&] { VQ::Video::Drop(fillMask_); });
}

bool GPUVideoPanoImageVC_8bit_EngineImpls::AllocateBuffers() {
  const std::size_t pixels = std::size_t(W_) * std::size_t(H_);
  const std::size_t working =
      std::size_t(setup_.workingWidth) * std::size_t(setup_.workingHeight);
  // Images take 4 bytes per pixel and masks 1: at 4096 x 2048 that is 33554432 and 8388608 bytes.
  // The size_t factor comes first so that the products are not computed in int, which 30000 x
  // 20000 x 4 would overflow. The chain stops at the first buffer that fails.
  const bool ok = device_.Create(frameBuffer_, std::size_t(imageW_) * imageH_ * 4, "frameBuffer") &&
                  device_.Create(image_, pixels * 4, "projectedImage") &&
                  device_.Create(projMask_, pixels, "projectedMask") &&
                  device_.Create(workMask_, working, "workingMaskBuffer") &&
                  device_.Create(pyramid_.halfImage,
                                 std::size_t(pyramid_.width(1)) * pyramid_.height(1) * 4,
                                 "halfImage") &&
                  device_.Create(blendMask_, pixels, "blendMask") &&
                  device_.Create(pyramid_.halfMask,
                                 std::size_t(pyramid_.width(1)) * pyramid_.height(1), "halfMask") &&
                  device_.Create(roiMask_, pixels, "roiMask") && pyramid_.AllocateLevels(device_);
  gpuMemoryBytes_ = static_cast<float>(device_.deviceBytes);
  return ok;
}

bool GPUVideoPanoImageVC_8bit_EngineImpls::RenderFrame(const unsigned char* panorama,
                                                       const unsigned char* frame,
                                                       unsigned char* output) {
  // image_ is null before allocation and after Release, so a released engine refuses frames here.
  if (!device_.Ready() || !image_) {
    std::printf("[GPU_VC] the engine is not initialised\n");
    return false;
  }
  if (!panorama || !frame || !output) return false;
  std::vector<OCLGPUBaseItem*> kernels = pyramid_.Kernels();
  for (OCLGPUBaseItem* k : std::initializer_list<OCLGPUBaseItem*>{
           bandMask_.get(), viewCorrect_.get(), fillMask_.get(), fillImage_.get(),
           resizeMask_.get(), updateMasks_.get()})
    kernels.push_back(k);
  // An early return below leaves by destroying the scope; only a frame that was rendered and read
  // back reaches Finish.
  VQ::Video::FrameScope scope(device_, events_, std::move(kernels));
  progressValue_ = 0;
  NotifyProgress(options_.listener, 0);
  ++frameCount_;
  StageClock clock;
  // Both layers work on the same roiMask_ and pyramid, so these are cleared once per frame.
  // Clearing them in LayerStep would lose the band when the view's turn comes.
  if (device_.On(*fillMask_).RunExact(roiMask_.get(), W_ * H_) != 0.0f ||
      !pyramid_.Reset(device_) || !device_.EndStage(clock, times_[kReset]))
    return false;
  // Only the pointers are kept for LayerStep. The host must leave both images in place until this
  // call returns, and `panorama` must point to the whole panorama, not to the band.
  panorama_ = panorama;
  frame_ = frame;
  // Each layer is worth 30: the listener gets 0 and 20 for the band, 30 and 50 for the view, then
  // 90, 95 and 100. The std::max calls keep the value from falling if the step is made larger.
  progressStep_ = 30;
  for (int k = 0; k < 2; ++k) {
    CheckRenderCancelled(options_.listener);
    NotifyProgress(options_.listener, progressValue_);
    if (!LayerStep(k)) return false;
    progressValue_ += progressStep_;
  }
  CheckRenderCancelled(options_.listener);
  // Restarting the clock drops the time spent in the listener, so it is not charged to the
  // reconstruction. That stage's time includes the normalising.
  clock.Lap();
  if (!pyramid_.Normalize(device_)) return false;
  NotifyProgress(options_.listener, std::max(progressValue_, 90));
  CheckRenderCancelled(options_.listener);
  if (!pyramid_.Reconstruct(device_, events_, image_.get(), roiMask_.get(), W_, true) ||
      !device_.EndStage(clock, times_[kReconstruct]))
    return false;
  NotifyProgress(options_.listener, std::max(progressValue_, 95));
  CheckRenderCancelled(options_.listener);
  clock.Lap();
  // The output needs W x H x 4 bytes. The read waits for kFrameBlended, since image_ is also the
  // target of the reconstruction and must not be copied out earlier.
  if (!device_.Read(image_.get(), std::size_t(W_) * H_ * 4, output, true, events_,
                    {Ev::kFrameBlended}, Ev::kReadBack))
    return false;
  if (!device_.asyncMode) times_[kRead] += clock.Seconds();
  NotifyProgress(options_.listener, 100);
  return scope.Finish();
}

// Layer 0 uploads its rows straight into image_ and has bandMask_ mark them in projMask_. Layer 1
// uploads to frameBuffer_, and viewCorrect_ fills image_ and projMask_ from it. From there on both
// take the same path through mask and pyramid.
bool GPUVideoPanoImageVC_8bit_EngineImpls::LayerStep(int k) {
  const ViewCorrectionRecord& r = *setup_.record;
  CheckRenderCancelled(options_.listener);
  CheckRenderCancelled(options_.listener);
  const std::size_t pixels = std::size_t(W_) * std::size_t(H_);
  StageClock clock;
  // This fill produces no event of its own; kLayerCleared comes from the mask fill after it. The
  // event therefore stands for both only as long as the kernels run in the order they are queued.
  if (device_.On(*fillImage_).Run(image_.get(), int(pixels)) != 0.0f) return false;
  // The band is written into the cleared image itself: its upload waits for the clearing.
  const float cleared =
      pixels % 4 != 0
          ? device_.On(*fillMask_, events_, {}, Ev::kLayerCleared).RunExact(projMask_.get(),
                                                                             int(pixels))
          : device_.On(*fillImage_, events_, {}, Ev::kLayerCleared)
                .Run(projMask_.get(), int(pixels / 4));
  if (cleared != 0.0f || !device_.EndStage(clock, times_[kReset])) return false;
  clock.Lap();
  const std::size_t row = std::size_t(W_) * 4;
  // Source and target share one offset, as both have the full panorama's layout. With W = 4096 a
  // row is 16384 bytes, so rows 300 to 899 start at byte 4915200 and take 600 rows, 9830400 bytes.
  // The view's upload waits for nothing because frameBuffer_ is not part of the clearing.
  const bool written =
      k == 0 ? device_.Write(image_.get(), std::size_t(r.sliceRowMin) * row,
                             std::size_t(r.sliceRowMax - r.sliceRowMin + 1) * row,
                             panorama_ + std::size_t(r.sliceRowMin) * row, events_,
                             {Ev::kLayerCleared}, Ev::kFrameWritten)
             : device_.Write(frameBuffer_.get(), 0, std::size_t(imageW_) * imageH_ * 4, frame_,
                             events_, {}, Ev::kFrameWritten);
  if (!written) {
    std::printf("WRITE ERROR!\n");
    return false;
  }
  if (!device_.EndStage(clock, times_[kWrite])) return false;
  clock.Lap();
  const float projected =
      k == 0 ? device_.On(*bandMask_, events_, {Ev::kFrameWritten})
                   .Run(r.sliceRowMin, r.sliceRowMax, W_, H_, projMask_.get())
             : device_.On(*viewCorrect_, events_, {Ev::kFrameWritten})
                   .Run(frameBuffer_.get(), image_.get(), projMask_.get(),
                        VQ::Video::KernelParams(r));
  if (projected != 0.0f || !device_.EndStage(clock, times_[kProject])) return false;
  CheckRenderCancelled(options_.listener);

  clock.Lap();
  const std::vector<unsigned char>& mask = workingMasks_[k];
  // workMask_ serves both layers. Without the wait for kCameraBlended, the view's mask could
  // overwrite the band's while the band's resize has yet to read it. For the first layer the slot
  // is empty and adds nothing to the wait list.
  if (!device_.Write(workMask_.get(), 0, mask.size(), mask.data(), events_, {Ev::kCameraBlended},
                     Ev::kMaskWritten) ||
      !device_.EndStage(clock, times_[kWrite]))
    return false;
  clock.Lap();
  // updateMasks_ takes projMask_ from the projection and blendMask_ from the resize, so it has to
  // follow both and come before the pyramid update, which reads blendMask_.
  if (device_.On(*resizeMask_, events_, {Ev::kMaskWritten})
              .Run(workMask_.get(), blendMask_.get(), setup_.workingWidth, setup_.workingHeight,
                   W_, H_) != 0.0f ||
      device_.On(*updateMasks_).Run(projMask_.get(), roiMask_.get(), blendMask_.get(), W_, H_) !=
          0.0f ||
      !device_.EndStage(clock, times_[kMask]))
    return false;
  CheckRenderCancelled(options_.listener);
  NotifyProgress(options_.listener, progressValue_ + 2 * progressStep_ / 3);
  CheckRenderCancelled(options_.listener);
  clock.Lap();
  // Takes this layer's image_ and blendMask_ into the pyramid; the next layer clears and refills
  // the same buffers, so this must be queued before it.
  if (!pyramid_.Update(device_, events_, image_.get(), blendMask_.get(), W_, true) ||
      !device_.EndStage(clock, times_[kPyramid]))
    return false;
  CheckRenderCancelled(options_.listener);
  return true;
}

void GPUVideoPanoImageVC_8bit_EngineImpls::PrintTimes() const {
  using VQ::Render::ConsoleColour;
  // At least 1, so an engine that rendered nothing does not divide by zero. frameCount_ rises at
  // the start of a frame, so frames that failed midway count in the average too.
  const float n = static_cast<float>(std::max(frameCount_, 1));
  VQ::Render::SetConsoleColour(ConsoleColour::kBrightYellow);
  std::printf("[GPU_VC] times for data trans(read) in  _GPU_VC_ %f s\n", times_[kRead] / n);
  std::printf("[GPU_VC] times for data trans(write) in  _GPU_VC_%f s\n", times_[kWrite] / n);
  std::printf("[GPU_VC] times for project in _GPU_VC_ %f s\n", times_[kProject] / n);
  std::printf("[GPU_VC] times for mask in  _GPU_VC_ %f s\n", times_[kMask] / n);
  std::printf("[GPU_VC] times for reset data in  _GPU_VC_ %f s\n", times_[kReset] / n);
  std::printf("[GPU_VC] times for update pyr in _GPU_VC_ %f s\n", times_[kPyramid] / n);
  std::printf("[GPU_VC] times for recons pyr in  _GPU_VC_ %f s\n", times_[kReconstruct] / n);
  VQ::Render::SetConsoleColour(ConsoleColour::kBrightWhite);
  float sum = 0;
  for (float t : times_) sum += t;
  VQ::Render::SetConsoleColour(ConsoleColour::kBrightGreen);
  // Two divisions by 1024 turn bytes into MB: 33554432 bytes print as 32.
  std::printf("[GPU_VC] GPU mem used in  _GPU_VC_  %f MB \n", gpuMemoryBytes_ / 1024 / 1024);
  std::printf("[GPU_VC] times for frame in  _GPU_VC_  %f s\n", sum / n);
  VQ::Render::SetConsoleColour(ConsoleColour::kBrightWhite);
}

// Takes things down in order of dependence: queued work ends first, then kernels and buffers go,
// and the environment they were created in goes after them. The engine cannot be started again
// afterwards, because initialized_ stays set.
bool GPUVideoPanoImageVC_8bit_EngineImpls::Release() {
  device_.FinishAll();
  device_.core.FreeBinaries();
  std::printf("%s", kBinariesLine);
  pyramid_.ReleaseKernels();
  VQ::Video::Drop(fillMask_);
  VQ::Video::Drop(fillImage_);
  VQ::Video::Drop(bandMask_);
  VQ::Video::Drop(viewCorrect_);
  VQ::Video::Drop(resizeMask_);
  VQ::Video::Drop(updateMasks_);
  std::printf("Release OCL Impls of GPUNB in success!\n");
  workingMasks_.clear();
  pyramid_.ReleaseBuffers();
  for (VQ::Ocl::ClMem* m : {&frameBuffer_, &image_, &projMask_, &workMask_, &blendMask_, &roiMask_})
    m->reset();
  // Cleared ahead of DestroyEnv so that the device record does not keep pointers to queues of an
  // environment that is gone.
  device_.kernelQueue = device_.transferQueue = nullptr;
  device_.core.DestroyEnv();
  device_.core.FreeSources();
  std::printf("Release OCL Mems of GPUNB in success!\n");
  return true;
}

}  // namespace zedadudazev::PanoRender
