/*
 * Renders a feather-blended panorama by adding the photos, each scaled by its weights, into one
 * buffer of sums and dividing at the end. initialize creates the environment, kernels and buffers
 * and clears the sums; it has to precede each execute, which only adds to them. Per photo, the
 * image is projected into projImage_, its weights are stretched to the window and both go into the
 * sums. projImage_ is scratch during that loop and receives the normalised panorama afterwards. A
 * single photo needs no sums and is read back directly after its projection.
 */
#pragma once
// Rendering bodies of the whole-image feather executor (GPUNBFBPanoCreationExecutor); included
// after gpu_executors_impl.h by one .cpp per sample type.
//
// The whole render lives on the device: the photo (sized for the largest one), the projected
// image and mask, the feather weights and the sums. The host packs each photo with its
// exclusion mask in the fourth channel through one staging block and reads the finished
// panorama back once. Where a photo lands, its exposure gain and the progress step are the
// CPU executors' own rules (executor_steps.h).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include <vigra/error.hxx>

#include "oclgpubaseitem/cl_api.h"
#include "render/executors/cpu/executor_steps.h"
#include "render/executors/cpu/feather/feather_steps.h"
#include "render/executors/gpu/gpu_executors.h"
#include "render/executors/gpu/gpu_level_steps.h"
#include "render/executors/gpu/gpu_whole_transfers.h"
#include "render/pixels/region_copy.h"
#include "render/records/render_records.h"

