/*
 * Renders panorama frames on an OpenCL device: each camera frame is projected into the crop window
 * and, with two or more images, blended through a multi-level pyramid along seam masks. Setters
 * pass geometry to director_ and withdraw applied_; Apply then validates it and rebuilds the
 * device state if sizes changed, and the render calls refuse to run before that. The cameras share
 * one set of device buffers, so they are handled strictly one after another, with roiMask_ and the
 * pyramid accumulating between clears. ComputeSeamMasks works on the host alone and needs just the
 * director's sizes.
 */
#include "render/video2/multiband_video_engine2.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>

#include "oclgpubaseitem/kernels/kernel_programs.h"
#include "oclgpubaseitem/ocl_gpu_env.h"
#include "render/pixels/bilinear_resize.h"
#include "render/records/console_text.h"
#include "render/records/render_records.h"
#include "render/video2/mosaic_masks_rgba.h"
#include "render/video2/working_images.h"

namespace zedadudazev::PanoRender {

namespace {

// Program records, one per kernel group; the six level kernels' in a row.
enum Record {
  // The values index the program records bound in the constructor, and kRecords (10) is their
  // count. kMaskDown to kReconstruct must stay adjacent and in this order, because the constructor
  // binds them in a loop and InitKernels passes just kMaskDown as their start.
  kSphere, kProjection, kFill, kMasks, kMaskDown, kImageDown, kLaplacian, kGaussian, kNormalize,
  kReconstruct, kRecords
};

// Shared by InitKernels, which also hands it to CreateKernels, and ReleaseDevice, so the same text
// is printed wherever the binaries are freed.
constexpr char kBinariesLine[] = "Release KBOs of GPUVideoPanorama_8bit_EngineImpls2 in success!\n";

// Packs the three constructor arguments into one value so that device_ can be built in the member
// initialiser list.
VideoEngineOptions OptionsOf(GpuDeviceInfo* gpuRequest, const std::string& cacheFolder,
                             const std::string& sourceFolder) {
  VideoEngineOptions o;
  o.gpuRequest = gpuRequest;
  o.kernelCacheFolder = cacheFolder;
  o.kernelSourceFolder = sourceFolder;
  return o;
}

bool AnyNull(const std::vector<const unsigned char*>& list) {
  return std::any_of(list.begin(), list.end(), [](const unsigned char* p) { return !p; });
}

}  // namespace

// Apply keeps the device buffers when this returns true. A new Layout field that affects a buffer
// size or the set of kernels must be compared here too, or buffers of the old size would be used.
bool GPUVideoPanorama_8bit_EngineImpls2::Layout::operator==(const Layout& o) const {
  return W == o.W && H == o.H && frameW == o.frameW && frameH == o.frameH && Wz == o.Wz &&
         Hz == o.Hz && levels == o.levels && rawBytes == o.rawBytes && multi == o.multi;
}

GPUVideoPanorama_8bit_EngineImpls2::GPUVideoPanorama_8bit_EngineImpls2(
    GpuDeviceInfo* gpuRequest, const std::string& kernelCacheFolder,
    const std::string& kernelSourceFolder)
    : device_(OptionsOf(gpuRequest, kernelCacheFolder, kernelSourceFolder), kRecords) {
  using namespace VQ::Ocl;
  VigraPanoRender::GpuExecutorCore& c = device_.core;
  c.BindFile(kSphere, kExpandCacheName, c.AddSourceFile(kExpandFile));
  c.BindFile(kProjection, kProjCacheName, c.AddSourceFile(kNonBlockProjFile));
  c.BindFile(kFill, kFillZeroCacheName, c.AddSourceFile(kFillZeroFile));
  c.BindFile(kMasks, kMaskCacheName, c.AddSourceFile(kNonBlockMaskFile));
  // The pyramid source is added once and its index shared by the six records from kMaskDown to
  // kReconstruct.
  const int pyramid = c.AddSourceFile(kBlockPyramidFile);
  for (int r = kMaskDown; r <= kReconstruct; ++r) c.BindFile(r, kPyramidCacheName, pyramid);
}

GPUVideoPanorama_8bit_EngineImpls2::~GPUVideoPanorama_8bit_EngineImpls2() {
  // The device goes first, while the sources stay until the end: ReleaseDevice also runs on every
  // rebuild and must leave the sources added in the constructor available for the next build.
  ReleaseDevice();
  // Averages over completed RenderFrame calls, the only ones that add to both numbers: 100 frames
  // in 2.5 s print 0.025000. The test also avoids a division by zero when no frame was rendered.
  if (renders_ > 0) {
    VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightGreen);
    std::printf("[console vq] times for frame in  GPU-Video2 Pyramid Render %f s\n",
                renderSeconds_ / float(renders_));
    VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightWhite);
  }
  std::printf("Delete Video panorama render_engine obj\n");
  device_.core.FreeSources();
}

