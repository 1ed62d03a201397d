#pragma once
// Bodies of gpu_executors.h; included by one .cpp per sample type.
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "oclgpubaseitem/kernels/kernel_programs.h"
#include "render/executors/cpu/cpu_bw_executor.h"
#include "render/executors/cpu/executor_steps.h"
#include "render/pixels/region_copy.h"
#include "render/records/render_records.h"
#include "render/records/console_text.h"
#include "render/executors/gpu/gpu_executors.h"

namespace VigraPanoRender {

namespace gpu_detail {
using VQ::Ocl::StripProgram;
inline const char* StripText(StripProgram p) { return VQ::Ocl::StripProgramText(p); }
inline const char* StripName(StripProgram p) { return VQ::Ocl::StripProgramCacheName(p); }

// Pixels of a w x h cached image outside `box` (inclusive) set to 0.
template <class P>
void ClearOutsideBox(vigra::CachedFileImage<P>& image, const IntRect& box, int w, int h) {
  const auto ul = image.upperLeft();
  auto clear = [&](int x0, int y0, int x1, int y1) {
    if (x0 <= x1 && y0 <= y1)
      ClearCachedRect<P>(ul + vigra::Diff2D(x0, y0), ul + vigra::Diff2D(x1 + 1, y1 + 1));
  };
  if (box.x1 < box.x0 || box.y1 < box.y0) {
    clear(0, 0, w - 1, h - 1);
    return;
  }
  clear(0, 0, w - 1, box.y0 - 1);
  clear(0, box.y1 + 1, w - 1, h - 1);
  clear(0, box.y0, box.x0 - 1, box.y1);
  clear(box.x1 + 1, box.y0, w - 1, box.y1);
}

// A device step of a render that failed; the executor turns it into false.
struct DeviceStepFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};
}  // namespace gpu_detail

template <class T>
bool GpuExecutorBase<T>::MakeFill(std::unique_ptr<FillZeroKernel>& slot, int record, int type,
                                  bool vector) {
  slot = std::make_unique<FillZeroKernel>(core_.env.get(), type, core_.binary(record),
                                          core_.binarySize(record));
  return vector ? slot->Build4() : slot->Build();
}

template <class T>
bool GpuExecutorBase<T>::initialize() {
  std::printf("[%s: rendering on the device is not available in this build]\n", className_);
  return false;
}

template <class T>
bool GpuExecutorBase<T>::ReleaseProgramBinaries() {
  core_.FreeBinaries(binaryOrder_);
  std::printf("%s", binariesLine_);
  return true;
}

// ---- Whole-image multi-band ----

template <class T>
GPUNBPanoCreationExecutor<T>::GPUNBPanoCreationExecutor(PanoDirector<T>* director,
                                                        CachedPanoImage<T>* image,
                                                        CachedPanoAlpha<T>* alpha,
                                                        Listener* listener,
                                                        GpuDeviceInfo* request)
    : GpuExecutorBase<T>(director, image, alpha, listener, request, 11, true,
                         {"GPUNBPanoCreationExecutor",
                          "Release KBOs of GPUNBPanoCreationExecutor in success!\n", {}, true}) {
  using namespace VQ::Ocl;
  GpuExecutorCore& c = this->core_;
  const int proj = c.AddSourceFile(kNonBlockProjFile);
  const int mask = c.AddSourceFile(kNonBlockMaskFile);
  const int pyr = c.AddSourceFile(kBlockPyramidFile);
  const int fill = c.AddSourceFile(kFillZeroFile);
  c.BindFile(0, kProjCacheName, proj);
  c.BindFile(1, kFillZeroCacheName, fill);
  c.BindFile(2, kMaskCacheName, mask);
  for (int r = 3; r <= 8; ++r) c.BindFile(r, kPyramidCacheName, pyr);
  c.BindFile(9, kProjCacheName, proj);
  c.BindFile(10, kProjCacheName, proj);
}

template <class T>
GPUNBPanoCreationExecutor<T>::~GPUNBPanoCreationExecutor() {
  this->ReleaseProgramBinaries();
  this->releaseOpenCL();
}

