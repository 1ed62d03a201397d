/*
 * Sets up, binds and tears down four OpenCL panorama executors, two working on the whole image and
 * two strip by strip, and drives the strip-wise multi-band render to its end. Each constructor
 * ties kernel sources to numbered program records, and InitKernels builds its kernels by those
 * same numbers, so the two must agree. The strip-wise multi-band executor reuses the CPU strip
 * render through a nested subclass whose hooks call device steps. Those hooks return nothing, so a
 * failed step travels as an exception until execute turns it into false. Destructors free the
 * program binaries first and then call releaseOpenCL.
 */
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
  // Corners are inclusive, so one is added to reach the past-the-end corner that the iterators
  // need. A rectangle that ends before it starts is skipped, which lets the calls below pass bands
  // that may be empty.
  auto clear = [&](int x0, int y0, int x1, int y1) {
    if (x0 <= x1 && y0 <= y1)
      ClearCachedRect<P>(ul + vigra::Diff2D(x0, y0), ul + vigra::Diff2D(x1 + 1, y1 + 1));
  };
  // An empty box keeps nothing, so the whole image is cleared. The four bands below assume a box
  // that holds at least one pixel.
  if (box.x1 < box.x0 || box.y1 < box.y0) {
    clear(0, 0, w - 1, h - 1);
    return;
  }
  // Full-width bands above and below the box come first, then the side pieces on the box's own
  // rows, so no pixel is cleared twice. With w 100, h 50 and a box from (10,5) to (19,14), this
  // clears rows 0 to 4, rows 15 to 49, then columns 0 to 9 and 20 to 99 of rows 5 to 14. A box
  // with y0 = 0 gives a first band ending at row -1, which is skipped. The box is not clipped
  // here, so it must lie inside the image.
  clear(0, 0, w - 1, box.y0 - 1);
  clear(0, box.y1 + 1, w - 1, h - 1);
  clear(0, box.y0, box.x0 - 1, box.y1);
  clear(box.x1 + 1, box.y0, w - 1, box.y1);
}

// A whole in-memory image into the top-left of a cached one of at least its size, and back.
template <class P>
void ToCached(const vigra::BasicImage<P>& src, vigra::CachedFileImage<P>& dst) {
  // The rectangle is inclusive and comes from the source, so a larger cached image keeps its old
  // pixels to the right of and below the copied area.
  const IntRect r{0, 0, static_cast<int>(src.width()) - 1, static_cast<int>(src.height()) - 1};
  CopyImageRectToCached(src, dst, r, r);
}
template <class P>
void FromCached(const vigra::CachedFileImage<P>& src, vigra::BasicImage<P>& dst) {
  // The destination's size decides how much is read, so dst must already have its final size when
  // this is called.
  const IntRect r{0, 0, static_cast<int>(dst.width()) - 1, static_cast<int>(dst.height()) - 1};
  CopyCachedRectToImage(src, dst, r, r);
}

// A device step of a render that failed; the executor turns it into false.
struct DeviceStepFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The environment and the kernels of a strip-wise executor, with cancellation checks around
// them; false when either fails.
template <class T>
bool StartDevice(GpuExecutorBase<T>& e, zedadudazev::PanoRender::PanoRenderProgressListener* l) {
  CheckRenderCancelled(l);
  // The environment comes first because the kernels are built on it.
  if (!e.InitOpenCLEnv()) return false;
  CheckRenderCancelled(l);
  if (!e.InitKernels()) return false;
  CheckRenderCancelled(l);
  return true;
}

// A strip render's execute with a failed device step turned into false (its line printed).
template <class Render>
bool ExecuteOnDevice(Render& render) {
  try {
    // Only a failed device step is caught here; other exceptions pass through to the caller.
    return render.execute();
  } catch (const DeviceStepFailed& e) {
    std::printf("%s\n", e.what());
    return false;
  }
}
}  // namespace gpu_detail

template <class T>
bool GpuExecutorBase<T>::MakeFill(std::unique_ptr<FillZeroKernel>& slot, int record, int type,
                                  bool vector) {
  // The kernel receives the raw environment pointer, so the environment must already exist.
  // Assigning to the slot destroys the fill kernel it held before.
  slot = std::make_unique<FillZeroKernel>(core_.env.get(), type, core_.binary(record),
                                          core_.binarySize(record));
  // The vector flag picks the build variant. Callers here pass false for masks and true for colour
  // images, pyramid levels and accumulators.
  return vector ? slot->Build4() : slot->Build();
}