namespace VigraPanoRender {

namespace gpu_nbfb_detail {

// Host staging block of every transfer, in MiB.
constexpr std::size_t kStagingMB = 20;

inline bool Finish(cl_command_queue q) { return VQ::Ocl::Cl().Finish(q) == CL_SUCCESS; }

// Percent per photo: 60 shared out, at least 1; 75 for a single photo.
inline int ProgressStep(unsigned int n) {
  if (n <= 1) return 75;
  // 7 photos get ceil(8.57) = 9 percent each. 100 photos get 1 each, which adds up to more than
  // 60, so execute and ProjectAndBlendImage cap what they report at 99.
  return std::max(1, static_cast<int>(std::ceil(60.0f / static_cast<float>(n))));
}

}  // namespace gpu_nbfb_detail

template <class T>
void GPUNBFBPanoCreationExecutor<T>::Report(int percent) {
  NotifyProgress(this->listener_, percent);
}

// An uncropped single photo holds 3 buffers and several photos 6; a crop adds the canvas mask to
// either.
template <class T>
int GPUNBFBPanoCreationExecutor<T>::DeviceBufferCount() const {
  int n = 0;
  for (const VQ::Ocl::ClMem* m :
       {&canvasMask_, &srcImage_, &projImage_, &projMask_, &sums_, &featherMask_, &workMask_})
    n += m->get() != nullptr;
  return n;
}

// Kernels come before the memory, since AllocDeviceMemory runs one to clear the sums. Without any
// photo it fails before touching the device. progress_ ends at 25, where execute takes over.
template <class T>
bool GPUNBFBPanoCreationExecutor<T>::initialize() {
  PanoDirector<T>* d = this->director;
  if (!d || d->imageCount == 0) return false;
  progress_ = 20;
  CheckRenderCancelled(this->listener_);
  if (!this->InitOpenCLEnv()) return false;
  Report(21);
  CheckRenderCancelled(this->listener_);
  if (!InitKernels()) return false;
  Report(23);
  CheckRenderCancelled(this->listener_);
  const int w = d->cropWidth, h = d->cropHeight;
  if (this->panoImage->width() != w || this->panoImage->height() != h)
    this->panoImage->Resize(w, h, vigra::RGBValue<T>(T(0), T(0), T(0)));
  if (this->panoAlpha->width() != w || this->panoAlpha->height() != h)
    this->panoAlpha->Resize(w, h, T(0));
  bool ok = false;
  // The staging block and the weight mask are host memory; running out of it is reported like a
  // failed device allocation.
  try {
    ok = AllocDeviceMemory();
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    std::printf("FAIL TO ALLOC ALL OCL MEM\n");
    return false;
  }
  progress_ = 25;
  CheckRenderCancelled(this->listener_);
  return true;
}

// Sizes every buffer once for the whole render. Sides below 1 are raised to 1, so no buffer is
// requested with size 0.
template <class T>
bool GPUNBFBPanoCreationExecutor<T>::AllocDeviceMemory() {
  const PanoDirector<T>& d = *this->director;
  OCLGPUEnv& env = *this->core_.env;
  const std::size_t px = 4 * sizeof(T), mask = sizeof(T);
  auto side = [](int v) { return std::size_t(std::max(v, 1)); };
  const std::size_t W = side(d.cropWidth), H = side(d.cropHeight);
  LargestPhotoSize(d, srcWidth_, srcHeight_);
  srcWidth_ = std::max(srcWidth_, 1);
  srcHeight_ = std::max(srcHeight_, 1);
  // A whole row of the widest image always fits, whatever the block holds.
  const std::size_t block = gpu_nbfb_detail::kStagingMB * (std::size_t(1) << 20) / px;
  stagingPixels_ = std::max({block, W, std::size_t(srcWidth_)});
  staging_.assign(stagingPixels_ * 4, T(0));

  // staging_ must be filled before the first call, because CheckAlloc is given its data. The
  // length is limited to the buffer's own size: an 8-bit mask of one pixel has 1 byte, less than
  // the 4 of a pixel.
  auto create = [&](VQ::Ocl::ClMem& slot, std::size_t bytes, const char* name) {
    bool created = false;
    slot.reset(env.CreateBuffer(CL_MEM_READ_WRITE, bytes, created));
    return CheckAlloc(env, slot.get(), created, name, staging_.data(), std::min(px, bytes));
  };
  if (d.isCropped &&
      !create(canvasMask_, side(d.outWidth) * side(d.outHeight) * mask, "m_upsample_mask_mem"))
    return false;
  if (!create(srcImage_, std::size_t(srcWidth_) * std::size_t(srcHeight_) * px, "m_org_img_mem") ||
      !create(projImage_, W * H * px, "m_proj_img_mem") ||
      !create(projMask_, W * H * mask, "m_proj_mask_mem"))
    return false;
  // A single photo stops here, so the sums and both weight masks stay empty, and
  // ProjectAndBlendImage returns before using them.
  if (d.imageCount == 1) return true;

  // Four lanes per pixel in a type of their own, FeatherSumOf, in which the weighted samples of
  // all photos add up.
  if (!create(sums_, W * H * 4 * sizeof(FeatherSumOf<T>), "m_accum_mem")) return false;
  if (OnFirstQueue(env, *fillAccum_).Run(sums_.get(), int(W * H)) != 0.0f) return false;
  int wm = 0, hm = 0;
  d.GetZoomedMaskSize(wm, hm);
  wm = std::max(wm, 1);
  hm = std::max(hm, 1);
  if (!create(featherMask_, W * H * mask, "m_feather_mask_mem") ||
      !create(workMask_, std::size_t(wm) * std::size_t(hm) * mask, "m_zoomed_mask_mem"))
    return false;
  // Sized exactly like workMask_, which lets UploadAndResizeMask take its byte count from the host
  // mask.
  workHost_.resize(wm, hm, T(0));
  return gpu_nbfb_detail::Finish(env.GetCommandQueue(0));
}

// Stops at the first photo that fails and returns false. The sums are normalised only after the
// last photo, because the division needs the total weight of each pixel.
template <class T>
bool GPUNBFBPanoCreationExecutor<T>::execute() {
  PanoDirector<T>* d = this->director;
  if (!d || !projImage_) return false;
  const unsigned int n = d->imageCount;
  step_ = gpu_nbfb_detail::ProgressStep(n);
  for (unsigned int i = 0; i < n; ++i) {
    CheckRenderCancelled(this->listener_);
    Report(std::min(progress_, 99));
    bool ok = false;
    // Host-side failures end this mode like device ones; cancellation passes through.
    try {
      ok = ProjectAndBlendImage(static_cast<int>(i));
    } catch (const std::bad_alloc&) {
      ok = false;
    } catch (const vigra::ContractViolation& e) {
      std::printf("%s\n", e.what());
      ok = false;
    }
    if (!ok) {
      std::printf("[GPU NON-BLOCK-WISE FEATHER BLEND] img%u failed on the device\n", i);
      return false;
    }
    CheckRenderCancelled(this->listener_);
    progress_ += step_;
  }
  // The panorama of a single photo was already read back in UploadAndProjectImage.
  if (n == 1) return true;
  CheckRenderCancelled(this->listener_);
  OCLGPUEnv& env = *this->core_.env;
  const int W = d->cropWidth, H = d->cropHeight;
  // The corners are inclusive here, W - 1 and H - 1, unlike the accumulation below, which takes an
  // end past the last pixel. The result replaces the last photo in projImage_, from which
  // ReadBackPanorama copies.
  if (OnFirstQueue(env, *normalize_)
              .Run(sums_.get(), projImage_.get(), W, H, 0, 0, W - 1, H - 1) != 0.0f ||
      !ReadBackPanorama()) {
    std::printf("[GPU NON-BLOCK-WISE FEATHER BLEND] normalisation failed on the device\n");
    return false;
  }
  CheckRenderCancelled(this->listener_);
  Report(100);
  return true;
}

// Projects one photo, prepares its weights and adds it to the sums, in that order, since the
// accumulation reads both results. A photo outside the window returns true without changing
// anything.
template <class T>
bool GPUNBFBPanoCreationExecutor<T>::ProjectAndBlendImage(int i) {
  PanoDirector<T>& d = *this->director;
  CheckRenderCancelled(this->listener_);
  std::printf("[GPU NON-BLOCK-WISE FEATHER BLEND] proj and blend img%d\n", i);
  IntRect box;
  const bool overlaps = PhotoBoxInWindow(d, i, box);
  CheckRenderCancelled(this->listener_);
  // A photo that only touches the window has an empty box: nothing to project either.
  if (!overlaps || box.x1 < box.x0 || box.y1 < box.y0) return true;
  CheckRenderCancelled(this->listener_);
  const float gain = PhotoExposureGain(d, i, true);
  if (!UploadAndProjectImage(i, box, d.GetUseMask(i), gain)) return false;
  CheckRenderCancelled(this->listener_);
  const unsigned int n = d.imageCount;
  if (n < 2) {
    Report(progress_ + step_);
    return true;
  }
  Report(std::min(progress_ + step_ / 3, 99));
  const cl_command_queue q = this->core_.env->GetCommandQueue(0);
  CheckRenderCancelled(this->listener_);
  // The queue is drained on both sides of the weights, so the projection is complete before them
  // and the resized mask before the accumulation.
  if (!gpu_nbfb_detail::Finish(q) || !ComputeFeatherMask(i) || !gpu_nbfb_detail::Finish(q))
    return false;
  Report(std::min(progress_ + (2 * step_) / 3, 99));
  CheckRenderCancelled(this->listener_);
  const int W = d.cropWidth, H = d.cropHeight;
  // Only the photo's box is added, with exclusive ends: x1 = 299 is passed as 300. Pixels outside
  // the box keep their sums.
  if (OnFirstQueue(*this->core_.env, *accum_)
          .Run(projImage_.get(), sums_.get(), featherMask_.get(), W, H, box.x0, box.y0,
               box.x1 + 1, box.y1 + 1) != 0.0f)
    return false;
  CheckRenderCancelled(this->listener_);
  return true;
}

// Wipes the previous photo from projImage_ and projMask_, uploads the new one and warps it into
// the window. The exclusion mask takes part only if the caller asks for it and the photo has one
// in use.
template <class T>
bool GPUNBFBPanoCreationExecutor<T>::UploadAndProjectImage(int i, const IntRect& box, bool useMask,
                                                           float gain) {
  const PanoDirector<T>& d = *this->director;
  OCLGPUEnv& env = *this->core_.env;
  const cl_command_queue q = env.GetCommandQueue(0);
  const int W = d.cropWidth, H = d.cropHeight;
  const int pixels = W * H;
  if (!gpu_nbfb_detail::Finish(q)) return false;
  if (OnFirstQueue(env, *fillImage_).Run(projImage_.get(), pixels) != 0.0f) return false;
  // One image element covers four mask samples, so 1000 samples are filled as 250 elements. A
  // count that does not divide by 4 uses the exact fill, or the last samples would be missed.
  const float maskFill =
      pixels % 4 != 0 ? OnFirstQueue(env, *fillMask_).RunExact(projMask_.get(), pixels)
                      : OnFirstQueue(env, *fillImage_).Run(projMask_.get(), pixels / 4);
  if (maskFill != 0.0f) return false;

  // The photo at its own size, its exclusion mask in the fourth channel.
  const RenderImage<T>& photo = (*d.images)[i];
  const int pw = photo.image.width(), ph = photo.image.height();
  // srcImage_ has room for srcWidth_ by srcHeight_ pixels, so anything larger is refused before
  // the upload.
  if (pw < 1 || ph < 1 || pw > srcWidth_ || ph > srcHeight_) return false;
  const bool masked = useMask && gpu_whole::UsesExclusionMask(d, i);
  if (!gpu_whole::UploadPhotoRgba(env, q, srcImage_.get(), photo, masked, staging_.data(),
                                  stagingPixels_, this->listener_))
    return false;
  if (!gpu_nbfb_detail::Finish(q)) return false;
  GpuProjParams record{};
  if (!ConvertTransformToGpuParams(d.panoTransforms[i], record)) return false;
  if (OnFirstQueue(*this->core_.env, *proj_).Run(
          projImage_.get(), srcImage_.get(), record, d.rotatedImageParams[i], d.cropLeft,
          d.cropTop, W, H, box.x0, box.y0, d.outWidth, d.outHeight, box.x1 - box.x0 + 1,
          box.y1 - box.y0 + 1, masked ? 1 : 0, gain, gain, gain, 0, projMask_.get()) != 0.0f)
    return false;
  // With one photo the projected image already is the panorama, so it goes to the outputs here and
  // execute does nothing more.
  if (d.imageCount == 1 && !ReadBackPanorama()) return false;
  return gpu_nbfb_detail::Finish(q);
}

// Leaves the photo's weights at window size in featherMask_. A photo without weights fails the
// whole render.
template <class T>
bool GPUNBFBPanoCreationExecutor<T>::ComputeFeatherMask(int i) {
  PanoDirector<T>& d = *this->director;
  // The host mask is shared by all photos; clearing it keeps the weights of the previous one out.
  workHost_ = T(0);
  if (!d.GetFeatherMask(i, workHost_)) {
    std::printf("[GPU NON-BLOCK-WISE FEATHER BLEND] no feather weights for img%d\n", i);
    return false;
  }
  const int W = d.cropWidth, H = d.cropHeight;
  if (!d.isCropped) return UploadAndResizeMask(featherMask_.get(), W, H);
  // The weights stretched over the whole canvas, then cut at the crop: the crop sees the
  // weights an uncropped render has there.
  return UploadAndResizeMask(canvasMask_.get(), d.outWidth, d.outHeight) &&
         OnFirstQueue(*this->core_.env, *cropMask_)
                 .Run(canvasMask_.get(), featherMask_.get(), d.outWidth, d.outHeight, d.cropLeft,
                      d.cropTop, W, H) == 0.0f;
}

// Uploads workHost_ and stretches it to dw by dh in dest, which must be at least that large:
// featherMask_ for a full render, canvasMask_ for a crop.
template <class T>
bool GPUNBFBPanoCreationExecutor<T>::UploadAndResizeMask(cl_mem dest, int dw, int dh) {
  OCLGPUEnv& env = *this->core_.env;
  const cl_command_queue q = env.GetCommandQueue(0);
  const int wm = workHost_.width(), hm = workHost_.height();
  if (!gpu_nbfb_detail::Finish(q) ||
      !env.WriteBuffer(q, workMask_.get(), CL_TRUE, 0,
                       std::size_t(wm) * std::size_t(hm) * sizeof(T), workHost_.data(), 0,
                       nullptr, nullptr))
    return false;
  return OnFirstQueue(*this->core_.env, *resizeMask_)
             .Run(workMask_.get(), dest, std::uint32_t(wm), std::uint32_t(hm), std::uint32_t(dw),
                  std::uint32_t(dh)) == 0.0f;
}

// Copies the whole window from projImage_ to the output image and alpha. It is called once per
// render, after the projection of a single photo or after the normalisation. The staging block
// holds at least one window row by its allocation.
template <class T>
bool GPUNBFBPanoCreationExecutor<T>::ReadBackPanorama() {
  const PanoDirector<T>& d = *this->director;
  OCLGPUEnv& env = *this->core_.env;
  const cl_command_queue q = env.GetCommandQueue(0);
  if (!gpu_nbfb_detail::Finish(q)) return false;
  return gpu_whole::ReadBackPanoramaRgba(env, q, projImage_.get(), d.cropWidth, d.cropHeight,
                                         staging_.data(), stagingPixels_, *this->panoImage,
                                         *this->panoAlpha, this->listener_);
}

}  // namespace VigraPanoRender