template <class T>
void GPUNBPanoCreationExecutor<T>::ReleaseKernels() {
  DropKernel(fillMask_);
  DropKernel(fillImage_);
  DropKernel(fillLevel_);
  DropKernel(proj_);
  DropKernel(resizeMask_);
  DropKernel(cropMask_);
  DropKernel(updateMasks_);
  DropKernel(downMask_);
  DropKernel(downImage_);
  DropKernel(addLaplacian_);
  DropKernel(addGaussian_);
  DropKernel(normalize_);
  DropKernel(reconstruct_);
  DropKernel(virtualView_);
  DropKernel(blendVirtualView_);
  std::printf("Release OCL Impls of GPUNB in success!\n");
}

template <class T>
void GPUNBPanoCreationExecutor<T>::ReleaseDeviceMemory() {
  this->core_.DestroyEnv();
  this->core_.FreeSources();
  std::printf("Release OCL Mems of GPUNB in success!\n");
}

template <class T>
bool GPUNBPanoCreationExecutor<T>::InitKernels() {
  const bool wide = this->depth() != 8;
  const int pixel = wide ? 16 : 8;
  const int level = wide ? 17 : 9;  // signed 16-bit levels for 8-bit data, int for 16-bit
  const bool ok = this->core_.CreateKernels(
      {[&] { return this->MakeFill(fillMask_, 1, pixel, false); },
       [&] { return this->MakeFill(fillImage_, 1, pixel, true); },
       [&] { return this->MakeFill(fillLevel_, 1, level, true); },
       [&] { return this->Make(proj_, 0); }, [&] { return this->Make(resizeMask_, 2); },
       [&] { return this->Make(cropMask_, 2); }, [&] { return this->Make(updateMasks_, 2); },
       [&] { return this->Make(downMask_, 3); }, [&] { return this->Make(downImage_, 4); },
       [&] { return this->Make(addLaplacian_, 5); }, [&] { return this->Make(addGaussian_, 6); },
       [&] { return this->Make(normalize_, 7); }, [&] { return this->Make(reconstruct_, 8); },
       [&] { return this->Make(virtualView_, 9); },
       [&] { return this->Make(blendVirtualView_, 10); }},
      [&] { this->ReleaseProgramBinaries(); }, [&] { DropKernel(fillMask_); });
  if (!ok) std::printf("FAIL TO INIT ALL OCL IMPLS\n");
  return ok;
}

// ---- Whole-image feather ----

template <class T>
GPUNBFBPanoCreationExecutor<T>::GPUNBFBPanoCreationExecutor(PanoDirector<T>* director,
                                                            CachedPanoImage<T>* image,
                                                            CachedPanoAlpha<T>* alpha,
                                                            Listener* listener,
                                                            GpuDeviceInfo* request)
    : GpuExecutorBase<T>(director, image, alpha, listener, request, 4, true,
                         {"GPUNBFBPanoCreationExecutor", "Release KBOs of GPUNBFB in success!\n",
                          {0, 2, 1, 3}, true}) {
  using namespace VQ::Ocl;
  GpuExecutorCore& c = this->core_;
  const int proj = c.AddSourceFile(kNonBlockProjFile);
  const int mask = c.AddSourceFile(kNonBlockMaskFile);
  const int pyr = c.AddSourceFile(kBlockPyramidFile);
  const int fill = c.AddSourceFile(kFillZeroFile);
  c.BindFile(0, kProjCacheName, proj);
  c.BindFile(1, kMaskCacheName, mask);
  c.BindFile(2, kPyramidCacheName, pyr);
  c.BindFile(3, kFillZeroCacheName, fill);
}

template <class T>
GPUNBFBPanoCreationExecutor<T>::~GPUNBFBPanoCreationExecutor() {
  this->ReleaseProgramBinaries();
  this->releaseOpenCL();
}

template <class T>
void GPUNBFBPanoCreationExecutor<T>::ReleaseKernels() {
  // A render ended early (cancelled, failed) may leave runs queued on what goes next.
  if (this->core_.env && this->core_.env->GetCommandQueue(0))
    VQ::Ocl::Cl().Finish(this->core_.env->GetCommandQueue(0));
  DropKernel(fillAccum_);
  DropKernel(fillMask_);
  DropKernel(fillImage_);
  DropKernel(proj_);
  DropKernel(resizeMask_);
  DropKernel(cropMask_);
  DropKernel(accum_);
  DropKernel(normalize_);
  std::printf("Release OCL Impls of GPUNBFB in success!\n");
}

