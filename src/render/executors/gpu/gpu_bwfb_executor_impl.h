/*
 * Runs the strip-wise feather render with its pixel work on an OpenCL device. The nested Strips
 * class inherits the strip loop from the CPU render and overrides its steps, which call back into
 * the owner for the projector, kernels and device buffers. The weighted sums live in host memory:
 * for each accumulated photo they are packed, uploaded, added to on the device and read back.
 * initialize must succeed before execute, since the strip height found there sets the buffer
 * sizes.
 */
#pragma once
// Bodies of the strip-wise feather executor's rendering (gpu_executors.h); included by
// gpu_executors_rgb8.cpp and _rgb16.cpp.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <new>

#include "render/executors/cpu/feather/cpu_bw_feather_executor.h"
#include "render/executors/cpu/executor_steps.h"
#include "render/executors/gpu/gpu_executors.h"
#include "render/executors/gpu/gpu_executors_impl.h"
#include "render/executors/gpu/gpu_level_steps.h"

namespace VigraPanoRender {

// The CPU strip-wise feather render with its strip steps on the device.
template <class T>
class GPUBWFBPanoCreationExecutor<T>::Strips final : public CachedCPUBWFBPanoCreationExecutor<T> {
  using Base = CachedCPUBWFBPanoCreationExecutor<T>;

 public:
  // Reads the block size from the director right here, so the director must not be null;
  // initialize checks that before it builds the object.
  Strips(GPUBWFBPanoCreationExecutor<T>& owner, PanoDirector<T>* director,
         CachedPanoImage<T>* image, CachedPanoAlpha<T>* alpha, Listener* listener)
      : Base(director, image, alpha, listener, director->gpuBlockMB, "GPU",
             "GPU BLOCK-WISE FB"),
        owner_(owner) {}

 protected:
  // Projects the photo and writes it straight to the output, without feather sums. The paste runs
  // only if the projection worked and takes the row count from it. A void step has no result to
  // return, so failure is thrown.
  void ProjectStripToOutput(int i, const IntRect& strip, const IntRect& box,
                            float gain) override {
    const PanoDirector<T>& d = *this->director;
    int rows = 0;
    if (!owner_.projector_.Project(d, i, strip, box, d.GetUseMask(i), gain, rows) ||
        !owner_.projector_.Paste(d, strip, rows, *this->panoImage, *this->panoAlpha))
      throw gpu_detail::DeviceStepFailed("[GPU BLOCK-WISE FB] projection failed");
  }
  // Leaves the photo in the device's block buffers, where the next AccumulateStrip picks it up.
  // False means that no row was projected, which is different from a device failure.
  bool ProjectIntoStrip(int i, const IntRect& strip, const IntRect& box, float gain) override {
    const PanoDirector<T>& d = *this->director;
    int rows = 0;
    if (!owner_.projector_.Project(d, i, strip, box, d.GetUseMask(i), gain, rows))
      throw gpu_detail::DeviceStepFailed("[GPU BLOCK-WISE FB] projection failed");
    return rows > 0;
  }
  void AccumulateStrip(const IntRect& band) override {
    if (!owner_.AccumulateOnDevice(band, this->stripFeather, this->stripWeights,
                                   this->stripSums))
      throw gpu_detail::DeviceStepFailed("[GPU BLOCK-WISE FB] accumulation failed");
  }
  void NormalizeStrip(int rows) override {
    if (!owner_.NormalizeOnDevice(rows, this->stripWeights, this->stripSums, this->stripImage,
                                  this->stripMask))
      throw gpu_detail::DeviceStepFailed("[GPU BLOCK-WISE FB] normalisation failed");
  }