// ---- Setters ----

bool GPUVideoPanorama_8bit_EngineImpls2::Changed(bool ok) {
  // A successful setter withdraws applied_, so ReadyToRender refuses until the next Apply. A
  // refused one leaves the flag as it was, and rendering can go on.
  if (ok) applied_ = false;
  return ok;
}

bool GPUVideoPanorama_8bit_EngineImpls2::SetSphereCropRecord(const SphereCropRecord* record) {
  if (!record) return false;
  // An existing record is overwritten in place rather than replaced, so the address given to the
  // director by an earlier call stays valid.
  if (sphere_)
    *sphere_ = *record;
  else
    sphere_ = std::make_unique<SphereCropRecord>(*record);
  return Changed(director_.SetSphereCropRecord(sphere_.get()));
}

bool GPUVideoPanorama_8bit_EngineImpls2::SetRenderParams(
    const std::vector<ImageRenderParams>& records) {
  return Changed(director_.SetRenderParams(records));
}

bool GPUVideoPanorama_8bit_EngineImpls2::SetRenderParamsAt(const ImageRenderParams& record,
                                                           int index) {
  return Changed(director_.SetRenderParamsAt(record, index));
}

bool GPUVideoPanorama_8bit_EngineImpls2::RotateImage(const float* rotation, int index) {
  return Changed(director_.RotateImage(rotation, index));
}

bool GPUVideoPanorama_8bit_EngineImpls2::RotatePanorama(const float* rotation) {
  return Changed(director_.RotatePanorama(rotation));
}

bool GPUVideoPanorama_8bit_EngineImpls2::SetOutputParams(const PanoOutputParams& output) {
  if (!director_.SetOutputParams(output)) return false;
  // Makes the next Apply rebuild the device even when the new output gives an equal Layout.
  gpuStale_ = true;
  return Changed(true);
}

// Does not go through Changed, so applied_ stays as it is. ReadyToRender compares the working size
// with layout_ before each RenderFrame instead.
bool GPUVideoPanorama_8bit_EngineImpls2::SetSeamMasks(const std::vector<const unsigned char*>& masks,
                                                      int width, int height) {
  return director_.SetSeamMasks(masks, width, height);
}

bool GPUVideoPanorama_8bit_EngineImpls2::GetSeamMasks(std::vector<Bytes>& masks, int width,
                                                      int height) {
  return director_.GetSeamMasks(masks, width, height);
}

bool GPUVideoPanorama_8bit_EngineImpls2::SetFrames(const std::vector<const unsigned char*>& frames,
                                                   int /*width*/, int /*height*/,
                                                   bool alsoForSeams) {
  // Copies the pointers, not the pixels, so the caller's frames must stay alive and unchanged
  // until the rendering that uses them is done. The size arguments are ignored; the number of
  // bytes read per frame comes from layout_.
  frames_ = frames;
  if (alsoForSeams) director_.SetFrames(frames);
  return true;
}

bool GPUVideoPanorama_8bit_EngineImpls2::SetReserved(int which, const int* value) {
  // The director judges the index first, so reservedValues_ is touched only for an index it
  // accepts.
  if (!director_.SetReservedValue(which, value)) return false;
  reservedValues_[which] = *value;
  return true;
}

// ---- Apply and the OpenCL state ----

GPUVideoPanorama_8bit_EngineImpls2::Layout GPUVideoPanorama_8bit_EngineImpls2::WantedLayout()
    const {
  const PanoCreationDirector2& d = director_;
  Layout l;
  l.W = d.cropWidth();
  l.H = d.cropHeight();
  l.frameW = d.frameWidth();
  l.frameH = d.frameHeight();
  l.multi = d.imageCount() > 1;
  // For a single image the working size and level count keep their default values, so a change in
  // them does not force a rebuild that has no use for them.
  if (l.multi) {
    l.Wz = d.workingWidth();
    l.Hz = d.workingHeight();
    l.levels = d.levelCount();
  }
  // A non-zero rawBytes is what later selects the sphere path in AllocateBuffers, InitKernels and
  // ProjectImage. It is the size of a four-byte-per-pixel source: 3840 x 1920 gives 29491200
  // bytes. The factors are widened before multiplying so the product is not formed in int.
  if (d.sphereMode())
    l.rawBytes = std::size_t(sphere_->srcWidth) * std::size_t(sphere_->srcHeight) * 4;
  return l;
}