template <class T>
void GPUNBFBPanoCreationExecutor<T>::ReleaseDeviceMemory() {
  canvasMask_.reset();
  staging_ = std::vector<T>();
  stagingPixels_ = 0;
  for (VQ::Ocl::ClMem* m : {&srcImage_, &projImage_, &projMask_, &featherMask_, &sums_, &workMask_})
    m->reset();
  workHost_.resize(0, 0);
  this->core_.DestroyEnv();
  this->core_.FreeSources();
  std::printf("Release OCL Mems of GPUNBFB in success!\n");
}

template <class T>
bool GPUNBFBPanoCreationExecutor<T>::InitKernels() {
  const bool wide = this->depth() != 8;
  const int pixel = wide ? 16 : 8;
  const int accum = wide ? 18 : 10;  // unsigned 16-bit sums for 8-bit data, 32-bit for 16-bit
  const bool ok = this->core_.CreateKernels(
      {[&] { return this->MakeFill(fillAccum_, 3, accum, true); },
       [&] { return this->MakeFill(fillMask_, 3, pixel, false); },
       [&] { return this->MakeFill(fillImage_, 3, pixel, true); },
       [&] { return this->Make(proj_, 0); }, [&] { return this->Make(resizeMask_, 1); },
       [&] { return this->Make(cropMask_, 1); }, [&] { return this->Make(accum_, 2); },
       [&] { return this->Make(normalize_, 2); }},
      [&] { this->ReleaseProgramBinaries(); }, [&] { DropKernel(fillAccum_); });
  if (!ok) std::printf("FAIL TO INIT ALL OCL IMPLS\n");
  return ok;
}

// ---- Strip-wise multi-band ----

template <class T>
GPUBWPanoCreationExecutor<T>::GPUBWPanoCreationExecutor(PanoDirector<T>* director,
                                                        CachedPanoImage<T>* image,
                                                        CachedPanoAlpha<T>* alpha,
                                                        Listener* listener,
                                                        GpuDeviceInfo* request)
    : GpuExecutorBase<T>(director, image, alpha, listener, request,
                         VQ::Ocl::kStripProgramCount, false,
                         {"GPUBWPanoCreationExecutor", "Release KBOs of GPUBW in success!\n", {},
                          false}) {
  for (int r = 0; r < VQ::Ocl::kStripProgramCount; ++r) {
    const auto p = static_cast<gpu_detail::StripProgram>(r);
    this->core_.BindText(r, gpu_detail::StripName(p), gpu_detail::StripText(p));
  }
}

template <class T>
GPUBWPanoCreationExecutor<T>::~GPUBWPanoCreationExecutor() {
  std::printf("[console vq] times for data trans in  GPU-B %f s\n",
              static_cast<double>(timing_.totalSeconds));
  this->ReleaseProgramBinaries();
  this->releaseOpenCL();
}

// The CPU strip-wise render with its strip projection and main pyramid on the device.
template <class T>
class GPUBWPanoCreationExecutor<T>::Strips final : public CachedCPUBWPanoCreationExecutor<T> {
  using Base = CachedCPUBWPanoCreationExecutor<T>;

 public:
  Strips(GPUBWPanoCreationExecutor<T>& owner, PanoDirector<T>* director,
         CachedPanoImage<T>* image, CachedPanoAlpha<T>* alpha, Listener* listener)
      : Base(director, image, alpha, listener, director->gpuBlockMB, "GPU"), owner_(owner) {}

 protected:
  using typename Base::CachedMask;
  using typename Base::CachedRgb;
  void ProjectStrip(int i, CachedRgb& image, CachedMask& mask, const IntRect& strip,
                    const IntRect& box, bool hasAlpha, float gain) override {
    if (!owner_.ProjectStripOnDevice(i, image, mask, strip, box, hasAlpha, gain))
      throw gpu_detail::DeviceStepFailed("[GPU BLOCK-WISE] projection failed");
  }
  void UpdateMainPyramid(CachedRgb& projected, CachedMask& projectedMask,
                         const IntRect& box) override {
    const PanoDirector<T>& d = *this->director;
    // The host walk reads only the photo's box; the device walks whole levels, and the blend
    // mask still holds earlier photos' weights outside the box.
    gpu_detail::ClearOutsideBox(this->blendMask, box, d.cropWidth, d.cropHeight);
    if (!owner_.steps_->UpdatePyramid(projected, this->halfImage, projectedMask, this->halfMask,
                                      this->blendMask, this->halfBlendMask, this->pyramid,
                                      this->pyramidWeights, d.pyramidLevels,
                                      this->levelWidths.data(), this->levelHeights.data(),
                                      d.wrapsAround))
      throw gpu_detail::DeviceStepFailed("[GPU BLOCK-WISE] pyramid update failed");
  }
  void CollapseMainPyramid() override {
    const PanoDirector<T>& d = *this->director;
    const int levels = d.pyramidLevels;
    const std::uint32_t* w = this->levelWidths.data();
    const std::uint32_t* h = this->levelHeights.data();
    if (!owner_.steps_->NormalizePyramid(this->pyramid, this->pyramidWeights, levels, w, h) ||
        !owner_.steps_->ReconstructPyramid(this->pyramid, *this->panoImage, *this->panoAlpha,
                                           levels, w, h, d.wrapsAround))
      throw gpu_detail::DeviceStepFailed("[GPU BLOCK-WISE] pyramid collapse failed");
  }