 private:
  // The owner holds this object in strips_, so the reference stays valid for as long as the strips
  // exist.
  GPUBWFBPanoCreationExecutor<T>& owner_;
};

// The order is fixed: the device first, then the strips, whose initialize settles BlockLines, then
// the buffers sized by it. Running out of host memory ends in the same message as a failed device
// allocation; other exceptions pass on to the caller.
template <class T>
bool GPUBWFBPanoCreationExecutor<T>::initialize() {
  PanoDirector<T>* d = this->director;
  if (!d || !gpu_detail::StartDevice(*this, this->listener_)) return false;
  try {
    strips_ =
        std::make_unique<Strips>(*this, d, this->panoImage, this->panoAlpha, this->listener_);
    if (!strips_->initialize()) return false;
    blockLines_ = strips_->BlockLines();
    CheckRenderCancelled(this->listener_);
    if (AllocDeviceMemory()) return true;
  } catch (const std::bad_alloc&) {
  }
  std::printf("FAIL TO ALLOC ALL OCL MEM\n");
  return false;
}

template <class T>
bool GPUBWFBPanoCreationExecutor<T>::execute() {
  // Either one missing means that initialize has not run or did not get through.
  if (!strips_ || !blockAccum_.get()) return false;
  timing_.totalSeconds = 0.0f;
  return gpu_detail::ExecuteOnDevice(*strips_);
}

template <class T>
bool GPUBWFBPanoCreationExecutor<T>::AllocDeviceMemory() {
  using Rgb = vigra::RGBValue<T>;
  const PanoDirector<T>& d = *this->director;
  OCLGPUEnv& env = *this->core_.env;
  // The lower bound of 1 here and for the photo size below avoids zero-sized buffers, which OpenCL
  // refuses to create.
  const std::size_t w = static_cast<std::size_t>(std::max(d.cropWidth, 1));
  const std::size_t block = w * std::size_t(blockLines_);
  int srcWidth = 0, srcHeight = 0;
  LargestPhotoSize(d, srcWidth, srcHeight);
  srcWidth = std::max(srcWidth, 1);
  srcHeight = std::max(srcHeight, 1);
  const std::size_t src = std::size_t(srcWidth) * std::size_t(srcHeight);
  // Block buffers hold one strip: at 1000 columns and 64 lines that is 64000 pixels, so with 8-bit
  // samples blockImage_ takes 192000 bytes and blockRgba_ 256000. The photo buffers take the
  // largest photo whole.
  if (!CreateDeviceBuffers(env, {{&srcImage_, src * sizeof(Rgb), CL_MEM_READ_WRITE},
                                 {&srcMask_, src * sizeof(T), CL_MEM_READ_WRITE},
                                 {&blockImage_, block * sizeof(Rgb), CL_MEM_READ_WRITE},
                                 {&blockMask_, block * sizeof(T), CL_MEM_READ_WRITE},
                                 {&blockFeather_, block * sizeof(T), CL_MEM_READ_WRITE},
                                 {&blockRgba_, block * 4 * sizeof(T), CL_MEM_READ_WRITE},
                                 {&blockAccum_, block * sizeof(Packed), CL_MEM_READ_WRITE},
                                 {&roi_, 16, CL_MEM_READ_WRITE},
                                 {&crop_, sizeof(CropInfo), CL_MEM_READ_WRITE},
                                 {&projection_, sizeof(GpuProjParams), CL_MEM_READ_ONLY}}))
    return false;
  // Host-side twin of blockAccum_, with the same width, so one contiguous transfer moves whole
  // rows.
  packedStage_.resize(static_cast<int>(w), blockLines_);
  // The projector is given plain handles to buffers that this object owns, so binding has to
  // follow their creation and be repeated if they are ever recreated.
  return projector_.Bind({&env, fillMask_.get(), proj_.get(), srcImage_.get(), srcMask_.get(),
                          roi_.get(), crop_.get(), projection_.get(), blockImage_.get(),
                          blockMask_.get(), static_cast<int>(w), blockLines_, srcWidth,
                          srcHeight, &timing_, this->listener_},
                         d.GetCropInfo());
}

// Interleaves three colour sums and the weight into one four-part value per pixel, the layout of
// blockAccum_. The band is inclusive; pixels of `packed` outside it keep whatever an earlier call
// left.
template <class T>
void GPUBWFBPanoCreationExecutor<T>::PackSums(const vigra::BasicImage<Sum>& weights,
                                              const vigra::BasicImage<RgbSum>& sums,
                                              vigra::BasicImage<Packed>& packed,
                                              const IntRect& band) {
  for (int y = band.y0; y <= band.y1; ++y) {
    const Sum* wt = weights[y];
    const RgbSum* s = sums[y];
    Packed* out = packed[y];
    for (int x = band.x0; x <= band.x1; ++x) out[x] = Packed(s[x][0], s[x][1], s[x][2], wt[x]);
  }
}

// Reverse of PackSums. Writing back just the band matters: the rest of the staging image may be
// stale and would otherwise overwrite good sums.
template <class T>
void GPUBWFBPanoCreationExecutor<T>::UnpackSums(const vigra::BasicImage<Packed>& packed,
                                                vigra::BasicImage<Sum>& weights,
                                                vigra::BasicImage<RgbSum>& sums,
                                                const IntRect& band) {
  for (int y = band.y0; y <= band.y1; ++y) {
    const Packed* in = packed[y];
    Sum* wt = weights[y];
    RgbSum* s = sums[y];
    for (int x = band.x0; x <= band.x1; ++x) {
      s[x] = RgbSum(in[x][0], in[x][1], in[x][2]);
      wt[x] = in[x][3];
    }
  }
}

// Adds the projected photo, still in blockImage_ and blockMask_, to the sums within the band,
// weighted by the feather. An empty band succeeds without touching the device; false means a size
// mismatch or a failed device call.
template <class T>
bool GPUBWFBPanoCreationExecutor<T>::AccumulateOnDevice(const IntRect& band,
                                                        const vigra::BasicImage<T>& feather,
                                                        vigra::BasicImage<Sum>& weights,
                                                        vigra::BasicImage<RgbSum>& sums) {
  OCLGPUEnv& env = *this->core_.env;
  const cl_command_queue q = env.GetCommandQueue(0);
  // Rows are counted from the top of the strip, not from band.y0: a band on rows 10 to 49 sends 50
  // rows, the kernel runs on rows 0 to 49, and UnpackSums takes back rows 10 to 49.
  const int w = packedStage_.width(), rows = band.y1 + 1;
  if (band.x1 < band.x0 || rows < 1) return true;
  // The upload copies count samples in one run, so a feather image of another width would arrive
  // with its rows shifted.
  if (rows > blockLines_ || feather.width() != w) return false;
  const std::size_t count = std::size_t(w) * std::size_t(rows);
  std::uint32_t start = TickCountMs();
  PackSums(weights, sums, packedStage_, band);
  timing_.totalSeconds += (TickCountMs() - start) / 1000.0f;
  // Whole rows travel; the kernel reads and writes only the band's columns.
  if (!env.WriteBuffer(q, blockFeather_.get(), CL_TRUE, 0, count * sizeof(T), feather.data(), 0,
                       nullptr, nullptr) ||
      !env.WriteBuffer(q, blockAccum_.get(), CL_TRUE, 0, count * sizeof(Packed),
                       packedStage_.data(), 0, nullptr, nullptr))
    return false;
  OnFirstQueue(env, *join_);
  OnFirstQueue(env, *accum_);
  // The join builds the RGBA block that the accumulation reads, so it must come first. Run returns
  // 0.0f on success, and the || stops at the first failure.
  if (join_->Run(blockImage_.get(), blockMask_.get(), blockRgba_.get(), w, rows) != 0.0f ||
      accum_->Run(blockRgba_.get(), blockAccum_.get(), blockFeather_.get(), w, rows, band.x0, 0,
                  band.x1, rows - 1) != 0.0f)
    return false;
  // A blocking read, so the staging image is complete before it is unpacked.
  if (!env.ReadBuffer(q, blockAccum_.get(), CL_TRUE, 0, count * sizeof(Packed),
                      packedStage_[0], 0, nullptr, nullptr))
    return false;
  start = TickCountMs();
  UnpackSums(packedStage_, weights, sums, band);
  timing_.totalSeconds += (TickCountMs() - start) / 1000.0f;
  return true;
}

// Divides the finished sums by their weights and returns the strip as image and mask. It reuses
// blockImage_ and blockMask_ for the result, so it belongs after the last photo of the strip has
// been accumulated.
template <class T>
bool GPUBWFBPanoCreationExecutor<T>::NormalizeOnDevice(int rows,
                                                       const vigra::BasicImage<Sum>& weights,
                                                       const vigra::BasicImage<RgbSum>& sums,
                                                       vigra::BasicImage<vigra::RGBValue<T>>& image,
                                                       vigra::BasicImage<T>& mask) {
  OCLGPUEnv& env = *this->core_.env;
  const cl_command_queue q = env.GetCommandQueue(0);
  const int w = packedStage_.width();
  if (rows < 1) return true;
  if (rows > blockLines_ || image.width() != w || mask.width() != w) return false;
  const std::size_t count = std::size_t(w) * std::size_t(rows);
  const std::uint32_t start = TickCountMs();
  // Covers the full width, unlike the accumulation, so no stale staging pixel goes to the device.
  PackSums(weights, sums, packedStage_, IntRect{0, 0, w - 1, rows - 1});
  timing_.totalSeconds += (TickCountMs() - start) / 1000.0f;
  if (!env.WriteBuffer(q, blockAccum_.get(), CL_TRUE, 0, count * sizeof(Packed),
                       packedStage_.data(), 0, nullptr, nullptr))
    return false;
  OnFirstQueue(env, *normalize_);
  OnFirstQueue(env, *split_);
  // Pixels without weight come out black and transparent from the kernel itself.
  if (normalize_->Run(blockAccum_.get(), blockRgba_.get(), w, rows, 0, 0, w - 1, rows - 1) !=
          0.0f ||
      split_->Run(blockRgba_.get(), blockImage_.get(), blockMask_.get(), w, rows) != 0.0f)
    return false;
  // image and mask are filled from their first row for `rows` rows; rows below that keep their old
  // content.
  return env.ReadBuffer(q, blockImage_.get(), CL_TRUE, 0, count * sizeof(vigra::RGBValue<T>),
                        image[0], 0, nullptr, nullptr) &&
         env.ReadBuffer(q, blockMask_.get(), CL_TRUE, 0, count * sizeof(T), mask[0], 0,
                        nullptr, nullptr);
}

}  // namespace VigraPanoRender