bool GPUVideoPanorama_8bit_EngineImpls2::Apply() {
  // Cleared before anything can fail, so each early return, including the successful one without
  // an output, leaves rendering refused.
  applied_ = false;
  if (!director_.Apply()) return false;
  // No output description yet: nothing to build.
  if (!director_.hasOutput()) return true;
  if (director_.imageCount() == 0) {
    std::printf("[console vq] the video engine has no render records\n");
    return false;
  }
  const Layout want = WantedLayout();
  // Checked before the device is touched: a refusal here leaves the existing buffers and kernels
  // in place, and a later Apply with a matching layout can use them again.
  if (want.multi && (want.Wz < 2 || want.Hz < 2 || !director_.hasWorkingMasks())) {
    std::printf("[console vq] the video engine has no working seam masks\n");
    return false;
  }
  // The device is kept only when it is ready, not marked stale and of the wanted layout; if one of
  // these does not hold, everything is built anew.
  if (!(gpuReady_ && !gpuStale_ && want == layout_) && !BuildDevice(want)) return false;
  // Geometry or seams may have changed: the next frame looks at the coverage again.
  handOver_.Forget();
  applied_ = true;
  return true;
}

bool GPUVideoPanorama_8bit_EngineImpls2::BuildDevice(const Layout& layout) {
  ReleaseDevice();
  // Counts attempts, including those that fail further down.
  ++environmentBuilds_;
  if (!device_.InitEnv()) return false;
  device_.ChooseQueues();
  if (!AllocateBuffers(layout)) {
    std::printf("FAIL TO ALLOC ALL OCL MEM\n");
    ReleaseDevice();
    return false;
  }
  if (!InitKernels(layout.rawBytes > 0)) {
    std::printf("FAIL TO INIT ALL OCL IMPLS\n");
    ReleaseDevice();
    return false;
  }
  // Set last, after every step has succeeded. ReleaseDevice resets layout_ and gpuReady_, so a
  // failed build never leaves a layout that describes missing buffers.
  layout_ = layout;
  gpuReady_ = true;
  gpuStale_ = false;
  return true;
}

// Stops at the first buffer that cannot be made and leaves the earlier ones to BuildDevice, which
// releases everything on false. The masks take one byte per crop pixel and the images four; the
// seam and pyramid buffers exist only for two or more images.
bool GPUVideoPanorama_8bit_EngineImpls2::AllocateBuffers(const Layout& l) {
  VQ::Video::VideoDevice& d = device_;
  const std::size_t pixels = std::size_t(l.W) * std::size_t(l.H);
  if (l.rawBytes > 0 && !d.Create(rawFrame_, l.rawBytes, "rawFrameBuffer")) return false;
  if (!d.Create(frame_, std::size_t(l.frameW) * std::size_t(l.frameH) * 4, "frameBuffer"))
    return false;
  if (!d.Create(param_, sizeof(GpuProjParams), "paramBuffer", CL_MEM_READ_ONLY)) {
    std::printf("error here\n");
    return false;
  }
  if (!d.Create(image_, pixels * 4, "projectedImage") ||
      !d.Create(projMask_, pixels, "projectedMask"))
    return false;
  if (!l.multi) return true;
  // One entry more than the level count, since the loop includes both ends: 5 levels need the
  // sizes of levels 0 to 5, six in all.
  std::vector<int> widths(std::size_t(l.levels) + 1), heights(widths.size());
  for (int k = 0; k <= l.levels; ++k) {
    widths[k] = director_.levelWidth(k);
    heights[k] = director_.levelHeight(k);
  }
  pyramid_.Plan(l.levels, widths.data(), heights.data());
  return d.Create(workMask_, std::size_t(l.Wz) * std::size_t(l.Hz), "workingMaskBuffer") &&
         pyramid_.AllocateHalfPair(d) && d.Create(blendMask_, pixels, "blendMask") &&
         d.Create(roiMask_, pixels, "roiMask") && pyramid_.AllocateLevels(d);
}