template <class T>
bool GpuExecutorBase<T>::ReleaseProgramBinaries() {
  // Reached both from the callback that InitKernels hands to CreateKernels and from the
  // destructors, so it can run more than once on an object, and FreeBinaries has to accept
  // binaries that are already gone. The line is printed on each call and the result is true
  // whatever happens.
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
  // Each file is added once and its index reused, so eleven records draw on four sources.
  const int proj = c.AddSourceFile(kNonBlockProjFile);
  const int mask = c.AddSourceFile(kNonBlockMaskFile);
  const int pyr = c.AddSourceFile(kBlockPyramidFile);
  const int fill = c.AddSourceFile(kFillZeroFile);
  // The record numbers are a contract with InitKernels: 0 is the projection, 1 the three fills, 2
  // the resize, crop and update mask kernels, 3 to 8 one pyramid step each, 9 and 10 the virtual
  // view kernels. A number changed here must be changed there as well.
  c.BindFile(0, kProjCacheName, proj);
  c.BindFile(1, kFillZeroCacheName, fill);
  c.BindFile(2, kMaskCacheName, mask);
  for (int r = 3; r <= 8; ++r) c.BindFile(r, kPyramidCacheName, pyr);
  // The two virtual view kernels come from the projection file and share its cache name with
  // record 0, yet each has a record of its own.
  c.BindFile(9, kProjCacheName, proj);
  c.BindFile(10, kProjCacheName, proj);
}

template <class T>
GPUNBPanoCreationExecutor<T>::~GPUNBPanoCreationExecutor() {
  // This runs here and not in the base destructor because the kernel and buffer members are still
  // alive in this body; they are already destroyed when the base destructor starts.
  this->ReleaseProgramBinaries();
  this->releaseOpenCL();
}