 private:
  GPUBWPanoCreationExecutor<T>& owner_;
};

template <class T>
bool GPUBWPanoCreationExecutor<T>::initialize() {
  PanoDirector<T>* d = this->director;
  if (!d) return false;
  CheckRenderCancelled(this->listener_);
  if (!this->InitOpenCLEnv()) return false;
  CheckRenderCancelled(this->listener_);
  if (!InitKernels()) return false;
  CheckRenderCancelled(this->listener_);
  strips_ = std::make_unique<Strips>(*this, d, this->panoImage, this->panoAlpha, this->listener_);
  if (!strips_->initialize()) return false;
  blockLines_ = strips_->BlockLines();
  upLines_ = strips_->UpLines();
  CheckRenderCancelled(this->listener_);
  return AllocDeviceMemory();
}

template <class T>
bool GPUBWPanoCreationExecutor<T>::execute() {
  if (!strips_ || !steps_) return false;
  timing_.totalSeconds = 0.0f;
  try {
    return strips_->execute();
  } catch (const gpu_detail::DeviceStepFailed& e) {
    std::printf("%s\n", e.what());
    return false;
  }
}

template <class T>
bool GPUBWPanoCreationExecutor<T>::AllocDeviceMemory() {
  using Rgb = vigra::RGBValue<T>;
  using Accum = VQ::Render::AccumRgbOf<T>;
  using Weight = VQ::Render::WeightOf<T>;
  const PanoDirector<T>& d = *this->director;
  OCLGPUEnv& env = *this->core_.env;
  const std::size_t w = static_cast<std::size_t>(std::max(d.cropWidth, 1));
  const std::size_t block = w * std::size_t(blockLines_), up = w * std::size_t(upLines_);
  LargestPhotoSize(d, srcWidth_, srcHeight_);
  const std::size_t src = std::size_t(std::max(srcWidth_, 1)) * std::size_t(std::max(srcHeight_, 1));
  struct Request {
    VQ::Ocl::ClMem* buffer;
    std::size_t bytes;
    cl_mem_flags flags;
  };
  const Request requests[] = {
      {&blockImage_, block * sizeof(Rgb), CL_MEM_READ_WRITE},
      {&blockMask_, block * sizeof(T), CL_MEM_READ_WRITE},
      {&upMask_, up * sizeof(T), CL_MEM_READ_WRITE},
      {&upImage_, up * sizeof(Rgb), CL_MEM_READ_WRITE},
      {&srcImage_, src * sizeof(Rgb), CL_MEM_READ_WRITE},
      {&srcMask_, src * sizeof(T), CL_MEM_READ_WRITE},
      {&roi_, 16, CL_MEM_READ_WRITE},
      {&crop_, sizeof(CropInfo), CL_MEM_READ_WRITE},
      {&projection_, sizeof(GpuProjParams), CL_MEM_READ_ONLY},
      {&weight_, up * sizeof(Weight), CL_MEM_READ_WRITE},
      {&pyramid_, up * sizeof(Accum), CL_MEM_READ_WRITE},
      {&lowpass_, w * std::size_t(blockLines_ / 2 + 5) * sizeof(Accum), CL_MEM_READ_WRITE},
  };
  for (const Request& r : requests) {
    if (!env.context()) std::printf("context error\n");
    bool ok = false;
    cl_mem m = env.CreateBuffer(r.flags, r.bytes, ok);
    r.buffer->reset(ok ? m : nullptr);
    if (!ok) {
      std::printf("CREATE BUFFER ERROR \n");
      return false;
    }
  }
  const CropInfo crop = d.GetCropInfo();
  if (!env.WriteBuffer(env.GetCommandQueue(0), crop_.get(), CL_TRUE, 0, sizeof crop, &crop, 0,
                       nullptr, nullptr))
    return false;
  imageStage_.resize(static_cast<int>(w), blockLines_);
  maskStage_.resize(static_cast<int>(w), blockLines_);
  GpuStripContext c;
  c.env = &env;
  c.downMask = downMask_.get();
  c.downImage = downImage_.get();
  c.addLaplacian = addLaplacian_.get();
  c.normalize = normalize_.get();
  c.reconstruct = reconstruct_.get();
  c.blockImage = blockImage_.get();
  c.blockMask = blockMask_.get();
  c.upImage = upImage_.get();
  c.upMask = upMask_.get();
  c.pyramid = pyramid_.get();
  c.weight = weight_.get();
  c.lowpass = lowpass_.get();
  c.pitch = static_cast<int>(w);
  c.blockLines = blockLines_;
  c.upLines = upLines_;
  c.timing = &timing_;
  steps_ = std::make_unique<GpuStripSteps<T>>(c);
  return true;
}