bool GPUVideoPanorama_8bit_EngineImpls2::InitKernels(bool sphere) {
  VQ::Video::VideoDevice& d = device_;
  VQ::Video::VideoPyramid& p = pyramid_;
  d.core.FreeBinaries();
  std::printf("%s", kBinariesLine);
  // The makers are collected first and run by CreateKernels, because the list varies: the pyramid
  // adds its own and the sphere kernel is included only when there is a raw frame buffer to read
  // from.
  std::vector<std::function<bool()>> create = {
      [&] { return d.MakeFill(fillMask_, kFill, 8, false); },
      [&] { return d.MakeFill(fillImage_, kFill, 8, true); },
      [&] { return d.MakeFill(p.fillLevel, kFill, 9, true); },
      [&] { return d.Make(proj_, kProjection); },
      [&] { return d.Make(resizeMask_, kMasks); },
      [&] { return d.Make(cropMask_, kMasks); },
      [&] { return d.Make(updateMasks_, kMasks); },
      [&] { return d.Make(handOver_.kernel, kMasks); }};
  p.AppendLevelKernelMakers(d, kMaskDown, create);
  if (sphere)
    create.push_back([&] {
      sphereKernel_ = std::make_unique<CreateSphereImageKernel>(
          d.core.env.get(), 8, d.core.binary(kSphere), d.core.binarySize(kSphere));
      return sphereKernel_->Build();
    });
  create.push_back([&] { return d.Make(splitMask_, kMasks); });
  return d.CreateKernels(create, kBinariesLine, [&] { VQ::Video::Drop(fillMask_); });
}

// Also runs before the first build and after a partly failed one, so it must cope with members
// that were never created. Kernels go before the buffers and the environment last. Everything that
// depends on the environment has to be dropped here, or it would outlive it.
void GPUVideoPanorama_8bit_EngineImpls2::ReleaseDevice() {
  // Nothing queued may still use what goes next.
  device_.FinishAll();
  // Remembered now because DestroyEnv comes later; it keeps the release lines off the console when
  // there was no environment.
  const bool had = device_.core.env != nullptr;
  device_.core.FreeBinaries();
  if (had) std::printf("%s", kBinariesLine);
  VQ::Video::Drop(sphereKernel_);
  VQ::Video::Drop(fillMask_);
  VQ::Video::Drop(fillImage_);
  VQ::Video::Drop(proj_);
  VQ::Video::Drop(resizeMask_);
  VQ::Video::Drop(cropMask_);
  VQ::Video::Drop(updateMasks_);
  handOver_.Release();
  VQ::Video::Drop(splitMask_);
  pyramid_.ReleaseKernels();
  if (had) std::printf("Release OCL Impls of GPUVideoPanorama_8bit_EngineImpls2 in success!\n");
  for (VQ::Ocl::ClMem* m :
       {&frame_, &rawFrame_, &param_, &image_, &projMask_, &workMask_, &blendMask_, &roiMask_})
    m->reset();
  pyramid_.ReleaseBuffers();
  if (had) std::printf("Release OCL Mems of GPUVideoPanorama_8bit_EngineImpls2 in success!\n");
  device_.deviceBytes = 0;
  device_.kernelQueue = device_.transferQueue = nullptr;
  device_.core.DestroyEnv();
  gpuReady_ = false;
  layout_ = Layout();
}

// ---- The engine's device steps ----

bool GPUVideoPanorama_8bit_EngineImpls2::UploadAndResizeMask(const unsigned char* hostMask,
                                                             cl_mem src, cl_mem dst,
                                                             std::uint32_t srcW, std::uint32_t srcH,
                                                             std::uint32_t dstW,
                                                             std::uint32_t dstH) {
  if (!device_.Ready() || !hostMask) return false;
  // The write blocks (CL_TRUE), so hostMask may be changed or freed once this returns. It must
  // hold srcW x srcH bytes.
  if (!device_.core.env->WriteBuffer(device_.kernelQueue, src, CL_TRUE, 0,
                                     std::size_t(srcW) * std::size_t(srcH), hostMask, 0, nullptr,
                                     nullptr))
    return false;
  return ResizeMask(src, dst, srcW, srcH, dstW, dstH);
}

bool GPUVideoPanorama_8bit_EngineImpls2::ResizeMask(cl_mem src, cl_mem dst, std::uint32_t srcW,
                                                    std::uint32_t srcH, std::uint32_t dstW,
                                                    std::uint32_t dstH) {
  // Run reports success as 0.0f, the convention tested at every kernel call here. The pointer test
  // comes first because the kernel is gone after ReleaseDevice.
  return resizeMask_ && device_.Ready() &&
         device_.On(*resizeMask_).Run(src, dst, srcW, srcH, dstW, dstH) == 0.0f;
}