template <class T>
void GPUNBPanoCreationExecutor<T>::ReleaseKernels() {
  // The list matches the kernels that InitKernels creates, so a new kernel member needs a line in
  // both places.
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
bool GPUNBPanoCreationExecutor<T>::InitKernels() {
  // A depth other than 8 is handled as 16-bit data.
  const bool wide = this->depth() != 8;
  const int pixel = wide ? 16 : 8;
  const int level = wide ? 17 : 9;  // signed 16-bit levels for 8-bit data, int for 16-bit
  // The builders are lambdas, so nothing is built until CreateKernels calls them. The three fills
  // share record 1 and differ only in type number and vector flag: for 8-bit data the mask uses 8
  // without the flag, the image 8 with it and the levels 9 with it; for wide data the numbers are
  // 16, 16 and 17. The last callback names the first kernel of the list, so keep the two in step
  // when reordering.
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
  // The numbering differs from the whole-image multi-band executor: masks are record 1 and fills
  // record 3, while a single pyramid record, 2, serves both the accumulation and the normalising
  // kernel.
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
  // Assigning a fresh vector gives the memory back, whereas clear() would keep the capacity. The
  // pixel count is zeroed with it so that it does not describe a buffer that is gone.
  staging_ = std::vector<T>();
  stagingPixels_ = 0;
  for (VQ::Ocl::ClMem* m : {&srcImage_, &projImage_, &projMask_, &featherMask_, &sums_, &workMask_})
    m->reset();
  workHost_.resize(0, 0);
  // The environment is destroyed only after the device buffers above have been released, and the
  // source texts go last.
  this->core_.DestroyEnv();
  this->core_.FreeSources();
  std::printf("Release OCL Mems of GPUNBFB in success!\n");
}

template <class T>
bool GPUNBFBPanoCreationExecutor<T>::InitKernels() {
  const bool wide = this->depth() != 8;
  const int pixel = wide ? 16 : 8;
  const int accum = wide ? 18 : 10;  // unsigned 16-bit sums for 8-bit data, 32-bit for 16-bit
  // The three fills share record 3. For 8-bit data the accumulator fill is built with type 10 and
  // the mask and image fills with type 8; for wide data the numbers are 18 and 16. Accumulator
  // sums need more room than one sample, hence the separate type.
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
  // Record r is the StripProgram with the same value, so the enumerators must run from 0 to
  // kStripProgramCount - 1 without gaps. InitKernels casts them back to record numbers in the same
  // way. The programs are bound as text, so no source file is added.
  for (int r = 0; r < VQ::Ocl::kStripProgramCount; ++r) {
    const auto p = static_cast<gpu_detail::StripProgram>(r);
    this->core_.BindText(r, gpu_detail::StripName(p), gpu_detail::StripText(p));
  }
}

template <class T>
GPUBWPanoCreationExecutor<T>::~GPUBWPanoCreationExecutor() {
  // The projector and the strip steps receive a pointer to timing_, and execute zeroes the total
  // at its start, so the figure covers the latest run and not the sum of several.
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
  // The strip budget comes from gpuBlockMB, so the host plan also fits the device buffers sized
  // from it. The owner is held by reference and itself holds this object in strips_, so it must
  // not be replaced while a render runs.
  Strips(GPUBWPanoCreationExecutor<T>& owner, PanoDirector<T>* director,
         CachedPanoImage<T>* image, CachedPanoAlpha<T>* alpha, Listener* listener)
      : Base(director, image, alpha, listener, director->gpuBlockMB, "GPU"), owner_(owner) {}

  // The strip render's initialize without its progress reports (cancellation is asked
  // between the device steps instead).
  bool InitializeQuietly() {
    Listener* const saved = this->listener;
    this->listener = nullptr;
    // The qualified call runs the base class's initialize itself, whatever an override might do.
    const bool ok = Base::initialize();
    this->listener = saved;
    return ok;
  }
  // The photo loop's first report follows `percent`, whatever the panorama's shape.
  void StartLoopAt(unsigned percent) { this->progress = percent; }

 protected:
  using typename Base::CachedMask;
  using typename Base::CachedRgb;
  // Replaces the host projection of one strip. The hook has no return value, so a failure is
  // thrown and unwinds the photo loop up to ExecuteOnDevice.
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
    // The box is not passed on; the clearing above is what confines the photo's weight to it, so
    // it has to run first. In a 4000 x 2000 crop with a box from (1000,500) to (1999,1499), only
    // that 1000 x 1000 block of the blend mask keeps its values.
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
    // The levels are normalised by their weights before the panorama and its alpha are rebuilt
    // from them. The || stops at a failed normalise, so reconstruction never starts from levels
    // that are still weighted sums.
    if (!owner_.steps_->NormalizePyramid(this->pyramid, this->pyramidWeights, levels, w, h) ||
        !owner_.steps_->ReconstructPyramid(this->pyramid, *this->panoImage, *this->panoAlpha,
                                           levels, w, h, d.wrapsAround))
      throw gpu_detail::DeviceStepFailed("[GPU BLOCK-WISE] pyramid collapse failed");
  }
  // The pole views go through the device in their own patch buffers; their in-memory images
  // are copied into the patch cached images the strip steps read and back.
  void UpdateViewPyramid(bool zenith) override {
    const PanoDirector<T>& d = *this->director;
    PatchImages& p = owner_.patch_;
    gpu_detail::ToCached(this->view.image, p.image);
    gpu_detail::ToCached(this->view.mask, p.mask);
    gpu_detail::ToCached(this->view.blendMask, p.blend);
    // patchSteps_ is created only when the strip plan has virtual view buffers, so this hook
    // depends on that. The last argument is false where the main pyramid passes wrapsAround, so a
    // pole view is never treated as wrapping.
    if (!owner_.patchSteps_->UpdatePyramid(
            p.image, p.halfImage, p.mask, p.halfMask, p.blend, p.halfBlend,
            zenith ? this->zenithPyramid : this->nadirPyramid,
            zenith ? this->zenithWeights : this->nadirWeights, d.virtualPyramidLevels,
            this->virtualLevelWidths.data(), this->virtualLevelHeights.data(), false))
      throw gpu_detail::DeviceStepFailed("[GPU BLOCK-WISE] pole view update failed");
  }
  void CollapseViewPyramid(bool zenith) override {
    const PanoDirector<T>& d = *this->director;
    PatchImages& p = owner_.patch_;
    auto& pyramid = zenith ? this->zenithPyramid : this->nadirPyramid;
    const int levels = d.virtualPyramidLevels;
    const std::uint32_t* w = this->virtualLevelWidths.data();
    const std::uint32_t* h = this->virtualLevelHeights.data();
    // During the updates p.mask held the mask of a single photo. It is now overwritten with the
    // view's coverage for this pole, which must happen before ReconstructPyramid receives it in
    // the place where the main collapse passes the panorama's alpha.
    gpu_detail::ToCached(this->view.Coverage(zenith), p.mask);
    if (!owner_.patchSteps_->NormalizePyramid(pyramid, zenith ? this->zenithWeights
                                                               : this->nadirWeights,
                                              levels, w, h) ||
        !owner_.patchSteps_->ReconstructPyramid(pyramid, p.image, p.mask, levels, w, h, false))
      throw gpu_detail::DeviceStepFailed("[GPU BLOCK-WISE] pole view collapse failed");
    // Only the image is copied back to memory; the mask stays in the cached patch image.
    gpu_detail::FromCached(p.image, this->view.image);
  }

 private:
  GPUBWPanoCreationExecutor<T>& owner_;
};