template <class T>
bool GPUBWPanoCreationExecutor<T>::UploadPhoto(int i, bool useMask) {
  using Rgb = vigra::RGBValue<T>;
  if (i == uploaded_ && useMask == uploadedMask_) return true;
  const PanoDirector<T>& d = *this->director;
  OCLGPUEnv& env = *this->core_.env;
  const cl_command_queue q = env.GetCommandQueue(0);
  const RenderImage<T>& photo = (*d.images)[i];
  const int pw = photo.image.width(), ph = photo.image.height();
  if (pw < 1 || ph < 1 || pw > srcWidth_ || ph > srcHeight_) return false;
  uploaded_ = -1;
  // Chunks of whole photo rows, at most the staging's pixels each.
  const std::size_t capacity = std::size_t(imageStage_.width()) * std::size_t(imageStage_.height());
  const int rows = static_cast<int>(std::clamp<std::size_t>(capacity / std::size_t(pw), 1, std::size_t(ph)));
  vigra::BasicImage<Rgb> image(pw, rows);
  vigra::BasicImage<T> mask(useMask ? pw : 1, useMask ? rows : 1);
  for (int y0 = 0; y0 < ph; y0 += rows) {
    CheckRenderCancelled(this->listener_);
    const int n = std::min(rows, ph - y0);
    const IntRect from{0, y0, pw - 1, y0 + n - 1}, to{0, 0, pw - 1, n - 1};
    const std::size_t first = std::size_t(y0) * std::size_t(pw), count = std::size_t(n) * pw;
    const std::uint32_t start = TickCountMs();
    CopyCachedRectToImage(photo.image, image, from, to);
    timing_.totalSeconds += (TickCountMs() - start) / 1000.0f;
    if (!env.WriteBuffer(q, srcImage_.get(), CL_TRUE, first * sizeof(Rgb), count * sizeof(Rgb),
                         image.data(), 0, nullptr, nullptr))
      return false;
    if (useMask) {
      CopyCachedRectToImage(photo.alpha, mask, from, to);
      if (!env.WriteBuffer(q, srcMask_.get(), CL_TRUE, first * sizeof(T), count * sizeof(T),
                           mask.data(), 0, nullptr, nullptr))
        return false;
    }
  }
  CheckRenderCancelled(this->listener_);
  GpuProjParams record{};
  ConvertTransformToGpuParams(d.panoTransforms[i], record);
  if (!env.WriteBuffer(q, projection_.get(), CL_TRUE, 0, sizeof record, &record, 0, nullptr,
                       nullptr))
    return false;
  uploaded_ = i;
  uploadedMask_ = useMask;
  return true;
}