bool GPUVideoPanorama_8bit_EngineImpls2::ReconstructPyramid(const cl_mem* levels, cl_mem image,
                                                            std::uint32_t width, cl_mem mask,
                                                            int levelCount, const int* widths,
                                                            const int* heights, bool wrap) {
  // Goes from coarse to fine: with 4 levels, k is 2, 1, 0, joining level 3 to 2, then 2 to 1, then
  // 1 to 0. The order matters because the level that is the highpass input of one step is the
  // lowpass input of the next. With a single level the loop does not run and the result is true.
  for (int k = levelCount - 2; k >= 0; --k) {
    const std::uint32_t lw = std::uint32_t(widths[k + 1]), lh = std::uint32_t(heights[k + 1]);
    const std::uint32_t hw = std::uint32_t(widths[k]), hh = std::uint32_t(heights[k]);
    if (!ReconstructLevel(levels[k + 1], levels[k], image, mask, lw, hw, width, lw, lh, hw, hh,
                          std::uint32_t(k), wrap))
      return false;
  }
  return true;
}

bool GPUVideoPanorama_8bit_EngineImpls2::ReconstructLevel(
    cl_mem lowpass, cl_mem highpass, cl_mem image, cl_mem mask, std::uint32_t lowpassWidth,
    std::uint32_t highpassWidth, std::uint32_t reconsWidth, std::uint32_t srcW, std::uint32_t srcH,
    std::uint32_t desW, std::uint32_t desH, std::uint32_t level, bool wrap) {
  return pyramid_.reconstruct && device_.Ready() &&
         device_.On(*pyramid_.reconstruct)
                 .Run(lowpass, highpass, image, mask, srcW, srcH, desW, desH, lowpassWidth,
                      highpassWidth, reconsWidth, level, 0, 0, wrap) == 0.0f;
}

// ---- Rendering ----

bool GPUVideoPanorama_8bit_EngineImpls2::FramesReady() const {
  const std::size_t n = std::size_t(director_.imageCount());
  // Checks the first n entries and ignores extra ones. The size test has to come first, since
  // frames_.begin() + n would otherwise lie past the end.
  if (frames_.size() >= n && !std::any_of(frames_.begin(), frames_.begin() + long(n),
                                          [](const unsigned char* f) { return !f; }))
    return true;
  std::printf("[console vq] a frame set needs %d frames\n", int(n));
  return false;
}

bool GPUVideoPanorama_8bit_EngineImpls2::ReadyToRender(unsigned char* output, bool masks) const {
  if (!gpuReady_ || !applied_) {
    std::printf("[console vq] the video engine needs a successful Apply with an output first\n");
    return false;
  }
  if (!output) return false;
  // RenderFrame uploads Wz x Hz bytes of each working mask into a buffer of that size, so a
  // director whose size has moved on must not get that far. The other two callers pass false
  // because they do not use the working masks.
  if (masks && layout_.multi &&
      (director_.workingWidth() != layout_.Wz || director_.workingHeight() != layout_.Hz ||
       !director_.hasWorkingMasks())) {
    std::printf("[console vq] the working seam masks changed size: Apply first\n");
    return false;
  }
  return true;
}

// Needed before each blending pass, since roiMask_ and the pyramid carry over from camera to
// camera. This also removes what a pass that failed halfway left behind.
bool GPUVideoPanorama_8bit_EngineImpls2::ClearAccumulators() {
  if (!layout_.multi) return true;
  return device_.On(*fillMask_).RunExact(roiMask_.get(), layout_.W * layout_.H) == 0.0f &&
         pyramid_.Reset(device_);
}

bool GPUVideoPanorama_8bit_EngineImpls2::ClearProjection() {
  const int p = layout_.W * layout_.H;
  if (device_.On(*fillImage_).Run(image_.get(), p) != 0.0f) return false;
  // fillImage_ works in units of four bytes, so it can clear the one-byte mask in a quarter of the
  // steps when the pixel count divides by 4: 1000 x 500 takes 125000. For 1001 x 501 = 501501
  // pixels one byte would be left over, so the exact byte fill is used.
  return (p % 4 != 0 ? device_.On(*fillMask_).RunExact(projMask_.get(), p)
                     : device_.On(*fillImage_).Run(projMask_.get(), p / 4)) == 0.0f;
}