template <class T>
bool GPUBWPanoCreationExecutor<T>::initialize() {
  PanoDirector<T>* d = this->director;
  if (!d) return false;
  CheckRenderCancelled(this->listener_);
  // The order is fixed. Kernels need the environment, and AllocDeviceMemory needs both the
  // finished kernels, whose raw pointers it binds, and the line counts of the strip plan.
  if (!this->InitOpenCLEnv()) return false;
  CheckRenderCancelled(this->listener_);
  NotifyProgress(this->listener_, 21);
  CheckRenderCancelled(this->listener_);
  if (!InitKernels()) return false;
  NotifyProgress(this->listener_, 22);
  CheckRenderCancelled(this->listener_);
  // The strip plan sizes the device buffers, so the host side (plan and cached images) comes
  // first; its own reports would interleave with the device steps' and are left out.
  strips_ = std::make_unique<Strips>(*this, d, this->panoImage, this->panoAlpha, this->listener_);
  if (!strips_->InitializeQuietly()) return false;
  // Taken from the host plan so that the device buffers hold exactly the strips the host loop will
  // cut.
  blockLines_ = strips_->BlockLines();
  upLines_ = strips_->UpLines();
  CheckRenderCancelled(this->listener_);
  if (!AllocDeviceMemory()) return false;
  CheckRenderCancelled(this->listener_);
  NotifyProgress(this->listener_, 24);
  CheckRenderCancelled(this->listener_);
  // The last value reported here is 24, so the loop carries on from 25 and progress does not step
  // back.
  strips_->StartLoopAt(25);
  return true;
}

template <class T>
bool GPUBWPanoCreationExecutor<T>::execute() {
  // Both are created by initialize, so a call made before it returns false instead of
  // dereferencing null.
  if (!strips_ || !steps_) return false;
  timing_.totalSeconds = 0.0f;
  return gpu_detail::ExecuteOnDevice(*strips_);
}