template <class T>
bool GPUBWPanoCreationExecutor<T>::ProjectStripOnDevice(
    int i, vigra::CachedFileImage<vigra::RGBValue<T>>& image, vigra::CachedFileImage<T>& mask,
    const IntRect& strip, const IntRect& box, bool useMask, float gain) {
  const PanoDirector<T>& d = *this->director;
  OCLGPUEnv& env = *this->core_.env;
  const cl_command_queue q = env.GetCommandQueue(0);
  // A 1 x 1 alpha stands for no mask.
  const RenderImage<T>& photo = (*d.images)[i];
  const bool masked = useMask && (photo.alpha.width() > 1 || photo.alpha.height() > 1);
  if (!UploadPhoto(i, masked)) return false;
  const CropInfo crop = d.GetCropInfo();
  const int w = crop.width, rows = strip.y1 - strip.y0 + 1;
  if (strip.x1 < strip.x0 || rows < 1) return true;
  if (rows > blockLines_) return false;  // the render's strips never are
  const cl_int roi[4] = {strip.x0, strip.y0, strip.x1, strip.y1};
  if (!env.WriteBuffer(q, roi_.get(), CL_TRUE, 0, sizeof roi, roi, 0, nullptr, nullptr))
    return false;
  fill_->SetCommandQueue(q);
  fill_->SetEvents(nullptr, 0, nullptr);
  proj_->SetCommandQueue(q);
  proj_->SetEvents(nullptr, 0, nullptr);
  if (fill_->RunExact(blockImage_.get(), w * blockLines_ * 3) != 0.0f ||
      fill_->RunExact(blockMask_.get(), w * blockLines_) != 0.0f)
    return false;
  if (proj_->Run(blockImage_.get(), blockMask_.get(), srcImage_.get(), srcMask_.get(),
                 projection_.get(), crop_.get(), roi_.get(), d.rotatedImageParams[i], box.x0,
                 strip.y0 - crop.top, static_cast<cl_uint>(crop.pano_width),
                 static_cast<cl_uint>(crop.pano_height),
                 static_cast<cl_uint>(strip.x1 - strip.x0 + 1), static_cast<cl_uint>(rows),
                 masked ? 1 : 0, gain, gain, gain) != 0.0f)
    return false;
  const std::size_t count = std::size_t(w) * std::size_t(rows);
  if (!env.ReadBuffer(q, blockImage_.get(), CL_TRUE, 0, count * sizeof(vigra::RGBValue<T>),
                      imageStage_[0], 0, nullptr, nullptr) ||
      !env.ReadBuffer(q, blockMask_.get(), CL_TRUE, 0, count * sizeof(T), maskStage_[0], 0,
                      nullptr, nullptr))
    return false;
  // Only the box's columns: the targets hold other photos' nothing elsewhere.
  const std::uint32_t start = TickCountMs();
  const int x0 = strip.x0 - crop.left, x1 = strip.x1 - crop.left, y0 = strip.y0 - crop.top;
  const IntRect from{x0, 0, x1, rows - 1}, to{x0, y0, x1, y0 + rows - 1};
  CopyImageRectToCached(imageStage_, image, from, to);
  CopyImageRectToCached(maskStage_, mask, from, to);
  timing_.totalSeconds += (TickCountMs() - start) / 1000.0f;
  return true;
}

template <class T>
void GPUBWPanoCreationExecutor<T>::PlanStrips(std::int64_t blockMB, int width, int height,
                                              int& blockLines, int& upLines) {
  CachedCPUBWPanoCreationExecutor<T>::StripRows(blockMB, width, height, sizeof(T), blockLines,
                                                upLines);
  VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightGreen);
  std::printf("[GPU BLOCK-WISE INFO]:block_lines = %d,up_lines = %d\n", blockLines, upLines);
  VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightWhite);
}

template <class T>
void GPUBWPanoCreationExecutor<T>::PlanPatchStrips(std::int64_t blockMB, int side,
                                                   int& blockLines, int& upLines) {
  CachedCPUBWPanoCreationExecutor<T>::StripRows(blockMB, side, side, 1, blockLines, upLines);
}

template <class T>
void GPUBWPanoCreationExecutor<T>::ReleaseKernels() {
  if (!this->core_.env) return;
  DropKernel(fill_);
  DropKernel(proj_);
  DropKernel(downMask_);
  DropKernel(downImage_);
  DropKernel(addLaplacian_);
  DropKernel(normalize_);
  DropKernel(reconstruct_);
  std::printf("Release OCL Impls of GPUBW in success!\n");
}