bool GPUVideoPanorama_8bit_EngineImpls2::ProjectImage(int i, const IntRect& box) {
  const PanoCreationDirector2& d = director_;
  const CropInfo& crop = d.crop();
  const float g = d.imageCount() < 2 ? 1.0f : d.exposureGain(i);
  // image_ and projMask_ still hold the previous camera, and the projection is given only this
  // camera's box, so both are cleared over the whole crop first.
  if (!ClearProjection()) return false;
  const unsigned char* frame = frames_[std::size_t(i)];
  // In sphere mode the caller's frame goes to rawFrame_ and the sphere kernel produces frame_ from
  // it; otherwise the frame is written to frame_ directly. Either way the projection below reads
  // frame_.
  if (layout_.rawBytes > 0) {
    const SphereCropRecord& s = *sphere_;
    if (!device_.Write(rawFrame_.get(), 0, layout_.rawBytes, frame, events_, {}, 0) ||
        device_.On(*sphereKernel_)
                .Run(rawFrame_.get(), frame_.get(), s.srcWidth, s.srcHeight, s.dstWidth,
                     s.dstHeight, s.offsetX, s.offsetY, float(s.leftLimit), float(s.rightLimit),
                     float(s.topLimit), float(s.bottomLimit)) != 0.0f)
      return false;
  } else if (!device_.Write(frame_.get(), 0,
                            std::size_t(layout_.frameW) * std::size_t(layout_.frameH) * 4, frame,
                            events_, {}, 0)) {
    return false;
  }
  GpuProjParams record{};
  ConvertTransformToGpuParams(d.projParams(i), record);
  // The box is inclusive, hence the + 1: x0 = 100 and x1 = 299 make 200 columns. The same gain
  // goes to all three colour channels.
  return device_.On(*proj_).Run(image_.get(), frame_.get(), record, d.rotatedParams(i), crop.left,
                                crop.top, layout_.W, layout_.H, box.x0, box.y0, crop.pano_width,
                                crop.pano_height, box.x1 - box.x0 + 1, box.y1 - box.y0 + 1,
                                d.sourceMask(i) ? 1 : 0, g, g, g, 0, projMask_.get()) == 0.0f;
}

// The tail of CameraStep without the hand-over, for layers that bring their own masks. The mask
// update runs first because the pyramid then reads blendMask_.
bool GPUVideoPanorama_8bit_EngineImpls2::AddToPyramid() {
  return device_.On(*updateMasks_)
                 .Run(projMask_.get(), roiMask_.get(), blendMask_.get(), layout_.W, layout_.H) ==
             0.0f &&
         pyramid_.Update(device_, events_, image_.get(), blendMask_.get(), layout_.W,
                         director_.wrap());
}

bool GPUVideoPanorama_8bit_EngineImpls2::CameraStep(int i, bool survey) {
  IntRect box;
  // A camera outside the crop window contributes nothing.
  if (!director_.BoxInCrop(i, box)) return true;
  if (!ProjectImage(i, box)) return false;
  // A single image needs no seam or pyramid: image_ already holds the result that ReadBack
  // fetches.
  if (!layout_.multi) return true;
  if (!UploadAndResizeMask(director_.workingMask(i).data(), workMask_.get(), blendMask_.get(),
                           std::uint32_t(layout_.Wz), std::uint32_t(layout_.Hz),
                           std::uint32_t(layout_.W), std::uint32_t(layout_.H)) ||
      device_.On(*updateMasks_)
              .Run(projMask_.get(), roiMask_.get(), blendMask_.get(), layout_.W, layout_.H) !=
          0.0f)
    return false;
  // A survey stops once projMask_ and roiMask_ are up to date; nothing has gone into the pyramid.
  // In a normal step the hand-over must come between the mask update and the pyramid, so that the
  // pyramid blends with the corrected blendMask_.
  if (survey) return true;
  return handOver_.Apply(device_, i, projMask_.get(), roiMask_.get(), blendMask_.get(),
                         layout_.W, layout_.H) &&
         pyramid_.Update(device_, events_, image_.get(), blendMask_.get(), layout_.W,
                         director_.wrap());
}

