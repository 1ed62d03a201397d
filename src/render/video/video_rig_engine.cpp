/*
 * Prepares a fixed camera rig once and supplies the device steps from which an engine builds its
 * frames. BindCommonPrograms notes the program records that the kernel makers look up later, and
 * InitializeRig settles the sizes and the sphere record that allocation and the frame steps rely
 * on. For a frame, AcceptFrames keeps the host pointers; pixels then pass from rawFrame_ (sphere
 * mode) through frame_ into image_ and projMask_, while the working mask ends in blendMask_. These
 * buffers serve one camera at a time, so the steps are chained by event slots and call order. A
 * kernel run counts as successful when it returns 0.0f.
 */
#include "render/video/video_rig_engine.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "oclgpubaseitem/kernels/kernel_programs.h"
#include "render/executors/cpu/executor_steps.h"
#include "render/video/video_records.h"

namespace VQ::Video {

namespace {

// Called while the director's constructor arguments are evaluated, so an incomplete rig throws
// before the director receives a null pointer.
const VideoRig& Checked(const VideoRig& rig) {
  if (!rig.frames || !rig.cameras || !rig.output)
    throw std::invalid_argument("video engine: the rig needs frames, cameras and an output");
  return rig;
}

}  // namespace

VideoRigEngine::VideoRigEngine(const VideoRig& rig,
                               const zedadudazev::PanoRender::VideoEngineOptions& options,
                               const SphereCropRecord* sphere, int programCount)
    : options_(options),
      director_(Checked(rig).frames, rig.cameras, &directorOutput_, rig.output, options.listener,
                options.gpuRequest, -1, rig.seamMasks, nullptr),
      device_(options, programCount) {
  // The engine needs its own copy because InitializeRig writes the derived fields into it; the
  // caller's record stays as it was.
  if (sphere) sphere_ = std::make_unique<SphereCropRecord>(*sphere);
}

VideoRigEngine::~VideoRigEngine() {
  // Nothing queued may still use what goes next.
  device_.FinishAll();
}

void VideoRigEngine::BindCommonPrograms(int sphere, int projection, int masks, int fill) {
  using namespace VQ::Ocl;
  VigraPanoRender::GpuExecutorCore& c = device_.core;
  c.BindFile(sphere, kExpandCacheName, c.AddSourceFile(kExpandFile));
  c.BindFile(projection, kProjCacheName, c.AddSourceFile(kNonBlockProjFile));
  c.BindFile(masks, kMaskCacheName, c.AddSourceFile(kNonBlockMaskFile));
  c.BindFile(fill, kFillZeroCacheName, c.AddSourceFile(kFillZeroFile));
  // MakeSphereKernel and MakeFills find their programs through these numbers, so the binding has
  // to come before either of them.
  sphereRecord_ = sphere;
  projectionRecord_ = projection;
  masksRecord_ = masks;
  fillRecord_ = fill;
}

bool VideoRigEngine::InitializeRig(bool drumToo) {
  if (initialized_) {
    std::printf("[console vq] the video engine is initialised already\n");
    return false;
  }
  // Set before anything can fail: after a failed attempt a second call is refused too, and the
  // host needs a new engine.
  initialized_ = true;
  if (!director_.Initialize()) return false;
  const PanoDirector<vigra::UInt8>& d = director_;
  N_ = static_cast<int>(d.imageCount);
  if (N_ == 1) device_.asyncMode = false;
  W_ = d.cropWidth;
  H_ = d.cropHeight;
  frameW_ = d.srcWidth;
  frameH_ = d.srcHeight;
  d.GetZoomedMaskSize(Wz_, Hz_);
  for (int i = 0; i < N_; ++i) {
    const ImageRenderParams& r = (*d.renderParams)[i];
    if (r.Width != frameW_ || r.Height != frameH_) {
      std::printf("[console vq] camera %d is %d x %d, not %d x %d like the first camera\n", i,
                  r.Width, r.Height, frameW_, frameH_);
      return false;
    }
  }
  // Sphere mode implies a record, since UsesSphereMode is false for null; the dereferences below
  // and in SphereCut depend on that.
  sphereMode_ = UsesSphereMode(sphere_.get(), d.lensType, drumToo);
  if (sphereMode_ && !FillSphereCropRecord(*sphere_, frameW_, frameH_)) {
    std::printf("[console vq] the first camera is %d x %d, the sphere record cuts %d x %d\n",
                frameW_, frameH_, sphere_->dstWidth, sphere_->dstHeight);
    return false;
  }
  if (W_ < 1 || H_ < 1) return false;
  Step(20);
  return true;
}

// The value is stored first, so if the check throws, progressValue() already shows the new stage
// although the listener was not told of it.
void VideoRigEngine::Step(int percent) {
  progressValue_ = percent;
  Check();
  Notify(percent);
}

bool VideoRigEngine::AcceptFrames(const std::vector<const unsigned char*>& frames,
                                  unsigned char* output) {
  // image_ is null before the buffers exist and again after ReleaseCommonBuffers, so frames are
  // refused in both states.
  if (!device_.Ready() || !image_) {
    std::printf("[console vq] the video engine is not initialised\n");
    return false;
  }
  if (static_cast<int>(frames.size()) != N_ || !output ||
      std::any_of(frames.begin(), frames.end(), [](const unsigned char* f) { return !f; })) {
    std::printf("[console vq] a frame set needs %d frames and an output\n", N_);
    return false;
  }
  // The address of the caller's vector is kept, not a copy. The vector, the pixels it points to
  // and the output must stay valid until the frame is done.
  frames_ = &frames;
  output_ = output;
  return true;
}

// Both ends belong to the box: columns 5 to 5 are one pixel wide and pass, while 5 to 4 is empty
// and fails.
bool VideoRigEngine::CameraBox(int i, IntRect& box) const {
  return VigraPanoRender::PhotoBoxInWindow(director_, i, box) && box.x0 <= box.x1 &&
         box.y0 <= box.y1;
}

float VideoRigEngine::CameraGain(int i) const {
  return VigraPanoRender::PhotoExposureGain(director_, i, false);
}

bool VideoRigEngine::ClearProjection() {
  const int p = W_ * H_;
  if (device_.On(*fillImage_).Run(image_.get(), p) != 0.0f) return false;
  // The mask has one byte per pixel, so a uchar4 fill covers four pixels at a time. With 1920 x
  // 1080 it takes 518400 steps; with 5 x 3 = 15 pixels, 15 / 4 = 3 steps would leave three bytes
  // uncleared, hence the scalar fill.
  return (p % 4 != 0 ? device_.On(*fillMask_).RunExact(projMask_.get(), p)
                     : device_.On(*fillImage_).Run(projMask_.get(), p / 4)) == 0.0f;
}

// Valid in sphere mode only, after MakeSphereKernel: the record and the kernel are dereferenced
// without a test.
bool VideoRigEngine::SphereCut(std::initializer_list<int> waits, int produce) {
  const SphereCropRecord& s = *sphere_;
  return device_.On(*sphereKernel_, events_, waits, produce)
             .Run(rawFrame_.get(), frame_.get(), s.srcWidth, s.srcHeight, s.dstWidth,
                  s.dstHeight, s.offsetX, s.offsetY, float(s.leftLimit), float(s.rightLimit),
                  float(s.topLimit), float(s.bottomLimit)) == 0.0f;
}

// The box is inclusive, so its size is the difference plus one: columns 10 to 19 give 10. frame_
// must already hold camera i's pixels, or `waits` must name the event that puts them there.
bool VideoRigEngine::Project(int i, const IntRect& box, float g, std::initializer_list<int> waits,
                             int produce) {
  const PanoDirector<vigra::UInt8>& d = director_;
  GpuProjParams record{};
  ConvertTransformToGpuParams(d.panoTransforms[i], record);
  return device_.On(*proj_, events_, waits, produce)
             .Run(image_.get(), frame_.get(), record, d.rotatedImageParams[i], d.cropLeft,
                  d.cropTop, W_, H_, box.x0, box.y0, d.outWidth, d.outHeight, box.x1 - box.x0 + 1,
                  box.y1 - box.y0 + 1, d.GetUseMask(i) ? 1 : 0, g, g, g, 0,
                  projMask_.get()) == 0.0f;
}

bool VideoRigEngine::UploadBlendMask(int i, std::initializer_list<int> waits) {
  const std::vector<unsigned char>& mask = workingMasks_[i];
  if (!device_.Write(workMask_.get(), 0, mask.size(), mask.data(), events_, waits,
                     FrameEventRecord::kMaskWritten))
    return false;
  const PanoDirector<vigra::UInt8>& d = director_;
  // Without a crop the mask is stretched straight to W x H. With one, it is stretched to the full
  // output and then cut at the crop's corner, which keeps it at the scale of the whole output. The
  // crop names no event, so it depends on running after the resize in queue order.
  if (!d.isCropped)
    return device_.On(*resizeMask_, events_, {FrameEventRecord::kMaskWritten})
               .Run(workMask_.get(), blendMask_.get(), Wz_, Hz_, W_, H_) == 0.0f;
  return device_.On(*resizeMask_, events_, {FrameEventRecord::kMaskWritten})
                 .Run(workMask_.get(), fullMask_.get(), Wz_, Hz_, d.outWidth, d.outHeight) ==
             0.0f &&
         device_.On(*cropMask_)
                 .Run(fullMask_.get(), blendMask_.get(), d.outWidth, d.outHeight, d.cropLeft,
                      d.cropTop, W_, H_) == 0.0f;
}

// Call after InitializeRig: whether fullMask_ and rawFrame_ are needed follows from the director's
// crop and from sphereMode_.
bool VideoRigEngine::AllocateFrameBuffers(std::size_t frameBytes, std::size_t rawFrameBytes) {
  const PanoDirector<vigra::UInt8>& d = director_;
  if (d.isCropped &&
      !device_.Create(fullMask_, std::size_t(d.outWidth) * std::size_t(d.outHeight), "fullMask"))
    return false;
  if (sphereMode_ && !device_.Create(rawFrame_, rawFrameBytes, "rawFrameBuffer")) return false;
  if (!device_.Create(frame_, frameBytes, "frameBuffer")) return false;
  if (!device_.Create(paramBuffer_, sizeof(GpuProjParams), "paramBuffer", CL_MEM_READ_ONLY)) {
    std::printf("error here\n");
    return false;
  }
  return true;
}

bool VideoRigEngine::MakeFills() {
  return device_.MakeFill(fillMask_, fillRecord_, 8, false) &&
         device_.MakeFill(fillImage_, fillRecord_, 8, true);
}

bool VideoRigEngine::MakeSphereKernel() {
  sphereKernel_ = std::make_unique<CreateSphereImageKernel>(
      device_.core.env.get(), 8, device_.core.binary(sphereRecord_),
      device_.core.binarySize(sphereRecord_));
  return sphereKernel_->Build();
}

void VideoRigEngine::ReleaseCommonKernels() {
  Drop(sphereKernel_);
  Drop(fillMask_);
  Drop(fillImage_);
  Drop(proj_);
  Drop(resizeMask_);
  Drop(cropMask_);
}

// With image_ gone, AcceptFrames turns further frames away.
void VideoRigEngine::ReleaseCommonBuffers() {
  for (VQ::Ocl::ClMem* m : {&fullMask_, &rawFrame_, &frame_, &paramBuffer_, &image_, &projMask_,
                            &workMask_, &blendMask_})
    m->reset();
  workingMasks_.clear();
}

// The pointers are borrowed and end with ReleaseCommonKernels. Wrappers that were not made appear
// as null.
std::vector<OCLGPUBaseItem*> VideoRigEngine::CommonKernels() const {
  return {sphereKernel_.get(), fillMask_.get(), fillImage_.get(), proj_.get(),
          resizeMask_.get(), cropMask_.get()};
}

}  // namespace VQ::Video
