/*
 * Renders a panorama frame by blending the projected cameras in an image pyramid. CameraStep
 * uploads and projects one frame, settles its blend mask and adds it to pyramid_; after the last
 * camera the pyramid is normalised and reconstructed into image_, which is read back. Before the
 * first blended frame, SurveyHandOver runs the same projection and mask steps without blending to
 * find covered pixels that no seam mask claims, and handOver_ assigns them from then on. The
 * survey leaves roiMask_ used, so RenderFrame clears it before the real pass. A single camera
 * skips masks, survey and pyramid.
 */
#include "render/video/multiband_video_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>

#include <vigra/basicimage.hxx>

#include "oclgpubaseitem/kernels/kernel_programs.h"
#include "render/records/console_text.h"

namespace zedadudazev::PanoRender {

namespace {

using VQ::Video::StageClock;
using Ev = FrameEventRecord;

// Program records, one per kernel group.
enum Record {
  // The constructor binds kMaskDown to kReconstructRecord in one loop, values 4 to 9, to the
  // pyramid source. A record from another source must stay outside that range.
  kSphere, kProjection, kFill, kMasks, kMaskDown, kImageDown, kLaplacian, kGaussian, kNormalize,
  kReconstructRecord, kVirtualView, kVirtualBlend, kRecords
};

constexpr char kBinariesLine[] = "Release KBOs of GPUVideoPanorama_8bit_EngineImpls in success!\n";

// Shares about 60 points among the cameras with a minimum of 3: 4 cameras get 15 each, 25 cameras
// get ceil(2.4) = 3. Raising n to 1 avoids dividing by zero.
int ProgressStepOf(int n) {
  return std::max(3, static_cast<int>(std::ceil(60.0 / std::max(n, 1))));
}

}  // namespace

GPUVideoPanorama_8bit_EngineImpls::GPUVideoPanorama_8bit_EngineImpls(
    const VQ::Video::VideoRig& rig, const VideoEngineOptions& options,
    const SphereCropRecord* sphere)
    : VideoRigEngine(rig, options, sphere, kRecords) {
  BindCommonPrograms(kSphere, kProjection, kMasks, kFill);
  VigraPanoRender::GpuExecutorCore& c = device_.core;
  const int pyramid = c.AddSourceFile(VQ::Ocl::kBlockPyramidFile);
  for (int r = kMaskDown; r <= kReconstructRecord; ++r)
    c.BindFile(r, VQ::Ocl::kPyramidCacheName, pyramid);
  const int proj = c.AddSourceFile(VQ::Ocl::kNonBlockProjFile);
  c.BindFile(kVirtualView, VQ::Ocl::kProjCacheName, proj);
  c.BindFile(kVirtualBlend, VQ::Ocl::kProjCacheName, proj);
}

GPUVideoPanorama_8bit_EngineImpls::~GPUVideoPanorama_8bit_EngineImpls() {
  device_.FinishAll();
  if (!device_.asyncMode) {
    using VQ::Render::ConsoleColour;
    // The averages use at least one frame, so an engine destroyed before rendering does not divide
    // by zero.
    const float n = static_cast<float>(std::max(frameCount_, 1));
    std::printf("[console vq] times for data trans(read) in  GPU-Video Render %f s\n",
                times_[kRead] / n);
    std::printf("[console vq] times for data trans(write) in  GPU-Video Render %f s\n",
                times_[kWrite] / n);
    std::printf("[console vq] times for project in  GPU-Video Render %f s\n", times_[kProject] / n);
    std::printf("[console vq] times for mask in  GPU-Video Render %f s\n", times_[kMask] / n);
    std::printf("[console vq] times for update pyr in  GPU-Video Render %f s\n",
                times_[kPyramid] / n);
    std::printf("[console vq] times for recons pyr in  GPU-Video Render %f s\n",
                times_[kReconstruct] / n);
    float sum = 0;
    for (float t : times_) sum += t;
    VQ::Render::SetConsoleColour(ConsoleColour::kBrightGreen);
    std::printf("[console vq] times for frame in  GPU-Video Pyramid Render %f s\n", sum / n);
    VQ::Render::SetConsoleColour(ConsoleColour::kBrightWhite);
  }
  std::printf("Delete Video panorama render_engine obj\n");
  device_.core.FreeBinaries();
  director_.Release();
}

// The order matters: AllocateBuffers works with the panorama, frame and mask sizes, so the device
// starts only once the rig is set up.
bool GPUVideoPanorama_8bit_EngineImpls::Initialize() {
  return InitializeRig(false) &&
         device_.Start([this](int p) { Step(p); }, [this] { return InitKernels(); },
                       [this] { return AllocateBuffers(); });
}

bool GPUVideoPanorama_8bit_EngineImpls::InitKernels() {
  VQ::Video::VideoDevice& d = device_;
  VQ::Video::VideoPyramid& p = pyramid_;
  // The first kernel, fillMask_, is also the one the final callback drops, so the two must be
  // changed together. Kernels stored through p belong to pyramid_ and are released by
  // pyramid_.ReleaseKernels.
  std::vector<std::function<bool()>> create = {
      [&] { return d.MakeFill(fillMask_, kFill, 8, false); },
      [&] { return d.MakeFill(fillImage_, kFill, 8, true); },
      [&] { return d.MakeFill(p.fillLevel, kFill, 9, true); },
      [&] { return d.Make(proj_, kProjection); },
      [&] { return d.Make(resizeMask_, kMasks); },
      [&] { return d.Make(cropMask_, kMasks); },
      [&] { return d.Make(updateMasks_, kMasks); },
      [&] { return d.Make(handOver_.kernel, kMasks); },
      [&] { return d.Make(p.downMask, kMaskDown); },
      [&] { return d.Make(p.downImage, kImageDown); },
      [&] { return d.Make(p.addLaplacian, kLaplacian); },
      [&] { return d.Make(p.addGaussian, kGaussian); },
      [&] { return d.Make(p.normalize, kNormalize); },
      [&] { return d.Make(p.reconstruct, kReconstructRecord); },
      [&] { return d.Make(virtualView_, kVirtualView); },
      [&] { return d.Make(blendVirtualView_, kVirtualBlend); }};
  if (sphereMode_) create.push_back([&] { return MakeSphereKernel(); });
  return d.CreateKernels(create, kBinariesLine, [&] { VQ::Video::Drop(fillMask_); });
}

bool GPUVideoPanorama_8bit_EngineImpls::AllocateBuffers() {
  const PanoDirector<vigra::UInt8>& d = director_;
  const std::size_t pixels = std::size_t(W_) * std::size_t(H_);
  const std::size_t frame = std::size_t(frameW_) * std::size_t(frameH_) * 4;
  // Stays 0 without a sphere cut, when frames are uploaded directly at their working size.
  const std::size_t raw =
      sphereMode_ ? std::size_t(sphere_->srcWidth) * std::size_t(sphere_->srcHeight) * 4 : 0;
  if (!AllocateFrameBuffers(frame, raw)) return false;
  if (N_ != 1) {
    std::printf("%d %d\n", Wz_, Hz_);
    try {
      // Raising each side to 1 keeps the image from being empty, while the copy below still uses
      // the true Wz_ and Hz_.
      vigra::BasicImage<vigra::UInt8> mask(std::max(Wz_, 1), std::max(Hz_, 1));
      workingMasks_.assign(std::size_t(N_), {});
      for (int i = 0; i < N_; ++i) {
        // One image serves all cameras in turn, so the previous seam mask has to be wiped first.
        mask.init(0);
        director_.GetZoomedSeamMask(i, mask);
        std::vector<unsigned char>& m = workingMasks_[i];
        m.resize(std::size_t(Wz_) * std::size_t(Hz_));
        for (int y = 0; y < Hz_; ++y) std::copy(mask[y], mask[y] + Wz_, m.data() + y * Wz_);
      }
    } catch (const std::exception& e) {
      std::printf("[console vq] no working seam masks: %s\n", e.what());
      return false;
    }
  }
  if (!device_.Create(image_, pixels * 4, "projectedImage") ||
      !device_.Create(projMask_, pixels, "projectedMask"))
    return false;
  if (N_ == 1) return true;
  // Plan sets the level sizes that the pyramid's two allocation calls rely on, as they receive
  // nothing but the device.
  pyramid_.Plan(d.pyramidLevels, d.levelWidths.get(), d.levelHeights.get());
  return device_.Create(workMask_, std::size_t(Wz_) * std::size_t(Hz_), "workingMaskBuffer") &&
         pyramid_.AllocateHalfPair(device_) &&
         device_.Create(blendMask_, pixels, "blendMask") &&
         device_.Create(roiMask_, pixels, "roiMask") && pyramid_.AllocateLevels(device_);
}

bool GPUVideoPanorama_8bit_EngineImpls::RenderFrame(const std::vector<const unsigned char*>& frames,
                                                    unsigned char* output) {
  if (!AcceptFrames(frames, output)) return false;
  std::vector<OCLGPUBaseItem*> kernels = CommonKernels();
  for (OCLGPUBaseItem* k : pyramid_.Kernels()) kernels.push_back(k);
  kernels.push_back(updateMasks_.get());
  kernels.push_back(handOver_.kernel.get());
  VQ::Video::FrameScope scope(device_, events_, std::move(kernels));
  progressValue_ = 0;
  Notify(0);
  ++frameCount_;
  // The survey needs real frames because it projects them, so it runs here and not in Initialize.
  // It is skipped until handOver_ is told to forget its result or is released.
  if (N_ != 1 && !handOver_.surveyed() && !SurveyHandOver()) return false;
  // This must follow the survey, which fills roiMask_ with its own coverage. Without a cleared
  // mask and an empty pyramid, earlier passes would mix into this frame.
  if (N_ != 1 && (device_.On(*fillMask_).RunExact(roiMask_.get(), W_ * H_) != 0.0f ||
                  !pyramid_.Reset(device_)))
    return false;
  progressStep_ = ProgressStepOf(N_);
  for (int i = 0; i < N_; ++i) {
    Check();
    Notify(progressValue_);
    if (!CameraStep(i)) return false;
    progressValue_ += progressStep_;
  }
  if (N_ > 1) {
    Check();
    StageClock clock;
    // Normalising comes before reconstruction because the levels hold weighted sums of several
    // cameras until then.
    if (!pyramid_.Normalize(device_)) return false;
    Notify(std::max(progressValue_, 90));
    Check();
    if (!pyramid_.Reconstruct(device_, events_, image_.get(), roiMask_.get(), W_,
                              director_.wrapsAround) ||
        !device_.EndStage(clock, times_[kReconstruct]))
      return false;
    Notify(std::max(progressValue_, 95));
    Check();
  }
  StageClock clock;
  const bool read = device_.Read(image_.get(), std::size_t(W_) * H_ * 4, output_, false, events_,
                                 {Ev::kFrameBlended}, Ev::kReadBack);
  if (!read || !scope.Finish()) return false;
  // Taken after scope.Finish, so the read time includes waiting for the frame to end.
  if (!device_.asyncMode) times_[kRead] += clock.Seconds();
  progressValue_ = 100;
  Notify(100);
  return true;
}

// Projects every camera that has a box once and runs updateMasks_, so that roiMask_ ends up
// marking covered pixels no camera blends. The owners gathered on the way are then cut down to
// those pixels and uploaded.
bool GPUVideoPanorama_8bit_EngineImpls::SurveyHandOver() {
  // The mask builds up over the cameras, so it has to start empty.
  if (device_.On(*fillMask_).RunExact(roiMask_.get(), W_ * H_) != 0.0f) return false;
  handOver_.Begin(W_, H_, N_);
  surveyMask_.resize(std::size_t(W_) * std::size_t(H_));
  OCLGPUEnv& env = *device_.core.env;
  for (int i = 0; i < N_; ++i) {
    Check();
    IntRect box;
    // CameraStep would return true here without projecting, and projMask_ would still hold an
    // earlier camera's coverage, which would then be credited to this one.
    if (!CameraBox(i, box)) continue;
    // The kernel queue runs in order: the read waits for the camera's projection.
    if (!CameraStep(i, true) ||
        !env.ReadBuffer(device_.kernelQueue, projMask_.get(), CL_TRUE, 0, surveyMask_.size(),
                        surveyMask_.data(), 0, nullptr, nullptr))
      return false;
    handOver_.AddCoverage(i, surveyMask_.data());
  }
  // Read only after the loop, since a later camera may still blend a pixel that was unclaimed
  // until then. The host array can be reused because both masks have one byte per panorama pixel.
  if (!env.ReadBuffer(device_.kernelQueue, roiMask_.get(), CL_TRUE, 0, surveyMask_.size(),
                      surveyMask_.data(), 0, nullptr, nullptr))
    return false;
  const long long handed = handOver_.Finish(surveyMask_.data());
  if (handed > 0)
    std::printf("[console vq] %lld covered pixels no seam mask claims go to a covering camera\n",
                handed);
  return handOver_.Upload(device_) && device_.FinishAll();
}

// With `survey` set, the step stops once the masks are updated and leaves progress and stage times
// untouched. Otherwise it goes on to blend the camera into the pyramid.
bool GPUVideoPanorama_8bit_EngineImpls::CameraStep(int i, bool survey) {
  IntRect box;
  if (!CameraBox(i, box)) return true;
  // Exposure gain matches cameras to one another, so a lone camera keeps 1.
  const float g = N_ >= 2 ? CameraGain(i) : 1.0f;
  const unsigned char* frame = (*frames_)[i];
  StageClock clock;
  if (!ClearProjection()) return false;
  // The frame buffer is shared by successive cameras, so the write waits for the previous reader
  // of the same buffer: the sphere cut for rawFrame_, the projection for frame_.
  const bool written =
      sphereMode_
          ? device_.Write(rawFrame_.get(), 0,
                          std::size_t(sphere_->srcWidth) * sphere_->srcHeight * 4, frame, events_,
                          {Ev::kSphereDone}, Ev::kFrameWritten)
          : device_.Write(frame_.get(), 0, std::size_t(frameW_) * frameH_ * 4, frame, events_,
                          {Ev::kProjectionDone}, Ev::kFrameWritten);
  if (!written || (!survey && !device_.EndStage(clock, times_[kWrite]))) return false;
  clock.Lap();
  // The cut has to come first because the projection works on the square it produces.
  if ((sphereMode_ && !SphereCut({Ev::kFrameWritten}, Ev::kSphereDone)) ||
      !Project(i, box, g, {Ev::kFrameWritten}, Ev::kProjectionDone) ||
      (!survey && !device_.EndStage(clock, times_[kProject])))
    return false;
  // Progress inside one camera moves in thirds: a step of 15 reports +5 here and +10 after the
  // masks, and the caller then adds the full 15.
  if (!survey)
    Notify(N_ < 2 ? progressValue_ + progressStep_ : progressValue_ + progressStep_ / 3);
  if (N_ == 1) return true;

  clock.Lap();
  if (!UploadBlendMask(i, {Ev::kCameraBlended}) ||
      device_.On(*updateMasks_).Run(projMask_.get(), roiMask_.get(), blendMask_.get(), W_, H_) !=
          0.0f)
    return false;
  // Owners are not known during the survey and the pyramid has not been reset yet, so neither may
  // be touched.
  if (survey) return true;
  // Handed-over pixels are added after updateMasks_ has set the blend mask and before the pyramid
  // reads it; in any other order they would be lost from this frame.
  if (!handOver_.Apply(device_, i, projMask_.get(), roiMask_.get(), blendMask_.get(), W_, H_) ||
      !device_.EndStage(clock, times_[kMask]))
    return false;
  Check();
  Notify(progressValue_ + 2 * progressStep_ / 3);
  Check();
  clock.Lap();
  if (!pyramid_.Update(device_, events_, image_.get(), blendMask_.get(), W_,
                       director_.wrapsAround) ||
      !device_.EndStage(clock, times_[kPyramid]))
    return false;
  Check();
  return true;
}

// Device work ends first, then kernels and buffers are dropped while their environment still
// exists. The timing report is left to the destructor.
bool GPUVideoPanorama_8bit_EngineImpls::Release() {
  device_.FinishAll();
  device_.core.FreeBinaries();
  std::printf("%s", kBinariesLine);
  ReleaseCommonKernels();
  pyramid_.ReleaseKernels();
  VQ::Video::Drop(updateMasks_);
  // Also discards the survey, so a frame rendered after a new Initialize looks for unclaimed
  // pixels again.
  handOver_.Release();
  VQ::Video::Drop(virtualView_);
  VQ::Video::Drop(blendVirtualView_);
  std::printf("Release OCL Impls of GPUNB in success!\n");
  ReleaseCommonBuffers();
  pyramid_.ReleaseBuffers();
  roiMask_.reset();
  device_.kernelQueue = device_.transferQueue = nullptr;
  device_.core.DestroyEnv();
  device_.core.FreeSources();
  std::printf("Release OCL Mems of GPUNB in success!\n");
  return true;
}

}  // namespace zedadudazev::PanoRender