// A trial pass over all cameras without blending. It gathers each camera's coverage, then the
// union of claimed pixels in roiMask_, and from these handOver_ works out which covered pixels no
// seam mask claims. RenderFrame runs it when no survey is held, so the first frame after an Apply
// projects its cameras twice.
bool GPUVideoPanorama_8bit_EngineImpls2::SurveyHandOver() {
  const int n = director_.imageCount();
  if (device_.On(*fillMask_).RunExact(roiMask_.get(), layout_.W * layout_.H) != 0.0f)
    return false;
  handOver_.Begin(layout_.W, layout_.H, n);
  surveyMask_.resize(std::size_t(layout_.W) * std::size_t(layout_.H));
  OCLGPUEnv& env = *device_.core.env;
  for (int i = 0; i < n; ++i) {
    IntRect box;
    // CameraStep makes the same test but returns true without touching projMask_, so without this
    // line the previous camera's coverage would be read and credited to camera i.
    if (!director_.BoxInCrop(i, box)) continue;
    if (!CameraStep(i, true) ||
        !env.ReadBuffer(device_.kernelQueue, projMask_.get(), CL_TRUE, 0, surveyMask_.size(),
                        surveyMask_.data(), 0, nullptr, nullptr))
      return false;
    handOver_.AddCoverage(i, surveyMask_.data());
  }
  // Read after the loop, when every camera has been added. It reuses the host buffer of the
  // coverage maps, whose contents are lost here.
  if (!env.ReadBuffer(device_.kernelQueue, roiMask_.get(), CL_TRUE, 0, surveyMask_.size(),
                      surveyMask_.data(), 0, nullptr, nullptr))
    return false;
  const long long handed = handOver_.Finish(surveyMask_.data());
  if (handed > 0)
    std::printf("[console vq] %lld covered pixels no seam mask claims go to a covering camera\n",
                handed);
  return handOver_.Upload(device_);
}

bool GPUVideoPanorama_8bit_EngineImpls2::Collapse() {
  if (!layout_.multi) return true;
  // Has to precede the reconstruction, which combines the levels and so needs them already
  // normalised.
  if (!pyramid_.Normalize(device_)) return false;
  std::vector<cl_mem> levels;
  std::vector<int> widths, heights;
  for (int k = 0; k < pyramid_.count(); ++k) {
    levels.push_back(pyramid_.levels[std::size_t(k)].get());
    widths.push_back(pyramid_.width(k));
    heights.push_back(pyramid_.height(k));
  }
  return ReconstructPyramid(levels.data(), image_.get(), std::uint32_t(layout_.W), roiMask_.get(),
                            pyramid_.count(), widths.data(), heights.data(), director_.wrap());
}

bool GPUVideoPanorama_8bit_EngineImpls2::ReadBack(unsigned char* output) {
  // Waits for both queues after the read, so no device work is pending when the caller gets its
  // output.
  return device_.Read(image_.get(), std::size_t(layout_.W) * std::size_t(layout_.H) * 4, output,
                      true, events_, {}, 0) &&
         device_.FinishAll();
}

bool GPUVideoPanorama_8bit_EngineImpls2::RenderFrame(unsigned char* output) {
  if (!ReadyToRender(output, true) || !FramesReady()) return false;
  VQ::Video::FrameScope scope(device_, events_, {});
  VQ::Video::StageClock clock;
  if (!ClearAccumulators()) {
    std::printf("[console vq] the accumulators could not be cleared\n");
    return false;
  }
  output_ = output;
  // The survey leaves its claims in roiMask_, so the accumulators are cleared a second time;
  // otherwise the real pass would find the pixels already taken.
  if (layout_.multi && !handOver_.surveyed() && (!SurveyHandOver() || !ClearAccumulators()))
    return false;
  for (int i = 0; i < director_.imageCount(); ++i)
    if (!CameraStep(i)) return false;
  if (!Collapse() || !ReadBack(output)) return false;
  renderSeconds_ += clock.Seconds();
  ++renders_;
  return true;
}

bool GPUVideoPanorama_8bit_EngineImpls2::RenderSingleImage(int index, unsigned char* output) {
  if (index < 0 || index >= director_.imageCount()) return false;
  // All frames must be set, not just the one at index, because FramesReady checks the whole list.
  if (!ReadyToRender(output, false) || !FramesReady()) return false;
  VQ::Video::FrameScope scope(device_, events_, {});
  IntRect box;
  // Outside the crop window the camera shows nothing: the cleared buffers are its image.
  const bool projected =
      director_.BoxInCrop(index, box) ? ProjectImage(index, box) : ClearProjection();
  return projected && ReadBack(output);
}