template <class T>
void GPUBWPanoCreationExecutor<T>::ReleaseDeviceMemory() {
  if (!this->core_.env) return;
  steps_.reset();
  for (VQ::Ocl::ClMem* m : {&blockImage_, &blockMask_, &upMask_, &upImage_, &srcImage_, &srcMask_,
                            &roi_, &crop_, &projection_, &weight_, &pyramid_, &lowpass_})
    m->reset();
  imageStage_.resize(0, 0);
  maskStage_.resize(0, 0);
  uploaded_ = -1;
  std::printf("Release OCL Mems of GPUBW stage 1 in success!\n");
  this->core_.DestroyEnv();
  std::printf("Release OCL Mems of GPUBW in success!\n");
}

template <class T>
bool GPUBWPanoCreationExecutor<T>::InitKernels() {
  using gpu_detail::StripProgram;
  auto rec = [](StripProgram p) { return static_cast<int>(p); };
  return this->core_.CreateKernels(
      {[&] { return this->MakeFill(fill_, rec(StripProgram::kZeroFill), this->depth(), false); },
       [&] { return this->Make(proj_, rec(StripProgram::kProjection)); },
       [&] { return this->Make(downMask_, rec(StripProgram::kMaskDownSample)); },
       [&] { return this->Make(downImage_, rec(StripProgram::kImageDownSample)); },
       [&] { return this->Make(addLaplacian_, rec(StripProgram::kLaplacian)); },
       [&] { return this->Make(normalize_, rec(StripProgram::kNormalize)); },
       [&] { return this->Make(reconstruct_, rec(StripProgram::kReconstruct)); }},
      [&] { this->ReleaseProgramBinaries(); }, [&] { DropKernel(fill_); });
}

// ---- Strip-wise feather ----

template <class T>
GPUBWFBPanoCreationExecutor<T>::GPUBWFBPanoCreationExecutor(PanoDirector<T>* director,
                                                            CachedPanoImage<T>* image,
                                                            CachedPanoAlpha<T>* alpha,
                                                            Listener* listener,
                                                            GpuDeviceInfo* request)
    : GpuExecutorBase<T>(director, image, alpha, listener, request, 4, true,
                         {"GPUBWFBPanoCreationExecutor", "Release KBOs of GPU-BW-FB in success!\n",
                          {}, true}) {
  using namespace VQ::Ocl;
  GpuExecutorCore& c = this->core_;
  const int pyr = c.AddSourceFile(kBlockPyramidFile);
  const int fill = c.AddSourceFile(kFillZeroFile);
  const int convert = c.AddSourceFile(kFormatConvertFile);
  // The same projection text and cache file as the strip-wise multi-band executor.
  c.BindText(0, gpu_detail::StripName(StripProgram::kProjection),
             gpu_detail::StripText(StripProgram::kProjection));
  c.BindFile(1, kPyramidCacheName, pyr);
  c.BindFile(2, kFillZeroCacheName, fill);
  c.BindFile(3, kFormatConvertCacheName, convert);
}

template <class T>
GPUBWFBPanoCreationExecutor<T>::~GPUBWFBPanoCreationExecutor() {
  this->ReleaseProgramBinaries();
  this->releaseOpenCL();
}

template <class T>
void GPUBWFBPanoCreationExecutor<T>::ReleaseKernels() {
  DropKernel(fillAccum_);
  DropKernel(fillMask_);
  DropKernel(proj_);
  DropKernel(accum_);
  DropKernel(normalize_);
  DropKernel(split_);
  DropKernel(join_);
  std::printf("Release OCL Impls of GPU-BW-FB in success!\n");
}

template <class T>
void GPUBWFBPanoCreationExecutor<T>::ReleaseDeviceMemory() {
  this->core_.DestroyEnv();
  this->core_.FreeSources();
}

template <class T>
bool GPUBWFBPanoCreationExecutor<T>::InitKernels() {
  const bool wide = this->depth() != 8;
  const bool ok = this->core_.CreateKernels(
      {[&] { return this->MakeFill(fillAccum_, 2, wide ? 18 : 10, true); },
       [&] { return this->MakeFill(fillMask_, 2, wide ? 16 : 8, false); },
       [&] { return this->Make(proj_, 0); }, [&] { return this->Make(accum_, 1); },
       [&] { return this->Make(normalize_, 1); }, [&] { return this->Make(split_, 3); },
       [&] { return this->Make(join_, 3); }},
      [&] { this->ReleaseProgramBinaries(); }, [&] { DropKernel(fillAccum_); });
  if (!ok) std::printf("FAIL TO INIT ALL OCL IMPLS\n");
  return ok;
}

}  // namespace VigraPanoRender
