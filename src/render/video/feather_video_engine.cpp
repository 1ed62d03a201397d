/*
 * Renders a panorama frame by adding camera images into accumulator_ with feather weights and
 * dividing the sums at the end. In each CameraStep, ProjectImage brings one camera's frame into
 * image_, its mask is uploaded to blendMask_, and the accumulate kernel adds the weighted result.
 * The normalise pass then overwrites image_ with the blended picture, which is read back as RGBA
 * or converted to I420 first. With one camera the blending buffers are not created and image_ is
 * the result straight after projection. Commands are tied together through events_, and Initialize
 * must have succeeded before RenderFrame runs.
 */
#include "render/video/feather_video_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>

#include <vigra/basicimage.hxx>

#include "oclgpubaseitem/kernels/kernel_programs.h"
#include "render/records/console_text.h"
#include "render/video/yuv_frames.h"

namespace zedadudazev::PanoRender {

namespace {

using VQ::Video::StageClock;
using Ev = FrameEventRecord;

// Indices under which programs are bound in the constructor and looked up in InitKernels. Inside
// the class's members the name kProjection resolves to the Stage enumerator, which is also 1, so
// both enums must keep that entry at the same index.
enum Record { kSphere, kProjection, kMasks, kFeather, kFill, kToRgbaRecord, kToYuvRecord, kRecords };

constexpr char kBinariesLine[] = "Release KBOs of GPUNBFB in success!\n";

// The sign test matters because 0 % 2 and -2 % 2 are both 0 and would otherwise count as even
// sizes.
bool Even(int v) { return v > 0 && v % 2 == 0; }

}  // namespace

GPUVideoPanorama_8bit_FB_EngineImpls::GPUVideoPanorama_8bit_FB_EngineImpls(
    const VQ::Video::VideoRig& rig, const VideoEngineOptions& options, int frameFormat,
    const SphereCropRecord* sphere)
    : VideoRigEngine(rig, options, sphere, kRecords), frameFormat_(frameFormat) {
  BindCommonPrograms(kSphere, kProjection, kMasks, kFill);
  VigraPanoRender::GpuExecutorCore& c = device_.core;
  // One record serves both the accumulate and the normalise kernel, while the two colour
  // conversions get a record each from the same source index.
  c.BindFile(kFeather, VQ::Ocl::kPyramidCacheName, c.AddSourceFile(VQ::Ocl::kBlockPyramidFile));
  const int format = c.AddSourceFile(VQ::Ocl::kFormatYuvFile);
  c.BindFile(kToRgbaRecord, VQ::Ocl::kFormatYuvCacheName, format);
  c.BindFile(kToYuvRecord, VQ::Ocl::kFormatYuvCacheName, format);
}

GPUVideoPanorama_8bit_FB_EngineImpls::~GPUVideoPanorama_8bit_FB_EngineImpls() {
  // The kernels and buffers are members destroyed after this body, so queued work has to end
  // first.
  device_.FinishAll();
  std::printf("Delete Video panorama render_engine obj\n");
  device_.core.FreeBinaries();
  director_.Release();
}

// Sizes are checked after InitializeRig has set up the geometry and before the device starts, so a
// refused size costs no kernels or buffers. Counters are cleared here, which makes a later timing
// average cover only frames since this call.
bool GPUVideoPanorama_8bit_FB_EngineImpls::Initialize() {
  if (!InitializeRig(true)) return false;
  frameCount_ = 0;
  std::fill(std::begin(times_), std::end(times_), 0.0f);
  if (!CheckEvenSizes()) return false;
  return device_.Start(
      [this](int p) {
        Check();
        Step(p);
        Check();
      },
      [this] { return InitKernels(); }, [this] { return AllocateBuffers(); });
}

// I420 keeps one U and one V sample per 2 x 2 pixels, so a 4 x 2 picture takes 8 + 2 + 2 = 12
// bytes, the same as 4 * 2 * 3 / 2. With 5 x 3 pixels the integer formula would give 22 bytes, too
// few for chroma planes rounded up to 3 x 2.
bool GPUVideoPanorama_8bit_FB_EngineImpls::CheckEvenSizes() const {
  if (!yuvMode()) return true;
  // With the sphere cut, YUV arrives at the size of the uncut source; the squares made from it are
  // already RGBA, so frameW_ and frameH_ do not matter here.
  const bool frames = sphereMode_ ? Even(sphere_->srcWidth) && Even(sphere_->srcHeight)
                                  : Even(frameW_) && Even(frameH_);
  if (frames && Even(W_) && Even(H_)) return true;
  std::printf("[console vq] YUV 4:2:0 frames and output need even sizes (frames %d x %d, "
              "output %d x %d)\n",
              sphereMode_ ? sphere_->srcWidth : frameW_, sphereMode_ ? sphere_->srcHeight : frameH_,
              W_, H_);
  return false;
}

bool GPUVideoPanorama_8bit_FB_EngineImpls::InitKernels() {
  VQ::Video::VideoDevice& d = device_;
  // The accumulator fill stands first because its creation decides whether the cached programs
  // must be rebuilt, and the last callback drops that same kernel before another attempt. The
  // closures refer to locals, so they have to run before this method returns.
  std::vector<std::function<bool()>> create = {
      [&] { return d.MakeFill(fillAccum_, kFill, 10, true); },
      [&] { return d.MakeFill(fillMask_, kFill, 8, false); },
      [&] { return d.MakeFill(fillImage_, kFill, 8, true); },
      [&] { return d.Make(proj_, kProjection); },
      [&] { return d.Make(resizeMask_, kMasks); },
      [&] { return d.Make(cropMask_, kMasks); },
      [&] { return d.Make(accum_, kFeather); },
      [&] { return d.Make(normalize_, kFeather); },
      [&] { return d.Make(toRgba_, kToRgbaRecord); },
      [&] { return d.Make(toYuv_, kToYuvRecord); }};
  if (sphereMode_) create.push_back([&] { return MakeSphereKernel(); });
  return d.CreateKernels(create, kBinariesLine, [&] { VQ::Video::Drop(fillAccum_); });
}

bool GPUVideoPanorama_8bit_FB_EngineImpls::AllocateBuffers() {
  // The factors are widened before multiplying so that large panoramas do not overflow int.
  const std::size_t pixels = std::size_t(W_) * std::size_t(H_);
  const std::size_t s = std::size_t(frameW_) * std::size_t(frameH_);
  const std::size_t q =
      sphereMode_ ? std::size_t(sphere_->srcWidth) * std::size_t(sphere_->srcHeight) : 0;
  // These buffers hold 4 bytes per pixel in YUV mode too, because the conversion kernel writes its
  // RGBA result into them.
  if (!AllocateFrameBuffers(s * 4, q * 4)) return false;
  if (yuvMode()) {
    if ((sphereMode_ && !device_.Create(yuvRawFrame_, q * 3 / 2, "yuvRawFrameBuffer")) ||
        !device_.Create(yuvFrame_, s * 3 / 2, "yuvFrameBuffer") ||
        !device_.Create(yuvOutput_, pixels * 3 / 2, "yuvOutputBuffer"))
      return false;
  }
  if (!device_.Create(image_, pixels * 4, "outputImage") ||
      !device_.Create(projMask_, pixels, "projectedMask"))
    return false;
  if (N_ == 1) return true;
  // Four channels of 16 bits make 8 bytes per pixel: a 4096 x 2048 panorama needs 67,108,864
  // bytes. This and the mask buffers are needed only when cameras are blended.
  if (!device_.Create(accumulator_, pixels * 8, "accumulator") ||
      !device_.Create(blendMask_, pixels, "blendMask") ||
      !device_.Create(workMask_, std::size_t(Wz_) * std::size_t(Hz_), "workingMaskBuffer"))
    return false;
  try {
    vigra::BasicImage<vigra::UInt8> mask(std::max(Wz_, 1), std::max(Hz_, 1));
    workingMasks_.assign(std::size_t(N_), {});
    for (int i = 0; i < N_; ++i) {
      // The same image is reused for every camera, so it is cleared to keep the previous camera's
      // weights out of this one.
      mask.init(0);
      if (!director_.GetFeatherMask(i, mask)) {
        std::printf("[console vq] no feather mask of camera %d: the output must blend by "
                    "feathering (blend mode 1)\n",
                    i);
        return false;
      }
      std::vector<unsigned char>& m = workingMasks_[i];
      m.resize(std::size_t(Wz_) * std::size_t(Hz_));
      // Rows are packed without gaps, matching the Wz_ x Hz_ bytes of workMask_.
      for (int y = 0; y < Hz_; ++y) std::copy(mask[y], mask[y] + Wz_, m.data() + y * Wz_);
    }
  } catch (const std::exception& e) {
    std::printf("[console vq] no feather masks: %s\n", e.what());
    return false;
  }
  return true;
}

bool GPUVideoPanorama_8bit_FB_EngineImpls::RenderFrame(
    const std::vector<const unsigned char*>& frames, unsigned char* output) {
  if (!AcceptFrames(frames, output)) return false;
  std::vector<OCLGPUBaseItem*> kernels = CommonKernels();
  for (OCLGPUBaseItem* k : std::initializer_list<OCLGPUBaseItem*>{
           fillAccum_.get(), accum_.get(), normalize_.get(), toRgba_.get(), toYuv_.get()})
    kernels.push_back(k);
  // The scope holds plain pointers to the kernels, which stay owned by the engine and must outlive
  // the frame. Early returns below leave through its destructor, without Finish.
  VQ::Video::FrameScope scope(device_, events_, std::move(kernels));
  ++frameCount_;
  progressValue_ = 0;
  Notify(0);
  // CameraStep adds to the accumulator, so sums left from the previous frame would show through
  // without this fill. A kernel's Run returns 0.0f on success, hence the comparison.
  if (N_ != 1 && device_.On(*fillAccum_).Run(accumulator_.get(), W_ * H_) != 0.0f) return false;
  // The cameras share about 60 points of progress: 8 cameras give ceil(7.5) = 8 each, and 30
  // cameras give 2, raised to the minimum of 3.
  progressStep_ = std::max(3, static_cast<int>(std::ceil(60.0 / N_)));
  for (int i = 0; i < N_; ++i) {
    Check();
    Notify(progressValue_);
    if (!CameraStep(i)) return false;
    progressValue_ += progressStep_;
  }
  if (N_ > 1) {
    Check();
    // With many cameras the loop can already have passed 90, as 32 cameras at 3 points reach 96;
    // the maximum keeps this report from stepping back.
    Notify(std::max(progressValue_, 90));
    StageClock clock;
    // image_ held the last camera's projection until now. Its content is already in the
    // accumulator, so it can be reused as the destination.
    if (device_.On(*normalize_, events_, {}, Ev::kFrameBlended)
                .Run(accumulator_.get(), image_.get(), W_, H_, 0, 0, W_ - 1, H_ - 1) != 0.0f ||
        !device_.EndStage(clock, times_[kNormalise]))
      return false;
    Notify(std::max(progressValue_, 95));
  }
  Check();
  bool read;
  if (yuvMode()) {
    StageClock clock;
    if (device_.On(*toYuv_, events_, {Ev::kFrameBlended}, Ev::kRgbaToYuvDone)
                .Run(image_.get(), yuvOutput_.get(), cl_uint(W_), cl_uint(H_)) != 0.0f ||
        !device_.EndStage(clock, times_[kToYuv]))
      return false;
    // Restarting the clock keeps the conversion time out of the transfer stage.
    clock.Lap();
    read = device_.Read(yuvOutput_.get(), VQ::Video::I420Bytes(W_, H_), output_, true, events_,
                        {Ev::kRgbaToYuvDone}, Ev::kReadBack) &&
           device_.EndStage(clock, times_[kTransfer]);
  } else {
    StageClock clock;
    read = device_.Read(image_.get(), std::size_t(W_) * H_ * 4, output_, true, events_,
                        {Ev::kFrameBlended}, Ev::kReadBack) &&
           device_.EndStage(clock, times_[kTransfer]);
  }
  if (!read || !scope.Finish()) return false;
  Notify(progressValue_);
  return true;
}

// A camera without a box adds nothing and counts as success, so the remaining cameras are still
// rendered. Otherwise the order is fixed: projection, mask, accumulation, since the last step
// reads what the first two wrote.
bool GPUVideoPanorama_8bit_FB_EngineImpls::CameraStep(int i) {
  IntRect box;
  if (!CameraBox(i, box)) return true;
  const float g = N_ > 1 ? CameraGain(i) : 1.0f;
  if (!ProjectImage(i, box, g)) return false;
  Notify(N_ < 2 ? progressValue_ + progressStep_ : progressValue_ + progressStep_ / 3);
  if (N_ == 1) return true;
  Check();
  StageClock clock;
  // Cameras share one blend mask, so the upload is given the previous camera's accumulate event;
  // replacing the mask earlier would change weights still in use.
  if (!UploadBlendMask(i, {Ev::kCameraBlended}) || !device_.EndStage(clock, times_[kMask]))
    return false;
  Check();
  Notify(progressValue_ + 2 * progressStep_ / 3);
  Check();
  clock.Lap();
  // Upper bounds are passed one beyond the box: x0 = 100 and x1 = 299 reach the kernel as 100 and
  // 300.
  if (device_.On(*accum_, events_, {}, Ev::kCameraBlended)
              .Run(image_.get(), accumulator_.get(), blendMask_.get(), W_, H_, box.x0, box.y0,
                   box.x1 + 1, box.y1 + 1) != 0.0f ||
      !device_.EndStage(clock, times_[kAccumulate]))
    return false;
  Check();
  return true;
}

// Upload targets are reused from camera to camera, so each write waits for the previous command
// that read its target: the YUV conversion, the sphere cut or the projection. Changing a path
// means changing that event with it.
bool GPUVideoPanorama_8bit_FB_EngineImpls::ProjectImage(int i, const IntRect& box, float g) {
  const unsigned char* frame = (*frames_)[i];
  const std::size_t s = std::size_t(frameW_) * std::size_t(frameH_);
  // Started before ClearProjection, so clearing is timed together with the upload.
  StageClock clock;
  if (!ClearProjection()) return false;
  bool ok = true;
  if (sphereMode_) {
    const int qw = sphere_->srcWidth, qh = sphere_->srcHeight;
    const std::size_t q = std::size_t(qw) * std::size_t(qh);
    if (yuvMode()) {
      ok = device_.Write(yuvRawFrame_.get(), 0, q * 3 / 2, frame, events_, {Ev::kYuvToRgbaDone},
                         Ev::kFrameWritten) &&
           device_.EndStage(clock, times_[kTransfer]);
      clock.Lap();
      ok = ok &&
           device_.On(*toRgba_, events_, {Ev::kFrameWritten}, Ev::kYuvToRgbaDone)
                   .Run(yuvRawFrame_.get(), rawFrame_.get(), cl_uint(qw), cl_uint(qh)) == 0.0f &&
           device_.EndStage(clock, times_[kToRgba]);
      // From here the clock runs on through the sphere cut into the projection, so both are booked
      // under kProjection.
      clock.Lap();
      ok = ok && SphereCut({Ev::kYuvToRgbaDone}, Ev::kSphereDone);
    } else {
      ok = device_.Write(rawFrame_.get(), 0, q * 4, frame, events_, {Ev::kSphereDone},
                         Ev::kFrameWritten) &&
           device_.EndStage(clock, times_[kTransfer]);
      clock.Lap();
      ok = ok && SphereCut({Ev::kFrameWritten}, Ev::kSphereDone);
    }
  } else if (yuvMode()) {
    ok = device_.Write(yuvFrame_.get(), 0, s * 3 / 2, frame, events_, {Ev::kYuvToRgbaDone},
                       Ev::kFrameWritten) &&
         device_.EndStage(clock, times_[kTransfer]);
    clock.Lap();
    ok = ok &&
         device_.On(*toRgba_, events_, {Ev::kFrameWritten}, Ev::kYuvToRgbaDone)
                 .Run(yuvFrame_.get(), frame_.get(), cl_uint(frameW_), cl_uint(frameH_)) == 0.0f &&
         device_.EndStage(clock, times_[kToRgba]);
    clock.Lap();
  } else {
    ok = device_.Write(frame_.get(), 0, s * 4, frame, events_, {Ev::kProjectionDone},
                       Ev::kFrameWritten) &&
         device_.EndStage(clock, times_[kTransfer]);
    clock.Lap();
  }
  if (!ok) return false;
  // The path without a sphere cut records kProjectionDone because its next RGBA upload waits for
  // it. In sphere mode the uploads go to the raw buffers and wait on other events.
  const bool projected =
      sphereMode_ ? Project(i, box, g, {}, 0)
                  : Project(i, box, g, {Ev::kFrameWritten}, Ev::kProjectionDone);
  return projected && device_.EndStage(clock, times_[kProjection]);
}

void GPUVideoPanorama_8bit_FB_EngineImpls::PrintTimes() const {
  using VQ::Render::ConsoleColour;
  // At least one frame is assumed, so a release before the first frame does not divide by zero.
  const float n = static_cast<float>(std::max(frameCount_, 1));
  float sum = 0;
  // Printing and summing happen together, so the total covers exactly the stages listed: 0.6 s
  // over 30 frames adds 0.02 s.
  auto line = [&](const char* format, int stage) {
    std::printf(format, times_[stage] / n);
    sum += times_[stage] / n;
  };
  line("[console vq]FB data transfer cost %f s\n", kTransfer);
  if (yuvMode()) line("[console vq]FB yuv2rgba cost %f s\n", kToRgba);
  line("[console vq]FB proj cost %f s\n", kProjection);
  line("[console vq]FB mask cost %f s\n", kMask);
  line("[console vq]FB accum cost %f s\n", kAccumulate);
  line("[console vq]FB normalize cost %f s\n", kNormalise);
  if (yuvMode()) line("[console vq]FB rgba2yuv cost %f s\n", kToYuv);
  VQ::Render::SetConsoleColour(ConsoleColour::kBrightGreen);
  std::printf("[console vq] times for frame in  GPU-Video Feather Render %f s\n", sum);
  VQ::Render::SetConsoleColour(ConsoleColour::kBrightWhite);
}

// Work is finished first, then kernels and buffers go before the environment they were created in.
// The report is printed before teardown starts.
bool GPUVideoPanorama_8bit_FB_EngineImpls::Release() {
  device_.FinishAll();
  if (!device_.asyncMode) PrintTimes();
  device_.core.FreeBinaries();
  std::printf("%s", kBinariesLine);
  ReleaseCommonKernels();
  VQ::Video::Drop(fillAccum_);
  VQ::Video::Drop(accum_);
  VQ::Video::Drop(normalize_);
  VQ::Video::Drop(toRgba_);
  VQ::Video::Drop(toYuv_);
  std::printf("Release OCL Impls of GPUNBFB in success!\n");
  ReleaseCommonBuffers();
  for (VQ::Ocl::ClMem* m : {&yuvFrame_, &yuvOutput_, &yuvRawFrame_, &accumulator_}) m->reset();
  // The queues belong to the environment destroyed next, so the handles are cleared with it.
  device_.kernelQueue = device_.transferQueue = nullptr;
  device_.core.DestroyEnv();
  device_.core.FreeSources();
  std::printf("Release OCL Mems of GPUNBFB in success!\n");
  return true;
}

}  // namespace zedadudazev::PanoRender