bool GPUVideoPanorama_8bit_EngineImpls2::BlendLayers(const std::vector<const unsigned char*>& layers,
                                                     const std::vector<const unsigned char*>& masks,
                                                     unsigned char* output) {
  if (layers.empty() || masks.size() != layers.size() || !output) return false;
  if (!ReadyToRender(output, false)) return false;
  if (!layout_.multi || static_cast<int>(layers.size()) != director_.imageCount() ||
      AnyNull(layers) || AnyNull(masks)) {
    std::printf("[console vq] blending needs one layer and one mask per camera of two or more\n");
    return false;
  }
  layers_ = layers;
  layerMasks_ = masks;
  VQ::Video::FrameScope scope(device_, events_, {});
  if (!ClearAccumulators()) {
    std::printf("[console vq] the accumulators could not be cleared\n");
    return false;
  }
  output_ = output;
  const std::size_t pixels = std::size_t(layout_.W) * std::size_t(layout_.H);
  // Each layer must be RGBA of the crop size and each mask one byte per crop pixel. Both overwrite
  // the previous layer's buffers, so a layer has to be in the pyramid before the next is written.
  // splitMask_ fills projMask_ from image_, taking the place of the projection, and so runs
  // between the upload and AddToPyramid.
  for (std::size_t i = 0; i < layers.size(); ++i) {
    std::printf("\t\t * blend layer\n");
    if (!device_.Write(blendMask_.get(), 0, pixels, masks[i], events_, {}, 0) ||
        !device_.Write(image_.get(), 0, pixels * 4, layers[i], events_, {}, 0) ||
        device_.On(*splitMask_).Run(image_.get(), projMask_.get(), layout_.W, layout_.H) != 0.0f ||
        !AddToPyramid())
      return false;
  }
  return Collapse() && ReadBack(output);
}

// Shrinks the layers from crop to working size, cuts the seams there and enlarges the masks back
// to crop size. No device is needed, but the director must already know both sizes. The number of
// layers is not compared with the director's image count.
bool GPUVideoPanorama_8bit_EngineImpls2::ComputeSeamMasks(
    const std::vector<const unsigned char*>& layers, std::vector<Bytes>& masks) {
  const int n = static_cast<int>(layers.size());
  if (n < 2 || AnyNull(layers)) return false;
  const int W = director_.cropWidth(), H = director_.cropHeight();
  const int Wz = director_.workingWidth(), Hz = director_.workingHeight();
  if (W < 2 || H < 2 || Wz < 2 || Hz < 2) {
    std::printf("[console vq] seam masks need an applied output and a working size\n");
    return false;
  }
  // The caller passes either an empty list or one with an entry per layer; another length is taken
  // as a mismatch and refused before any work.
  if (!masks.empty() && static_cast<int>(masks.size()) != n) {
    std::printf("[console vq] the seam mask list holds %d entries, not 0 or %d\n",
                int(masks.size()), n);
    return false;
  }
  try {
    std::vector<Bytes> images(static_cast<std::size_t>(n)), working(images.size());
    VQ::Video::RgbaImages imagePtrs;
    VQ::Video::ByteMasks maskPtrs;
    for (int i = 0; i < n; ++i) {
      images[i].resize(std::size_t(Wz) * std::size_t(Hz) * 4);
      working[i].resize(std::size_t(Wz) * std::size_t(Hz));
      VQ::Video::ResizeRGBAWithAlphaMask(layers[i], images[i].data(), working[i].data(), W, H, Wz,
                                         Hz);
      // The pointers stay valid because the outer vectors have their final length and each inner
      // one was sized just above. working[i] enters the seam search as the layer's coverage and
      // comes back as its mosaic mask.
      imagePtrs.push_back(images[i].data());
      maskPtrs.push_back(working[i].data());
    }
    VQ::Video::ComputeMosaicMasksRGBA(imagePtrs, maskPtrs, Wz, Hz);
    // The caller's list is first touched here, so an exception from the resizing or the seam
    // search leaves it unchanged.
    masks.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
      masks[i].resize(std::size_t(W) * std::size_t(H));
      VQ::Render::ResizeBilinear8u(masks[i].data(), working[i].data(), Wz, Hz, W, H, 1);
    }
  } catch (const std::exception& e) {
    std::printf("[console vq] no seam masks: %s\n", e.what());
    return false;
  }
  return true;
}

}  // namespace zedadudazev::PanoRender