template <class T>
bool GPUBWPanoCreationExecutor<T>::AllocDeviceMemory() {
  using Rgb = vigra::RGBValue<T>;
  using Accum = VQ::Render::AccumRgbOf<T>;
  using Weight = VQ::Render::WeightOf<T>;
  const PanoDirector<T>& d = *this->director;
  OCLGPUEnv& env = *this->core_.env;
  // At least 1, because OpenCL refuses a buffer of zero bytes.
  const std::size_t w = static_cast<std::size_t>(std::max(d.cropWidth, 1));
  // Pixel counts of one strip at full crop width, computed in size_t so that large products do not
  // overflow int. With a crop 4000 wide, 512 block lines and 8-bit samples, the block image takes
  // 4000 * 512 * 3 = 6,144,000 bytes and the block mask 2,048,000.
  const std::size_t block = w * std::size_t(blockLines_), up = w * std::size_t(upLines_);
  // A collapse step's coarse rows are at most level 1 wide.
  auto coarsest = [](int levels, const int* widths, std::size_t whole) {
    // Without a level 1 the full width is used, and a level width of 0 is raised to 1 so the
    // buffer is never empty.
    return levels >= 1 && widths ? std::max<std::size_t>(1, std::size_t(widths[1])) : whole;
  };
  const std::size_t w1 = coarsest(d.pyramidLevels, d.levelWidths.get(), w);
  int srcWidth = 0, srcHeight = 0;
  LargestPhotoSize(d, srcWidth, srcHeight);
  // One pair of source buffers serves the photos in turn, so it is sized from what
  // LargestPhotoSize reports and not per photo.
  const std::size_t src = std::size_t(std::max(srcWidth, 1)) * std::size_t(std::max(srcHeight, 1));
  // lowpass_ has half the block's rows plus 5, at level 1 width: 512 block lines give 261 rows. A
  // failure returns before anything is bound to the buffers.
  if (!CreateDeviceBuffers(
          env, {{&blockImage_, block * sizeof(Rgb), CL_MEM_READ_WRITE},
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
                {&lowpass_, w1 * std::size_t(blockLines_ / 2 + 5) * sizeof(Accum),
                 CL_MEM_READ_WRITE}}))
    return false;
  // The projector receives raw pointers to kernels and buffers that this class owns. If either are
  // created again, it must be bound again.
  if (!projector_.Bind({&env, fill_.get(), proj_.get(), srcImage_.get(), srcMask_.get(),
                        roi_.get(), crop_.get(), projection_.get(), blockImage_.get(),
                        blockMask_.get(), static_cast<int>(w), blockLines_, srcWidth, srcHeight,
                        &timing_, this->listener_},
                       d.GetCropInfo()))
    return false;
  // The context only borrows its kernels and buffers. Both pitches are counted in pixels, not
  // bytes, and must equal the widths used to size the buffers above.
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
  c.lowpassPitch = static_cast<int>(w1);
  c.blockLines = blockLines_;
  c.upLines = upLines_;
  c.timing = &timing_;
  steps_ = std::make_unique<GpuStripSteps<T>>(c);
  // Without pole views the work ends here and patchSteps_ is left unset.
  if (!strips_->HasVirtualViewBuffers()) return true;

  // The pole views: their own strip plan over the view side and seven buffers of that pitch.
  const int side = std::max(d.virtualViewWidth, 1);
  PlanPatchStrips(d.gpuBlockMB, side, patchBlockLines_, patchUpLines_);
  const std::size_t p = static_cast<std::size_t>(side);
  const std::size_t pBlock = p * std::size_t(patchBlockLines_), pUp = p * std::size_t(patchUpLines_);
  const std::size_t p1 = coarsest(d.virtualPyramidLevels, d.virtualLevelWidths.get(), p);
  if (!CreateDeviceBuffers(
          env, {{&patchBlockImage_, pBlock * sizeof(Rgb), CL_MEM_READ_WRITE},
                {&patchBlockMask_, pBlock * sizeof(T), CL_MEM_READ_WRITE},
                {&patchUpMask_, pUp * sizeof(T), CL_MEM_READ_WRITE},
                {&patchUpImage_, pUp * sizeof(Rgb), CL_MEM_READ_WRITE},
                {&patchWeight_, pUp * sizeof(Weight), CL_MEM_READ_WRITE},
                {&patchPyramid_, pUp * sizeof(Accum), CL_MEM_READ_WRITE},
                {&patchLowpass_, p1 * std::size_t(patchBlockLines_ / 2 + 5) * sizeof(Accum),
                 CL_MEM_READ_WRITE}}))
    return false;
  // c still carries the environment, kernels and timing of the main strips, so both step objects
  // share them. Every buffer, pitch and line count is overwritten; one left out would make the
  // pole views work in a main buffer or with the wrong row length.
  c.blockImage = patchBlockImage_.get();
  c.blockMask = patchBlockMask_.get();
  c.upImage = patchUpImage_.get();
  c.upMask = patchUpMask_.get();
  c.pyramid = patchPyramid_.get();
  c.weight = patchWeight_.get();
  c.lowpass = patchLowpass_.get();
  c.pitch = side;
  c.lowpassPitch = static_cast<int>(p1);
  c.blockLines = patchBlockLines_;
  c.upLines = patchUpLines_;
  patchSteps_ = std::make_unique<GpuStripSteps<T>>(c);
  const int half = side / 2, rows = std::max(d.virtualViewHeight, 1);
  // Half sizes round down but stay at least 1: a side of 1001 gives 500, and a side of 1 gives 0,
  // raised to 1.
  const int hw = std::max(half, 1), hh = std::max(rows / 2, 1);
  const Rgb black(T(0), T(0), T(0));
  patch_.image.Resize(side, rows, black);
  patch_.halfImage.Resize(hw, hh, black);
  patch_.mask.Resize(side, rows, T(0));
  patch_.halfMask.Resize(hw, hh, T(0));
  patch_.blend.Resize(side, rows, T(0));
  patch_.halfBlend.Resize(hw, hh, T(0));
  return true;
}

