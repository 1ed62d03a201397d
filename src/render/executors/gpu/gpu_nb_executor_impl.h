/*
 * Renders a whole panorama on the device by multi-band blending, adding the photos one after
 * another into weighted pyramid sums. initialize must succeed first: it sets up the environment,
 * the kernels and then the buffers, which execute fills. For each photo execute projects it, works
 * out its blend mask and adds it to the pyramid. Pixels left unassigned are then handed out, the
 * sums are normalised and collapsed into projImg_, the pole views are blended in, and the result
 * is read back. The projected image, its mask and the half-size pair are scratch shared by these
 * steps, so their order matters. A single photo skips the blending and goes from projection
 * straight to the outputs.
 */
#pragma once
// Bodies of the whole-image multi-band GPU executor's render (gpu_executors.h); included by
// gpu_executors_rgb8.cpp and _rgb16.cpp after gpu_executors_impl.h.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "render/executors/cpu/executor_steps.h"
#include "render/executors/cpu/mask_steps.h"
#include "render/executors/gpu/gpu_executors.h"
#include "render/executors/gpu/gpu_level_steps.h"
#include "render/executors/gpu/gpu_whole_transfers.h"
#include "render/pixels/region_copy.h"
#include "render/records/render_records.h"

namespace VigraPanoRender {

namespace gpu_nb_detail {

// The product is taken in size_t, so large canvases do not overflow int: 50000 by 50000 gives
// 2500000000. A side of zero or less gives 0 instead of a huge wrapped value.
inline std::size_t Pixels(int w, int h) {
  return w > 0 && h > 0 ? std::size_t(w) * std::size_t(h) : 0;
}

// A device step of the whole-image render that failed; execute turns it into false.
struct StepFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Lets ProjectAndBlendImage stop in the middle of a photo and name the step; execute prints that
// name. It throws, so it belongs only under a caller that catches StepFailed.
inline void Require(bool ok, const char* step) {
  if (!ok) throw StepFailed(step);
}

}  // namespace gpu_nb_detail

// Counts the single buffers that are allocated now; the pyramid levels are not included. An
// uncropped single photo holds 4 (photo, parameters, projected image and mask). Several photos
// without crop or pole views hold 8 after initialize, and 9 once the first blend mask has created
// workMask_.
template <class T>
int GPUNBPanoCreationExecutor<T>::DeviceBufferCount() const {
  int count = 0;
  for (const VQ::Ocl::ClMem* m :
       {&upsampleMask_, &orgImg_, &params_, &projImg_, &projMask_, &dsProjImg_, &blendMask_,
        &dsBlendMask_, &panoROI_, &vznImg_, &vznMask_, &dsVznImg_, &vznBlendMask_,
        &dsVznBlendMask_, &vzUnion_, &vnUnion_, &workMask_})
    count += m->get() != nullptr;
  return count;
}

// Prepares outputs, environment, kernels and buffers in that order. The kernels must exist before
// the buffers, because AllocAllOCLMems already runs fill kernels on the masks and levels. On
// success progress_ stands at 25, the value from which execute counts on.
template <class T>
bool GPUNBPanoCreationExecutor<T>::initialize() {
  PanoDirector<T>* d = this->director;
  if (!d) return false;
  Listener* listener = this->listener_;
  progress_ = 20;
  CheckRenderCancelled(listener);
  const int w = d->cropWidth, h = d->cropHeight;
  // A single photo writes only its box, so its outputs start clear whatever their size.
  const bool fresh = d->imageCount < 2;
  if (fresh || this->panoImage->width() != w || this->panoImage->height() != h)
    this->panoImage->Resize(w, h, vigra::RGBValue<T>(T(0), T(0), T(0)));
  // The alpha follows the same rule as the image: both are kept when several photos are rendered
  // at an unchanged size, and resized with a zero fill otherwise.
  if (fresh || this->panoAlpha->width() != w || this->panoAlpha->height() != h)
    this->panoAlpha->Resize(w, h, T(0));
  if (!this->InitOpenCLEnv()) return false;
  CheckRenderCancelled(listener);
  progress_ = 21;
  NotifyProgress(listener, 21);
  CheckRenderCancelled(listener);
  if (!InitKernels()) return false;
  CheckRenderCancelled(listener);
  progress_ = 23;
  NotifyProgress(listener, 23);
  CheckRenderCancelled(listener);
  if (!AllocAllOCLMems()) {
    std::printf("FAIL TO ALLOC ALL OCL MEM\n");
    return false;
  }
  CheckRenderCancelled(listener);
  progress_ = 25;
  return true;
}

// Puts a new buffer in the slot. With a name, CheckAlloc judges it, using the first pixel of
// staging_, so staging_ must be filled before the first named call; the bytes are then added to
// deviceBytes_. Without a name only the creation result is tested, and the caller adds the bytes
// itself.
template <class T>
bool GPUNBPanoCreationExecutor<T>::Create(VQ::Ocl::ClMem& slot, std::size_t bytes,
                                          const char* name, cl_mem_flags flags) {
  OCLGPUEnv& env = *this->core_.env;
  bool created = false;
  // OpenCL refuses a buffer of size 0, so an empty image still gets one byte.
  slot.reset(env.CreateBuffer(flags, std::max<std::size_t>(bytes, 1), created));
  if (!name) return created && slot.get();
  if (!CheckAlloc(env, slot.get(), created, name, staging_.data(), 4 * sizeof(T))) return false;
  deviceBytes_ += bytes;
  return true;
}

// Rebuilds a pyramid of sums, one tightly packed buffer per level, and fills each before any photo
// adds to it. A negative count is treated as 0. On failure the levels made so far stay in the
// vector and the caller gives up the render.
template <class T>
bool GPUNBPanoCreationExecutor<T>::CreateLevels(std::vector<Level>& levels, int count,
                                                const int* w, const int* h) {
  using gpu_nb_detail::Pixels;
  OCLGPUEnv& env = *this->core_.env;
  levels.clear();
  // For 8-bit samples this comes to 8 bytes per pixel, for 16-bit samples to 16. A level of 1000
  // by 500 pixels therefore takes 4000000 or 8000000 bytes.
  levels.resize(static_cast<std::size_t>(std::max(count, 0)));
  // Four signed lanes per pixel, twice the sample's width: colour sums and the weight sum.
  const std::size_t bytes = 4 * 2 * sizeof(T);
  for (int k = 0; k < count; ++k) {
    bool created = false;
    const std::size_t n = Pixels(w[k], h[k]);
    levels[k].reset(env.CreateBuffer(CL_MEM_READ_WRITE, std::max<std::size_t>(n * bytes, 1),
                                     created));
    if (!created || !levels[k].get()) return false;
    deviceBytes_ += n * bytes;
    if (OnFirstQueue(env, *fillLevel_).Run(levels[k].get(), static_cast<int>(n)) != 0.0f)
      return false;
  }
  return true;
}

// Allocates in the order the render needs things and stops early where it can: a single photo
// needs only the source, the parameters and the projected pair, and the pole buffers come last.
// Host failures such as bad_alloc are caught here and reported as false, like device failures.
template <class T>
bool GPUNBPanoCreationExecutor<T>::AllocAllOCLMems() {
  using gpu_nb_detail::Pixels;
  const PanoDirector<T>& d = *this->director;
  OCLGPUEnv& env = *this->core_.env;
  try {
    const std::size_t pixelBytes = 4 * sizeof(T), maskBytes = sizeof(T);
    const int megabytes = d.gpuHostMemMB > 0 ? d.gpuHostMemMB : 20;
    // Counted in four-sample pixels, not bytes. The default of 20 MiB holds 5242880 pixels of
    // 8-bit samples or 2621440 of 16-bit ones.
    capacity_ = (std::size_t(megabytes) << 20) / pixelBytes;
    staging_.assign(capacity_ * pixelBytes, 0);
    deviceBytes_ = 0;
    LargestPhotoSize(d, srcWidth_, srcHeight_);
    const int w = d.cropWidth, h = d.cropHeight;
    const std::size_t p = Pixels(w, h);
    // The canvas-sized mask exists only for a crop, where ComputeBlendMask stretches the mask over
    // the full canvas before cutting the window out.
    if (d.isCropped &&
        !Create(upsampleMask_, Pixels(d.outWidth, d.outHeight) * maskBytes, "m_upsample_mask_mem"))
      return false;
    if (!Create(orgImg_, Pixels(srcWidth_, srcHeight_) * pixelBytes, "m_org_img_mem"))
      return false;
    // Holds the transform that TurnView writes for the pole views. The kernels only read it, hence
    // the read-only flag; the photo projection gets its own transform as a direct argument.
    if (!Create(params_, sizeof(GpuProjParams), nullptr, CL_MEM_READ_ONLY)) {
      std::printf("error here\n");
      return false;
    }
    deviceBytes_ += sizeof(GpuProjParams);
    if (!Create(projImg_, p * pixelBytes, "m_proj_img_mem") ||
        !Create(projMask_, p * maskBytes, "m_proj_mask_mem"))
      return false;
    // Nothing below is allocated for a single photo, so execute must return before it touches the
    // blend masks, the levels or the pole views.
    if (d.imageCount == 1) return true;
    // Halves are rounded up, so a width of 1001 gives 501. UpdatePyramid is called with the same
    // (w + 1) / 2 as row pitch, and the two must stay equal or rows would land in the wrong place.
    const std::size_t half = Pixels((w + 1) / 2, (h + 1) / 2);
    if (!Create(dsProjImg_, half * pixelBytes, "m_ds_proj_img_mem") ||
        !Create(blendMask_, p * maskBytes, "m_blend_mask_mem") ||
        !Create(dsBlendMask_, half * maskBytes, "m_ds_blend_mask_mem") ||
        !Create(panoROI_, p * maskBytes, "m_panoROI_mem"))
      return false;
    // Filled once for the whole render and not per photo: the coverage mask carries its state from
    // each photo to the next, and BlendUnassignedPixels reads what remains in it.
    if (OnFirstQueue(env, *fillMask_).RunExact(panoROI_.get(), static_cast<int>(p)) != 0.0f)
      return false;
    if (!CreateLevels(levels_, d.pyramidLevels, d.levelWidths.get(), d.levelHeights.get()))
      return false;

    // Pole views are made only for an uncropped panorama of type 0 that needs at least one of
    // them. The other methods test views_ before they touch the pole buffers, which exist only
    // when it is true.
    views_ = !d.isCropped && d.panoType == 0 && (d.needVirtualZenith || d.needVirtualNadir);
    if (!views_) return true;
    const int v = d.virtualViewWidth;
    const std::size_t e = Pixels(v, v);
    // Reads level 1 of the virtual pyramid, so the virtual level arrays need at least two entries
    // when views_ is true.
    const std::size_t halfView = Pixels(d.virtualLevelWidths[1], d.virtualLevelHeights[1]);
    if (!Create(vznImg_, e * pixelBytes, "m_proj_vznImg_mem") ||
        !Create(vznMask_, e * maskBytes, "m_proj_vznMask_mem") ||
        !Create(dsVznImg_, halfView * pixelBytes, "m_ds_proj_vznImg_mem") ||
        !Create(vznBlendMask_, e * maskBytes, "m_vznBlendMask_mem") ||
        !Create(dsVznBlendMask_, halfView * maskBytes, "m_ds_vznBlendMask_mem") ||
        !Create(vzUnion_, e * maskBytes, "m_vz_union_blend_mask_mem") ||
        !Create(vnUnion_, e * maskBytes, "m_vn_union_blend_mask_mem"))
      return false;
    // The union masks collect over all photos, one per pole, so they are filled here only. The
    // other pole masks are scratch and are refilled for each photo in ProjectToVirtualZenithNadir.
    if (OnFirstQueue(env, *fillMask_).RunExact(vzUnion_.get(), static_cast<int>(e)) != 0.0f ||
        OnFirstQueue(env, *fillMask_).RunExact(vnUnion_.get(), static_cast<int>(e)) != 0.0f)
      return false;
    const int lv = d.virtualPyramidLevels;
    const int* vw = d.virtualLevelWidths.get();
    const int* vh = d.virtualLevelHeights.get();
    return CreateLevels(zenithLevels_, lv, vw, vh) && CreateLevels(nadirLevels_, lv, vw, vh);
  } catch (const std::exception& e) {
    std::printf("%s\n", e.what());
    return false;
  }
}

// Runs the photos and then the closing steps. False means the device render failed; only
// StepFailed is caught, so other exceptions leave the method.
template <class T>
bool GPUNBPanoCreationExecutor<T>::execute() {
  PanoDirector<T>* d = this->director;
  // An empty projImg_ means initialize has not succeeded or the memory has been released.
  if (!d || !projImg_) return false;
  Listener* listener = this->listener_;
  const unsigned int n = d->imageCount;
  // The photos share 60 percent, rounded up: 7 photos give ceil(8.57) = 9 each. A single photo
  // gets 75, which takes 25 to 100.
  progressStep_ = n == 1 ? 75 : std::max(1, static_cast<int>(std::ceil(60.0f / float(n))));
  try {
    if (!RunPhotoSteps(listener, n, progress_, progressStep_,
                       [this](int i) { return ProjectAndBlendImage(i); }))
      return false;
    if (n == 1) return true;
    CheckRenderCancelled(listener);
    // Must run before the normalisation, because it adds further photos to the same sums. It also
    // uses projImg_ as scratch, so it cannot follow the reconstruction that writes the panorama
    // there.
    if (!BlendUnassignedPixels()) return false;
    CheckRenderCancelled(listener);
    const int levels = d->pyramidLevels;
    const int* lw = d->levelWidths.get();
    const int* lh = d->levelHeights.get();
    // Turns the weighted sums of each level into values. The reconstruction combines neighbouring
    // levels, so all of them have to be normalised first.
    if (!NormalizePyramid(levels_, levels, lw, lh)) return false;
    CheckRenderCancelled(listener);
    NotifyProgress(listener, std::max(90, static_cast<int>(progress_)));
    if (!ReconstructPyramid(levels_, projImg_.get(), d->cropWidth, panoROI_.get(), levels, lw,
                            lh, d->wrapsAround))
      return false;
    CheckRenderCancelled(listener);
    // The poles are blended into projImg_, so the panorama itself has to be reconstructed by now.
    // The zenith is finished completely before the nadir, as both use vznImg_ and params_.
    if (views_) {
      if (d->needVirtualZenith && !FinishVirtualView(true)) return false;
      if (d->needVirtualNadir && !FinishVirtualView(false)) return false;
    }
    NotifyProgress(listener, std::max(95, static_cast<int>(progress_)));
    CheckRenderCancelled(listener);
    if (!ReadBackPanorama()) return false;
    CheckRenderCancelled(listener);
    NotifyProgress(listener, 100);
    return true;
  } catch (const gpu_nb_detail::StepFailed& e) {
    std::printf("[GPU NON-BLOCK-WISE] %s failed\n", e.what());
    return false;
  }
}

// Takes one photo from the host into the pyramid sums. Failures inside are thrown through Require;
// a photo outside the window counts as success and leaves the sums alone.
template <class T>
bool GPUNBPanoCreationExecutor<T>::ProjectAndBlendImage(int i) {
  using gpu_nb_detail::Require;
  PanoDirector<T>& d = *this->director;
  Listener* listener = this->listener_;
  OCLGPUEnv& env = *this->core_.env;
  const cl_command_queue q = env.GetCommandQueue(0);
  CheckRenderCancelled(listener);
  std::printf("[GPU NON-BLOCK-WISE] proj and blend img%d\n", i);
  // A photo whose box only touches the window has nothing to add.
  IntRect box;
  const bool meets = PhotoBoxInWindow(d, i, box) && box.x0 <= box.x1 && box.y0 <= box.y1;
  CheckRenderCancelled(listener);
  if (!meets) return true;
  const float gain = PhotoExposureGain(d, i, true);
  Require(UploadAndProjectImage(i, box, gain), "projection");
  CheckRenderCancelled(listener);
  const unsigned int n = d.imageCount;
  NotifyProgress(listener, static_cast<int>(n < 2 ? progress_ + progressStep_
                                                  : progress_ + progressStep_ / 3));
  // A single photo goes straight to the outputs, its box alone: the layer of a photo keeps
  // only the tiles the photo covers.
  if (n == 1) return ReadBackPanorama(&box);
  CheckRenderCancelled(listener);
  Require(VQ::Ocl::Cl().Finish(q) == CL_SUCCESS, "projection");
  Require(ComputeBlendMask(i), "blend mask");
  CheckRenderCancelled(listener);
  const int w = d.cropWidth, h = d.cropHeight;
  // Works on the photo's projected mask, the shared coverage and the blend mask together. It has
  // to follow the projection and ComputeBlendMask, which supply its inputs, and precede the
  // pyramid, which weights the photo by blendMask_.
  Require(OnFirstQueue(env, *updateMasks_).Run(projMask_.get(), panoROI_.get(), blendMask_.get(),
                                               w, h) == 0.0f,
          "mask update");
  CheckRenderCancelled(listener);
  // Has to come before the panorama's own UpdatePyramid: the pole views are sampled from projImg_
  // and blendMask_, and that call overwrites both from level 2 on.
  if (views_) Require(AccumulateViews(), "pole views");
  NotifyProgress(listener, static_cast<int>(progress_ + (2 * progressStep_) / 3));
  CheckRenderCancelled(listener);
  Require(UpdatePyramid(projImg_.get(), dsProjImg_.get(), blendMask_.get(), dsBlendMask_.get(),
                        levels_, w, (w + 1) / 2, d.pyramidLevels, d.levelWidths.get(),
                        d.levelHeights.get(), d.wrapsAround),
          "pyramid update");
  return VQ::Ocl::Cl().Finish(q) == CL_SUCCESS;
}

// Leaves the photo, warped and with its gain applied, in projImg_ and its coverage in projMask_,
// both the size of the window. Whatever the previous photo left in them is wiped first. The
// rectangle has inclusive corners.
template <class T>
bool GPUNBPanoCreationExecutor<T>::UploadAndProjectImage(int i, const IntRect& rect, float gain) {
  PanoDirector<T>& d = *this->director;
  OCLGPUEnv& env = *this->core_.env;
  const cl_command_queue q = env.GetCommandQueue(0);
  const int w = d.cropWidth, h = d.cropHeight;
  const int p = static_cast<int>(gpu_nb_detail::Pixels(w, h));
  if (VQ::Ocl::Cl().Finish(q) != CL_SUCCESS) return false;
  if (OnFirstQueue(env, *fillImage_).Run(projImg_.get(), p) != 0.0f) return false;
  // The image fill writes four samples per element, so a mask whose size divides by 4 is filled as
  // a quarter as many pixels: 1000 samples take 250. Other sizes go through the exact mask fill,
  // as the division would miss up to three samples at the end.
  const float cleared = p % 4 != 0 ? OnFirstQueue(env, *fillMask_).RunExact(projMask_.get(), p)
                                   : OnFirstQueue(env, *fillImage_).Run(projMask_.get(), p / 4);
  if (cleared != 0.0f) return false;

  // The photo in chunks of whole rows, its exclusion mask (0: usable) in the fourth sample.
  const RenderImage<T>& photo = (*d.images)[i];
  const int pw = photo.image.width(), ph = photo.image.height();
  // orgImg_ was sized from srcWidth_ and srcHeight_ during allocation, so a photo larger than that
  // on either side must not be uploaded.
  if (pw < 1 || ph < 1 || pw > srcWidth_ || ph > srcHeight_) return false;
  const bool masked = gpu_whole::UsesExclusionMask(d, i);
  // The upload moves whole rows, so the staging block has to hold at least one. A photo wider than
  // the block makes it grow to exactly one row.
  if (capacity_ < std::size_t(pw)) {
    capacity_ = std::size_t(pw);
    staging_.resize(capacity_ * 4 * sizeof(T));
  }
  if (!gpu_whole::UploadPhotoRgba(env, q, orgImg_.get(), photo, masked,
                                  reinterpret_cast<T*>(staging_.data()), capacity_,
                                  this->listener_))
    return false;
  if (VQ::Ocl::Cl().Finish(q) != CL_SUCCESS) return false;
  GpuProjParams record{};
  ConvertTransformToGpuParams(d.panoTransforms[i], record);
  // The box is passed as a corner and a size, hence the + 1 on inclusive corners: x0 = 100 and x1
  // = 299 give a width of 200. The one gain is used for all three colours.
  if (OnFirstQueue(env, *proj_).Run(projImg_.get(), orgImg_.get(), record,
                                    d.rotatedImageParams[i], d.cropLeft, d.cropTop, w, h,
                                    rect.x0, rect.y0, d.outWidth, d.outHeight,
                                    rect.x1 - rect.x0 + 1, rect.y1 - rect.y0 + 1, masked ? 1 : 0,
                                    gain, gain, gain, 0, projMask_.get()) != 0.0f)
    return false;
  return VQ::Ocl::Cl().Finish(q) == CL_SUCCESS;
}

// Gets the photo's seam mask at reduced size from the director, uploads it and lets the device
// stretch it into blendMask_. This is the raw mask; ProjectAndBlendImage then runs the mask update
// on it.
template <class T>
bool GPUNBPanoCreationExecutor<T>::ComputeBlendMask(int i) {
  PanoDirector<T>& d = *this->director;
  OCLGPUEnv& env = *this->core_.env;
  const cl_command_queue q = env.GetCommandQueue(0);
  int wm = 0, hm = 0;
  d.GetZoomedMaskSize(wm, hm);
  wm = std::max(wm, 1);
  hm = std::max(hm, 1);
  if (workHost_.width() != wm || workHost_.height() != hm) workHost_.resize(wm, hm);
  // The host mask is reused from photo to photo, so it is cleared before the next seam mask is
  // drawn into it.
  workHost_.init(T(0));
  d.GetZoomedSeamMask(i, workHost_);
  const std::size_t bytes = gpu_nb_detail::Pixels(wm, hm) * sizeof(T);
  // Made for the first photo and then kept, so the reduced mask size must stay the same for the
  // whole render.
  if (!workMask_) {
    if (!Create(workMask_, bytes, nullptr)) return false;
    deviceBytes_ += bytes;
  }
  if (VQ::Ocl::Cl().Finish(q) != CL_SUCCESS ||
      !env.WriteBuffer(q, workMask_.get(), CL_TRUE, 0, bytes, workHost_.data(), 0, nullptr,
                       nullptr))
    return false;
  const int w = d.cropWidth, h = d.cropHeight;
  if (!d.isCropped)
    return OnFirstQueue(env, *resizeMask_).Run(workMask_.get(), blendMask_.get(), wm, hm, w, h) ==
           0.0f;
  // The mask stretched over the whole canvas, then the window cut out of it.
  return OnFirstQueue(env, *resizeMask_).Run(workMask_.get(), upsampleMask_.get(), wm, hm,
                                             d.outWidth, d.outHeight) == 0.0f &&
         OnFirstQueue(env, *cropMask_).Run(upsampleMask_.get(), blendMask_.get(), d.outWidth,
                                           d.outHeight, d.cropLeft, d.cropTop, w, h) == 0.0f;
}

// Adds the current photo to the pyramid of each pole that is needed. Both poles share one set of
// scratch buffers, so a view must have gone through UpdatePyramid before the next is projected. It
// expects the photo in projImg_ and its final mask in blendMask_.
template <class T>
bool GPUNBPanoCreationExecutor<T>::AccumulateViews() {
  PanoDirector<T>& d = *this->director;
  OCLGPUEnv& env = *this->core_.env;
  const cl_command_queue q = env.GetCommandQueue(0);
  for (const bool zenith : {true, false}) {
    if (!(zenith ? d.needVirtualZenith : d.needVirtualNadir)) continue;
    // The queue is drained first, because TurnView replaces the transform in params_ that earlier
    // commands may still be reading.
    if (VQ::Ocl::Cl().Finish(q) != CL_SUCCESS || !TurnView(zenith, true)) return false;
    CheckRenderCancelled(this->listener_);
    if (!ProjectToVirtualZenithNadir(zenith)) return false;
    CheckRenderCancelled(this->listener_);
    const int v = d.virtualViewWidth;
    if (!UpdatePyramid(vznImg_.get(), dsVznImg_.get(), vznBlendMask_.get(), dsVznBlendMask_.get(),
                       zenith ? zenithLevels_ : nadirLevels_, v, d.virtualLevelWidths[1],
                       d.virtualPyramidLevels, d.virtualLevelWidths.get(),
                       d.virtualLevelHeights.get(), false))
      return false;
    CheckRenderCancelled(this->listener_);
  }
  return true;
}

// Points the director at one pole and loads one of the two transforms into params_. Projecting a
// photo into the view takes virtualToPano; blending the finished view back takes panoToVirtual.
// Besides the buffer it changes the director's view state, so each use of a pole needs its own
// call.
template <class T>
bool GPUNBPanoCreationExecutor<T>::TurnView(bool zenith, bool viewToPano) {
  PanoDirector<T>& d = *this->director;
  OCLGPUEnv& env = *this->core_.env;
  d.SetupVirtualZenithNadirView(zenith ? 1 : 0);
  GpuProjParams record{};
  ConvertTransformToGpuParams(viewToPano ? d.virtualToPano : d.panoToVirtual, record);
  // The write blocks, which it must, since record is a local variable that is gone after the
  // return.
  return env.WriteBuffer(env.GetCommandQueue(0), params_.get(), CL_TRUE, 0, sizeof record,
                         &record, 0, nullptr, nullptr);
}

// Samples the projected photo and its blend mask into the square pole view. TurnView must have
// loaded the view-to-panorama transform before.
template <class T>
bool GPUNBPanoCreationExecutor<T>::ProjectToVirtualZenithNadir(bool zenith) {
  const PanoDirector<T>& d = *this->director;
  OCLGPUEnv& env = *this->core_.env;
  const int v = d.virtualViewWidth;
  const int e = static_cast<int>(gpu_nb_detail::Pixels(v, v));
  if (OnFirstQueue(env, *fillImage_).Run(vznImg_.get(), e) != 0.0f) return false;
  // These two masks belong to one photo and are refilled each time. The union mask is left alone,
  // as it gathers all photos.
  for (cl_mem m : {vznMask_.get(), vznBlendMask_.get()}) {
    const float r = e % 4 != 0 ? OnFirstQueue(env, *fillMask_).RunExact(m, e)
                               : OnFirstQueue(env, *fillImage_).Run(m, e / 4);
    if (r != 0.0f) return false;
  }
  if (OnFirstQueue(env, *virtualView_)
          .Run(projImg_.get(), blendMask_.get(), vznImg_.get(), vznMask_.get(),
               vznBlendMask_.get(), zenith ? vzUnion_.get() : vnUnion_.get(), params_.get(), v, v,
               d.cropWidth, d.cropHeight) != 0.0f)
    return false;
  return VQ::Ocl::Cl().Finish(env.GetCommandQueue(0)) == CL_SUCCESS;
}

// Two buffer pairs serve every level: the full-size pair (row pitch `width`) holds the even
// levels, the half-size pair (pitch `halfWidth`) the odd ones; level 0 is in the full-size
// pair on entry and both pairs are overwritten.
template <class T>
bool GPUNBPanoCreationExecutor<T>::UpdatePyramid(cl_mem image, cl_mem halfImage, cl_mem mask,
                                                 cl_mem halfMask, std::vector<Level>& levels,
                                                 int width, int halfWidth, int count,
                                                 const int* w, const int* h, bool wrap) {
  OCLGPUEnv& env = *this->core_.env;
  cl_mem images[2] = {image, halfImage}, masks[2] = {mask, halfMask};
  const cl_uint pitches[2] = {cl_uint(width), cl_uint(halfWidth)};
  // Each round shrinks level i - 1 into the other pair and adds the difference between the two to
  // the sums of level i - 1. Nothing is added for a count below 2, since the loop does not run.
  for (int i = 1; i < count; ++i) {
    // Round 1 reads the full-size pair and writes the half-size one; round 2 goes back and
    // overwrites level 0, whose detail has been added by then. With a width of 1000, level 2 is
    // 250 wide but sits in the full-size pair with a pitch of 1000.
    const int s = (i % 2 == 1) ? 0 : 1, t = 1 - s;
    const cl_uint fw = cl_uint(w[i - 1]), fh = cl_uint(h[i - 1]);
    const cl_uint cw = cl_uint(w[i]), ch = cl_uint(h[i]);
    if (!DownSampleMaskLevel(env, *downMask_, masks[s], masks[t], pitches[s], pitches[t], fw, fh,
                             cw, ch, wrap) ||
        !DownSampleImageLevel(env, *downImage_, images[s], images[t], pitches[s], pitches[t], fw,
                              fh, cw, ch, wrap) ||
        !AddLaplacianLevel(env, *addLaplacian_, images[t], images[s], masks[s],
                           levels[i - 1].get(), cw, ch, fw, fh, pitches[t], pitches[s], fw,
                           wrap))
      return false;
    // The coarsest level has nothing below it to subtract, so it is added as it is. With 4 levels,
    // rounds 1 to 3 add the detail of levels 0 to 2, and round 3 also adds level 3.
    if (i == count - 1 &&
        !AddGaussianTopLevel(env, *addGaussian_, images[t], masks[t], levels[i].get(),
                             cl_int(cw), cl_int(ch), cl_int(pitches[t]), cl_int(cw)))
      return false;
  }
  return true;
}

// Works in place on each level. It must run exactly once, after the last photo has been added and
// before ReconstructPyramid.
template <class T>
bool GPUNBPanoCreationExecutor<T>::NormalizePyramid(std::vector<Level>& levels, int count,
                                                    const int* w, const int* h) {
  OCLGPUEnv& env = *this->core_.env;
  for (int k = 0; k < count; ++k)
    if (OnFirstQueue(env, *normalize_).Run(levels[k].get(), cl_uint(w[k]), cl_uint(h[k]),
                                           cl_uint(w[k])) != 0.0f)
      return false;
  return true;
}

template <class T>
bool GPUNBPanoCreationExecutor<T>::ReconstructPyramid(std::vector<Level>& levels, cl_mem image,
                                                      int width, cl_mem mask, int count,
                                                      const int* w, const int* h, bool wrap) {
  OCLGPUEnv& env = *this->core_.env;
  // Goes from coarse to fine, because step k needs level k + 1 already completed by the step
  // before. With 4 levels k runs 2, 1, 0. Level buffers are tightly packed, so their pitch is
  // their width, while the output image has its own.
  for (int k = count - 2; k >= 0; --k)
    if (OnFirstQueue(env, *reconstruct_)
            .Run(levels[k + 1].get(), levels[k].get(), image, mask, cl_uint(w[k + 1]),
                 cl_uint(h[k + 1]), cl_uint(w[k]), cl_uint(h[k]), cl_uint(w[k + 1]),
                 cl_uint(w[k]), cl_uint(width), cl_uint(k), 0, 0, wrap) != 0.0f)
      return false;
  return true;
}

// Collapses one pole's pyramid into vznImg_ and blends it into the panorama in projImg_. It loads
// the opposite transform from the one used while the photos were added, as each panorama pixel now
// looks up its place in the view.
template <class T>
bool GPUNBPanoCreationExecutor<T>::FinishVirtualView(bool zenith) {
  PanoDirector<T>& d = *this->director;
  Listener* listener = this->listener_;
  OCLGPUEnv& env = *this->core_.env;
  CheckRenderCancelled(listener);
  if (!TurnView(zenith, false)) return false;
  CheckRenderCancelled(listener);
  std::vector<Level>& levels = zenith ? zenithLevels_ : nadirLevels_;
  const int lv = d.virtualPyramidLevels;
  const int* vw = d.virtualLevelWidths.get();
  const int* vh = d.virtualLevelHeights.get();
  const int v = d.virtualViewWidth;
  if (!NormalizePyramid(levels, lv, vw, vh)) return false;
  CheckRenderCancelled(listener);
  if (!ReconstructPyramid(levels, vznImg_.get(), v, zenith ? vzUnion_.get() : vnUnion_.get(), lv,
                          vw, vh, false))
    return false;
  CheckRenderCancelled(listener);
  const int h = d.cropHeight;
  // Converts an angle into panorama rows, with the full height standing for 180 degrees. An angle
  // of 45 and a height of 1000 give 250 rows; fractions are cut off.
  const int capRows = static_cast<int>(d.virtualViewQuarterFov / 180.0 * h);
  return OnFirstQueue(env, *blendVirtualView_)
             .Run(vznImg_.get(), projImg_.get(), params_.get(), v, v, d.cropWidth, h, capRows,
                  d.virtualBandRows, zenith ? 1 : 0) == 0.0f;
}

// Copies a mask from the device, sized by the host image, which must not be larger than the
// buffer. The read blocks, so the pixels can be used on return.
template <class T>
bool GPUNBPanoCreationExecutor<T>::ReadMask(cl_mem buffer, vigra::BasicImage<T>& mask) {
  OCLGPUEnv& env = *this->core_.env;
  const std::size_t bytes = gpu_nb_detail::Pixels(mask.width(), mask.height()) * sizeof(T);
  return env.ReadBuffer(env.GetCommandQueue(0), buffer, CL_TRUE, 0, bytes, mask[0], 0,
                        nullptr, nullptr);
}

// The counterpart of ReadMask. It blocks too, so the caller may change the host mask at once, as
// BlendUnassignedPixels does for the next photo.
template <class T>
bool GPUNBPanoCreationExecutor<T>::WriteMask(cl_mem buffer, const vigra::BasicImage<T>& mask) {
  OCLGPUEnv& env = *this->core_.env;
  const std::size_t bytes = gpu_nb_detail::Pixels(mask.width(), mask.height()) * sizeof(T);
  return env.WriteBuffer(env.GetCommandQueue(0), buffer, CL_TRUE, 0, bytes, mask.data(), 0,
                         nullptr, nullptr);
}

// The CPU whole-image render's hand-over with a whole-window pass per photo that takes pixels
// (its reference form): the same pixels go to the same photos.
template <class T>
bool GPUNBPanoCreationExecutor<T>::BlendUnassignedPixels() {
  PanoDirector<T>& d = *this->director;
  const int w = d.cropWidth, h = d.cropHeight;
  vigra::BasicImage<T> coverage(w, h);
  // The coverage is kept on the host during this pass and written back at the end, so the device
  // copy is out of date until then.
  if (!ReadMask(panoROI_.get(), coverage)) return false;
  // Corners are inclusive, so columns 10 to 19 count 10 pixels.
  auto unassignedIn = [&](const IntRect& r) {
    long long count = 0;
    for (int y = r.y0; y <= r.y1; ++y)
      count += CountUnassignedRow(coverage[y] + r.x0, r.x1 - r.x0 + 1);
    return count;
  };
  long long left = unassignedIn(IntRect{0, 0, w - 1, h - 1});
  if (left == 0) return true;
  vigra::BasicImage<T> projected(w, h), blend(w, h);
  for (unsigned int i = 0; i < d.imageCount && left > 0; ++i) {
    CheckRenderCancelled(this->listener_);
    IntRect box;
    // Skipping photos whose box holds no unassigned pixel saves a second upload and projection.
    if (!PhotoBoxInWindow(d, static_cast<int>(i), box) || box.x1 < box.x0 || box.y1 < box.y0 ||
        unassignedIn(box) == 0)
      continue;
    // The photos are projected again, because projImg_ holds only the latest one and the pyramid
    // has overwritten it.
    if (!UploadAndProjectImage(static_cast<int>(i), box,
                               PhotoExposureGain(d, static_cast<int>(i), false)) ||
        !ReadMask(projMask_.get(), projected))
      return false;
    long long taken = 0;
    for (int y = 0; y < h; ++y) taken += TakeUnassignedRow(projected[y], blend[y], coverage[y], w);
    if (taken == 0) continue;
    std::printf("[GPU NON-BLOCK-WISE] img%u blends %lld unassigned pixels\n", i, taken);
    if (!WriteMask(blendMask_.get(), blend)) return false;
    // The same order as in ProjectAndBlendImage: poles first, since UpdatePyramid destroys the
    // projected photo and its mask.
    if (views_ && !AccumulateViews()) return false;
    if (!UpdatePyramid(projImg_.get(), dsProjImg_.get(), blendMask_.get(), dsBlendMask_.get(),
                       levels_, w, (w + 1) / 2, d.pyramidLevels, d.levelWidths.get(),
                       d.levelHeights.get(), d.wrapsAround))
      return false;
    // Ends the loop as soon as nothing is left. If 500 pixels are unassigned and two photos take
    // 300 and 200, later photos are not projected.
    left -= taken;
  }
  // Pixels that no photo could take are cleared before the mask goes back to the device, where
  // ReconstructPyramid uses it.
  if (left > 0)
    for (int y = 0; y < h; ++y) ClearUnassignedRow(coverage[y], w);
  return WriteMask(panoROI_.get(), coverage);
}

// Copies projImg_ into the output image and alpha through the staging block. Without a part the
// whole window is copied; a single photo passes its box. projImg_ must hold finished pixels by
// then.
template <class T>
bool GPUNBPanoCreationExecutor<T>::ReadBackPanorama(const IntRect* part) {
  const PanoDirector<T>& d = *this->director;
  OCLGPUEnv& env = *this->core_.env;
  const cl_command_queue q = env.GetCommandQueue(0);
  if (VQ::Ocl::Cl().Finish(q) != CL_SUCCESS) return false;
  // As for the upload, the staging block must hold at least one row, here of the window.
  if (capacity_ < std::size_t(std::max(d.cropWidth, 1))) {
    capacity_ = std::size_t(std::max(d.cropWidth, 1));
    staging_.resize(capacity_ * 4 * sizeof(T));
  }
  return gpu_whole::ReadBackPanoramaRgba(env, q, projImg_.get(), d.cropWidth, d.cropHeight,
                                         reinterpret_cast<T*>(staging_.data()), capacity_,
                                         *this->panoImage, *this->panoAlpha, this->listener_,
                                         part);
}

// Frees everything the render holds. The buffers go before DestroyEnv, because they were created
// in that environment. Another render needs initialize again; until then execute returns false on
// the empty projImg_.
template <class T>
void GPUNBPanoCreationExecutor<T>::ReleaseDeviceMemory() {
  upsampleMask_.reset();
  staging_.clear();
  // clear alone would keep the capacity, so the host block is given back explicitly.
  staging_.shrink_to_fit();
  for (VQ::Ocl::ClMem* m : {&orgImg_, &params_, &projImg_, &projMask_, &blendMask_,
                            &dsBlendMask_, &panoROI_, &dsProjImg_})
    m->reset();
  levels_.clear();
  workMask_.reset();
  workHost_.resize(0, 0);
  for (VQ::Ocl::ClMem* m : {&vznImg_, &vznMask_, &dsVznImg_, &vznBlendMask_, &dsVznBlendMask_,
                            &vzUnion_, &vnUnion_})
    m->reset();
  zenithLevels_.clear();
  nadirLevels_.clear();
  this->core_.DestroyEnv();
  this->core_.FreeSources();
  std::printf("Release OCL Mems of GPUNB in success!\n");
}

}  // namespace VigraPanoRender