template <class T>
bool GPUBWPanoCreationExecutor<T>::ProjectStripOnDevice(
    int i, vigra::CachedFileImage<vigra::RGBValue<T>>& image, vigra::CachedFileImage<T>& mask,
    const IntRect& strip, const IntRect& box, bool useMask, float gain) {
  int rows = 0;
  // rows carries the outcome of Project on to Paste. The && fixes the order and keeps Paste from
  // copying a strip whose projection failed.
  return projector_.Project(*this->director, i, strip, box, useMask, gain, rows) &&
         projector_.Paste(*this->director, strip, rows, image, mask);
}

template <class T>
void GPUBWPanoCreationExecutor<T>::PlanStrips(std::int64_t blockMB, int width, int height,
                                              int& blockLines, int& upLines) {
  // The plan takes the sample size into account through sizeof(T), which is 1 for 8-bit and 2 for
  // 16-bit data.
  CachedCPUBWPanoCreationExecutor<T>::StripRows(blockMB, width, height, sizeof(T), blockLines,
                                                upLines);
  VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightGreen);
  std::printf("[GPU BLOCK-WISE INFO]:block_lines = %d,up_lines = %d\n", blockLines, upLines);
  VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightWhite);
}

template <class T>
void GPUBWPanoCreationExecutor<T>::PlanPatchStrips(std::int64_t blockMB, int side,
                                                   int& blockLines, int& upLines) {
  // The view is planned as a square of the given side, with a sample size of 1 for every T.
  CachedCPUBWPanoCreationExecutor<T>::StripRows(blockMB, side, side, 1, blockLines, upLines);
}

template <class T>
void GPUBWPanoCreationExecutor<T>::ReleaseKernels() {
  // The kernels are built on the environment, so without one there is nothing to drop. Because of
  // this early return, kernels must be released before ReleaseDeviceMemory destroys the
  // environment.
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
  // The step objects were built from raw pointers to the buffers below, so they go before those
  // buffers do.
  steps_.reset();
  patchSteps_.reset();
  for (VQ::Ocl::ClMem* m : {&blockImage_, &blockMask_, &upMask_, &upImage_, &srcImage_, &srcMask_,
                            &roi_, &crop_, &projection_, &weight_, &pyramid_, &lowpass_,
                            &patchBlockImage_, &patchBlockMask_, &patchUpMask_, &patchUpImage_,
                            &patchWeight_, &patchPyramid_, &patchLowpass_})
    m->reset();
  projector_.Reset();
  std::printf("Release OCL Mems of GPUBW stage 1 in success!\n");
  // Destroyed after the buffers made from it. The constructor bound program texts and added no
  // source files, so there is no FreeSources call as in the feather executors.
  this->core_.DestroyEnv();
  std::printf("Release OCL Mems of GPUBW in success!\n");
}

template <class T>
bool GPUBWPanoCreationExecutor<T>::InitKernels() {
  using gpu_detail::StripProgram;
  // The same cast as in the constructor, so each enumerator finds the record that was bound for
  // it.
  auto rec = [](StripProgram p) { return static_cast<int>(p); };
  // The only fill is a scalar one, and depth() itself serves as its type number. No message is
  // printed on failure; initialize just returns false.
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
  // Three files cover records 1 to 3: the pyramid file gives the accumulation and normalising
  // kernels, the fill file both fills, and the format conversion file the split and join kernels.
  // Record 0 is bound as text below.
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
  // As in the other executors, the members are still alive here, so the release cannot wait for
  // the base destructor.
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
  projector_.Reset();
  for (VQ::Ocl::ClMem* m : {&srcImage_, &srcMask_, &blockImage_, &blockMask_, &blockFeather_,
                            &blockRgba_, &blockAccum_, &roi_, &crop_, &projection_})
    m->reset();
  // Host memory, shrunk to nothing along with the device buffers; the environment and the sources
  // follow once those are released.
  packedStage_.resize(0, 0);
  this->core_.DestroyEnv();
  this->core_.FreeSources();
}

template <class T>
bool GPUBWFBPanoCreationExecutor<T>::InitKernels() {
  const bool wide = this->depth() != 8;
  // Type numbers follow the whole-image feather executor: 10 for accumulators and 8 for masks with
  // 8-bit data, 18 and 16 otherwise. Both fills come from record 2, and the last callback again
  // names the first kernel of the list.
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
