/*
 * Blends equally sized layers into one panorama on an OpenCL device. A successful initialize has
 * to come before execute, because it builds the kernels, creates the buffers and zeroes the sums
 * that the layers are added to. Each layer passes through the single staging buffer into projImg_
 * and projMask_, gets its weight in blendMask_, and is added level by level to levels_. projImg_
 * is first the upload target, then scratch space for the pyramid and at last the collapsed
 * panorama, so the order of upload, blend, normalise, reconstruct and read back is fixed.
 */
#pragma once
// Bodies of gpu_layers_executor.h; included by one .cpp per sample type.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "oclgpubaseitem/kernels/kernel_programs.h"
#include "render/executors/cpu/executor_steps.h"
#include "render/executors/gpu/gpu_executors.h"
#include "render/executors/gpu/gpu_layers_executor.h"
#include "render/executors/gpu/gpu_level_steps.h"
#include "render/layered/layers_engine.h"
#include "render/pixels/region_copy.h"
#include "render/records/render_records.h"

namespace VigraPanoRender {

namespace gpu_layers_detail {
// Program records: the zero fills, the masks, one per pyramid kernel.
enum Record { kFill = 0, kMask = 1, kDownMask, kDownImage, kLaplacian, kGaussian, kNormalize,
              // kRecordCount sizes the core's record table. The constructor binds everything from
              // kDownMask up to it to the pyramid file, so a record from another file has to stand
              // before kDownMask.
              kReconstruct, kRecordCount };

// The w x h pixels in row-major chunks of at most `capacity` pixels: bands of whole rows, or
// parts of one row when a row is longer. f(rect, first pixel index) for each chunk.
template <class F>
bool ForEachChunk(int w, int h, std::size_t capacity, F f) {
  // An empty width counts as one, which keeps the division below defined.
  const std::size_t width = std::size_t(std::max(w, 1));
  if (width <= capacity) {
    // At least one row fits here, since width <= capacity. With 8-bit samples kChunk is 2621440
    // pixels, so 8000 x 4000 pixels go in bands of 327 rows: twelve full ones and a last one of
    // 76.
    const int rows = static_cast<int>(std::min<std::size_t>(capacity / width, std::size_t(h)));
    for (int y = 0; y < h; y += rows) {
      const int n = std::min(rows, h - y);
      // The rectangle's corners are inclusive. The index assumes rows without padding, so callers
      // multiply it by the element size to get the byte offset in the device buffer. The first
      // false from f ends the walk.
      if (!f(IntRect{0, y, w - 1, y + n - 1}, std::size_t(y) * width)) return false;
    }
    return true;
  }
  // A row longer than the staging is split: width 10 with capacity 4 gives x = 0..3, 4..7 and
  // 8..9, and no chunk spans two rows.
  for (int y = 0; y < h; ++y)
    for (std::size_t x = 0; x < width; x += capacity) {
      const std::size_t n = std::min(capacity, width - x);
      const IntRect r{static_cast<int>(x), y, static_cast<int>(x + n - 1), y};
      if (!f(r, std::size_t(y) * width + x)) return false;
    }
  return true;
}

// Inclusive corners, hence the + 1; the largest chunk, 4 * kChunk elements, fits an int for both
// sample sizes.
inline int Pixels(const IntRect& r) { return (r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1); }
}  // namespace gpu_layers_detail

template <class T>
GPUNBLayersPanoCreationExecutor<T>::GPUNBLayersPanoCreationExecutor(
    Engine* engine, CachedPanoImage<T>* panoImage, CachedPanoAlpha<T>* panoAlpha,
    Listener* listener, GpuDeviceInfo* request)
    : CachedLayersExecutor<T>(engine, panoImage, panoAlpha),
      listener_(listener),
      core_(request, gpu_layers_detail::kRecordCount, true) {
  using namespace VQ::Ocl;
  using namespace gpu_layers_detail;
  // Without a request nothing renders here: no kernel file is read.
  if (!request) return;
  // The index returned for a source file is what ties a record to it; the six pyramid records
  // share one file and one cache name.
  const int mask = core_.AddSourceFile(kNonBlockMaskFile);
  const int pyr = core_.AddSourceFile(kBlockPyramidFile);
  const int fill = core_.AddSourceFile(kFillZeroFile);
  core_.BindFile(kFill, kFillZeroCacheName, fill);
  core_.BindFile(kMask, kMaskCacheName, mask);
  for (int r = kDownMask; r < kRecordCount; ++r) core_.BindFile(r, kPyramidCacheName, pyr);
}

template <class T>
GPUNBLayersPanoCreationExecutor<T>::~GPUNBLayersPanoCreationExecutor() {
  // The kernels have to go before ReleaseDeviceMemory, which destroys the environment whose queue
  // ReleaseKernels waits on.
  ReleaseProgramBinaries();
  ReleaseKernels();
  ReleaseDeviceMemory();
}

template <class T>
void GPUNBLayersPanoCreationExecutor<T>::Report(int percent) {
  // The final 100 is the only report that may reach it.
  if (listener_) listener_->OnProgress(percent < 100 ? std::min(percent, 99) : 100);
}

template <class T>
void GPUNBLayersPanoCreationExecutor<T>::CheckCancel() {
  // Cancellation leaves by exception, so initialize or execute can end midway with buffers still
  // held; the release methods or the destructor free them.
  CheckLayerRenderCancelled(listener_);
}

template <class T>
bool GPUNBLayersPanoCreationExecutor<T>::Finish() {
  // Blocks until the commands already in queue 0 are done. It dereferences core_.env, so it may
  // only be called once the environment exists.
  return VQ::Ocl::Cl().Finish(core_.env->GetCommandQueue(0)) == CL_SUCCESS;
}

template <class T>
bool GPUNBLayersPanoCreationExecutor<T>::initialize() {
  if (!core_.request || !this->engine || !this->panoImage || !this->panoAlpha) return false;
  const Engine& e = *this->engine;
  // The counter goes through 20, 21, 23 and 25, but only 21 and 23 are reported; execute starts
  // again from 0.
  progress_ = 20;
  CheckCancel();
  const int w = e.Width(), h = e.Height();
  // Every buffer is sized from the first layer.
  for (std::size_t i = 0; i < e.LayerCount(); ++i) {
    const RenderImage<T>& l = e.Layer(i);
    // Colours and alpha are both checked because UploadLayer copies the same w x h rectangles out
    // of each.
    if (l.image.width() != w || l.image.height() != h || l.alpha.width() != w ||
        l.alpha.height() != h) {
      std::printf("[GPU NON-BLOCK-WISE LAYERS-BLEND] layer %d is not %d x %d\n",
                  static_cast<int>(i), w, h);
      return false;
    }
  }
  // An output that already has the right size keeps its old pixels for now; ReadBackPanorama later
  // overwrites each of them.
  if (this->panoImage->width() != w || this->panoImage->height() != h)
    this->panoImage->Resize(w, h, Rgb(T(0), T(0), T(0)));
  if (this->panoAlpha->width() != w || this->panoAlpha->height() != h)
    this->panoAlpha->Resize(w, h, T(0));
  if (!InitOpenCLEnv()) return false;
  CheckCancel();
  Report(++progress_);
  CheckCancel();
  // Kernels come before the buffers because AllocDeviceMemory runs the two fill kernels.
  if (!InitKernels()) {
    std::printf("FAIL TO INIT ALL OCL IMPLS\n");
    return false;
  }
  CheckCancel();
  progress_ += 2;
  Report(LoopReport(progress_));
  CheckCancel();
  // Parking happens before the allocation, so that on a device sharing host memory the layers'
  // pixels have made room when the buffers are created.
  parkLayers_ = DeviceInHostMemory();
  for (int i = 0; i < static_cast<int>(e.LayerCount()); ++i) ParkLayer(i);
  CheckCancel();
  if (!AllocDeviceMemory()) {
    std::printf("FAIL TO ALLOC ALL OCL MEM\n");
    return false;
  }
  CheckCancel();
  progress_ += 2;
  return true;
}

template <class T>
bool GPUNBLayersPanoCreationExecutor<T>::DeviceInHostMemory() const {
  if (!core_.env) return false;
  cl_bool unified = CL_FALSE;
  // A failed query counts as separate device memory, so the layers then simply stay loaded.
  return VQ::Ocl::Cl().GetDeviceInfo(core_.env->device(), CL_DEVICE_HOST_UNIFIED_MEMORY,
                                     sizeof(unified), &unified, nullptr) == CL_SUCCESS &&
         unified == CL_TRUE;
}

template <class T>
void GPUNBLayersPanoCreationExecutor<T>::ParkLayer(int i) {
  if (!parkLayers_) return;
  try {
    // Only std::runtime_error is absorbed below; an exception of another type reaches the caller.
    this->engine->ParkLayer(std::size_t(i));
  } catch (const std::runtime_error&) {
    // The layer stays in memory as it was: the blend goes on, only without the saving.
    parkLayers_ = false;
  }
}

template <class T>
bool GPUNBLayersPanoCreationExecutor<T>::InitKernels() {
  using namespace gpu_layers_detail;
  if (!core_.env) return false;
  const bool wide = depth() != 8;
  OCLGPUEnv* env = core_.env.get();
  // The wrapper type is taken from the slot itself, with decay_t removing the reference, so one
  // lambda serves every wrapper that has this constructor. The slot is filled even when Build
  // fails, and ReleaseKernels drops it later.
  auto make = [&](auto& slot, int record) {
    using K = typename std::decay_t<decltype(slot)>::element_type;
    slot = std::make_unique<K>(env, depth(), core_.binary(record), core_.binarySize(record));
    return slot->Build();
  };
  // One record yields two fill kernels: the plain build clears the one-channel panoRoi_, while
  // Build4 clears levels_, whose elements are four sums each.
  auto fill = [&](std::unique_ptr<FillZeroKernel>& slot, int type, bool vector) {
    slot = std::make_unique<FillZeroKernel>(env, type, core_.binary(kFill),
                                            core_.binarySize(kFill));
    return vector ? slot->Build4() : slot->Build();
  };
  // Scalar masks of the pixel type; sums of signed 16-bit (8-bit data) or int (16-bit).
  return core_.CreateKernels(
      {[&] { return fill(fillMask_, wide ? 16 : 8, false); },
       [&] { return fill(fillLevel_, wide ? 17 : 9, true); },
       [&] { return make(resizeMask_, kMask); }, [&] { return make(updateMasks_, kMask); },
       [&] { return make(downMask_, kDownMask); }, [&] { return make(downImage_, kDownImage); },
       [&] { return make(addLaplacian_, kLaplacian); },
       [&] { return make(addGaussian_, kGaussian); },
       [&] { return make(normalize_, kNormalize); },
       [&] { return make(reconstruct_, kReconstruct); }},
      [&] { ReleaseProgramBinaries(); }, [&] { DropKernel(fillMask_); });
}

template <class T>
bool GPUNBLayersPanoCreationExecutor<T>::CreatePlain(VQ::Ocl::ClMem& buffer, std::size_t bytes) {
  bool ok = false;
  // OpenCL rejects a buffer of size zero, so an empty request becomes one byte; deviceBytes_ still
  // adds the size asked for.
  cl_mem m = core_.env->CreateBuffer(CL_MEM_READ_WRITE, std::max<std::size_t>(bytes, 1), ok);
  // On failure the handle becomes null, so a stale buffer cannot be mistaken for the new one.
  buffer.reset(ok ? m : nullptr);
  if (ok) deviceBytes_ += bytes;
  return ok;
}

template <class T>
bool GPUNBLayersPanoCreationExecutor<T>::CreateProbed(VQ::Ocl::ClMem& buffer, std::size_t bytes,
                                                     const char* name) {
  // With 8-bit samples kPixelBytes is 4, so a one-pixel mask of 1 byte is probed with min(max(1,
  // 1), 4) = 1 byte, while an image buffer is probed with 4.
  const bool created = CreatePlain(buffer, bytes);
  // A buffer smaller than one staging element is read whole.
  return CheckAlloc(*core_.env, buffer.get(), created, name, staging_.data(),
                    std::min(std::max<std::size_t>(bytes, 1), kPixelBytes));
}

template <class T>
bool GPUNBLayersPanoCreationExecutor<T>::AllocDeviceMemory() {
  if (!core_.env) return false;
  const Engine& e = *this->engine;
  // For 8000 x 4000 pixels of 8-bit samples, whole is 32000000: projImg_ takes 128000000 bytes and
  // each of the three full-size masks 32000000. With 16-bit samples the figures double.
  const std::size_t whole = std::size_t(e.Width()) * std::size_t(e.Height());
  const std::size_t half = std::size_t(e.HalfWidth()) * std::size_t(e.HalfHeight());
  try {
    // Must precede the buffers, since CreateProbed hands this memory to the probe.
    staging_.assign(kStagingBytes, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!CreateProbed(projImg_, whole * kPixelBytes, "m_proj_img_mem") ||
      !CreateProbed(projMask_, whole * kMaskBytes, "m_proj_mask_mem") ||
      !CreateProbed(dsProjImg_, half * kPixelBytes, "m_ds_proj_img_mem") ||
      !CreateProbed(blendMask_, whole * kMaskBytes, "m_blend_mask_mem") ||
      !CreateProbed(dsBlendMask_, half * kMaskBytes, "m_ds_blend_mask_mem") ||
      !CreateProbed(panoRoi_, whole * kMaskBytes, "m_panoROI_mem"))
    return false;
  // Coverage is gathered in panoRoi_ over the layers, so it has to start at zero. The other five
  // buffers need no fill, because each is written for a layer before it is read.
  if (OnFirstQueue(*core_.env, *fillMask_).RunExact(panoRoi_.get(), static_cast<int>(whole)) !=
      0.0f)
    return false;
  const int levels = e.PyramidLevels();
  levels_.clear();
  levels_.resize(std::size_t(std::max(levels, 0)));
  // The sums are zeroed here and not in execute, so a further run needs a new initialize or it
  // would add to the old result. A level of 1000 x 500 takes 4000000 bytes for 8-bit samples. The
  // fill count n is in elements of four sums, not in bytes.
  for (int k = 0; k < levels; ++k) {
    const std::size_t n = std::size_t(e.LevelWidths()[k]) * std::size_t(e.LevelHeights()[k]);
    if (!CreatePlain(levels_[k], n * kLevelBytes) ||
        OnFirstQueue(*core_.env, *fillLevel_).Run(levels_[k].get(), static_cast<int>(n)) != 0.0f)
      return false;
  }
  // The fills were only enqueued, so their completion is awaited before success is returned.
  return Finish();
}

template <class T>
bool GPUNBLayersPanoCreationExecutor<T>::execute() {
  // Turns away a call made before initialize or after releaseOpenCL, which resets the buffers and
  // empties levels_.
  if (!core_.env || !projImg_ || !panoRoi_ || levels_.empty()) return false;
  const Engine& e = *this->engine;
  const int n = static_cast<int>(e.LayerCount());
  // Three layers give ceil(23.33) = 24, so they start at 0, 24 and 48 with thirds at +8 and +16,
  // and the cap turns 72 into 70. A hundred layers give a step of 1, and from the seventy-first on
  // they all start at 70.
  progressStep_ = std::max(1, static_cast<int>(std::ceil(70.0f / static_cast<float>(n))));
  progress_ = 0;
  for (int i = 0; i < n; ++i) {
    CheckCancel();
    Report(LoopReport(progress_));
    if (!UploadAndBlendLayer(i)) return false;
    CheckCancel();
    progress_ = std::min(70, progress_ + progressStep_);
  }
  CheckCancel();
  Report(std::max(70, LoopReport(progress_)));
  // The result is kept until the cancellation check has run, so a cancelled render throws even if
  // the kernel failed, instead of returning false.
  const bool normalised = NormalizePyramid();
  CheckCancel();
  if (!normalised) return false;
  Report(std::max(90, LoopReport(progress_)));
  if (!ReconstructPyramid()) return false;
  CheckCancel();
  Report(std::max(95, LoopReport(progress_)));
  CheckCancel();
  std::printf("Read Pano_MASK...\n");
  if (!ReadBackPanorama()) return false;
  CheckCancel();
  Report(100);
  return true;
}

template <class T>
bool GPUNBLayersPanoCreationExecutor<T>::UploadAndBlendLayer(int i) {
  const Engine& e = *this->engine;
  const int w = e.Width(), h = e.Height();
  CheckCancel();
  std::printf("[GPU NON-BLOCK-WISE LAYERS-BLEND] Upload and blend img%d\n", i);
  if (!UploadLayer(i)) return false;
  CheckCancel();
  // Only the reported value moves here; execute advances progress_ after the whole layer.
  Report(LoopReport(progress_ + progressStep_ / 3));
  if (!Finish() || !UploadSeamMask(i) || !Finish()) return false;
  CheckCancel();
  // blendMask_ arrives holding the resized seam mask and goes on to UpdatePyramid as this layer's
  // weight, so this run belongs between the two. panoRoi_ carries the coverage on from layer to
  // layer.
  if (!Finish() ||
      OnFirstQueue(*core_.env, *updateMasks_)
              .Run(projMask_.get(), panoRoi_.get(), blendMask_.get(), w, h) != 0.0f ||
      !Finish())
    return false;
  CheckCancel();
  Report(LoopReport(progress_ + (2 * progressStep_) / 3));
  CheckCancel();
  // The half-size pitch rounds up, so an odd width of 4001 gives rows of 2001 pixels.
  if (!UpdatePyramid(projImg_.get(), dsProjImg_.get(), blendMask_.get(), dsBlendMask_.get(), w,
                     (w + 1) / 2, e.PyramidLevels(), e.LevelWidths(), e.LevelHeights(), true))
    return false;
  CheckCancel();
  return Finish();
}

template <class T>
bool GPUNBLayersPanoCreationExecutor<T>::UploadLayer(int i) {
  using gpu_layers_detail::ForEachChunk;
  using gpu_layers_detail::Pixels;
  const Engine& e = *this->engine;
  const RenderImage<T>& layer = e.Layer(std::size_t(i));
  const int w = e.Width(), h = e.Height();
  OCLGPUEnv& env = *core_.env;
  const cl_command_queue q = env.GetCommandQueue(0);
  // The previous layer's kernels use projImg_ and projMask_, so the queue is drained before these
  // are overwritten.
  if (!Finish()) return false;
  T* stage = reinterpret_cast<T*>(staging_.data());
  // Colour pass: R, G, B and the alpha as the fourth channel.
  const bool colours = ForEachChunk(w, h, kChunk, [&](const IntRect& r, std::size_t first) {
    const int pw = r.x1 - r.x0 + 1, ph = r.y1 - r.y0 + 1;
    const IntRect to{0, 0, pw - 1, ph - 1};
    vigra::BasicImage<Rgb> rgb(pw, ph);
    vigra::BasicImage<T> alpha(pw, ph);
    CopyCachedRectToImage(layer.image, rgb, r, to);
    CopyCachedRectToImage(layer.alpha, alpha, r, to);
    const int count = Pixels(r);
    const Rgb* c = rgb.data();
    const T* a = alpha.data();
    for (int p = 0; p < count; ++p) {
      // Packs four samples per pixel without padding, which is the layout that kPixelBytes and the
      // byte offsets below assume.
      T* o = stage + std::size_t(p) * 4;
      o[0] = c[p][0];
      o[1] = c[p][1];
      o[2] = c[p][2];
      o[3] = a[p];
    }
    // The write blocks (CL_TRUE), so stage can be refilled for the next chunk at once. In an 8-bit
    // image 8000 wide, the second band starts at pixel 2616000 and therefore at byte 10464000.
    return env.WriteBuffer(q, projImg_.get(), CL_TRUE, first * kPixelBytes,
                           std::size_t(count) * kPixelBytes, stage, 0, nullptr, nullptr);
  });
  if (!colours) return false;
  // Alpha pass: four times as many mask elements fit the staging.
  const bool alphas = ForEachChunk(w, h, 4 * kChunk, [&](const IntRect& r, std::size_t first) {
    const int pw = r.x1 - r.x0 + 1, ph = r.y1 - r.y0 + 1;
    vigra::BasicImage<T> alpha(pw, ph);
    CopyCachedRectToImage(layer.alpha, alpha, r, IntRect{0, 0, pw - 1, ph - 1});
    // The alpha goes up a second time as a single channel because the mask kernel reads it from
    // projMask_, not from the fourth channel of projImg_.
    const std::size_t bytes = std::size_t(Pixels(r)) * kMaskBytes;
    std::memcpy(stage, alpha.data(), bytes);
    return env.WriteBuffer(q, projMask_.get(), CL_TRUE, first * kMaskBytes, bytes, stage, 0,
                           nullptr, nullptr);
  });
  if (!alphas || !Finish()) return false;
  // Read back unchanged, the layer's tiles are clean: they go without being written again.
  ParkLayer(i);
  return true;
}

template <class T>
bool GPUNBLayersPanoCreationExecutor<T>::UploadSeamMask(int i) {
  const Engine& e = *this->engine;
  const MaskImageRef<T>& seam = e.MosaicMaskOf(std::size_t(i));
  const int mw = seam.width(), mh = seam.height();
  OCLGPUEnv& env = *core_.env;
  // Layer 0 makes the buffer anew even if one is left from an earlier run, whose mask size may
  // have differed; later layers reuse it.
  if (i == 0 || !seamMask_) {
    if (!CreatePlain(seamMask_, std::size_t(mw) * std::size_t(mh) * kMaskBytes)) return false;
    seamHost_.resize(mw, mh);
  }
  // Layer 0's mask fixes the buffer; the engine gives every layer a mask of that size.
  if (mw != seamHost_.width() || mh != seamHost_.height()) {
    std::printf("[GPU NON-BLOCK-WISE LAYERS-BLEND] seam mask %d is not %d x %d\n", i,
                static_cast<int>(seamHost_.width()), static_cast<int>(seamHost_.height()));
    return false;
  }
  const IntRect all{0, 0, mw - 1, mh - 1};
  // The seam mask is copied into one contiguous image first, so that a single write can send it
  // whole.
  CopyCachedRectToImage(seam, seamHost_, all, all);
  if (!Finish() ||
      !env.WriteBuffer(env.GetCommandQueue(0), seamMask_.get(), CL_TRUE, 0,
                       std::size_t(mw) * std::size_t(mh) * kMaskBytes, seamHost_.data(), 0,
                       nullptr, nullptr))
    return false;
  // Overwrites the previous layer's weights in blendMask_ at panorama size: a 2000 x 1000 mask for
  // an 8000 x 4000 panorama is stretched four times each way.
  return OnFirstQueue(env, *resizeMask_)
             .Run(seamMask_.get(), blendMask_.get(), static_cast<std::uint32_t>(mw),
                  static_cast<std::uint32_t>(mh), static_cast<std::uint32_t>(e.Width()),
                  static_cast<std::uint32_t>(e.Height())) == 0.0f;
}

template <class T>
bool GPUNBLayersPanoCreationExecutor<T>::UpdatePyramid(cl_mem image, cl_mem halfImage,
                                                       cl_mem mask, cl_mem halfMask, int width,
                                                       int halfWidth, int levels,
                                                       const int* widths, const int* heights,
                                                       bool wrap) {
  OCLGPUEnv& env = *core_.env;
  auto u = [](int v) { return static_cast<cl_uint>(v); };
  // Each round downsamples level i - 1 into the other buffer pair and adds its Laplacian while
  // both levels are still held, as the next round overwrites the finer one. With levels = 4 the
  // destinations are half, full and half. The layer's full-size image and weight are destroyed on
  // the way.
  for (int i = 1; i < levels; ++i) {
    // Odd levels go to the half-size pair, even ones back to the full-size pair.
    const bool odd = i % 2 == 1;
    cl_mem srcImg = odd ? image : halfImage, dstImg = odd ? halfImage : image;
    cl_mem srcMask = odd ? mask : halfMask, dstMask = odd ? halfMask : mask;
    // A level keeps the pitch of the buffer it lies in, not its own width: a level 2 of 2000
    // pixels in a buffer 8000 wide has rows 8000 pixels apart.
    const int srcPitch = odd ? width : halfWidth, dstPitch = odd ? halfWidth : width;
    const int sw = widths[i - 1], sh = heights[i - 1], dw = widths[i], dh = heights[i];
    // Both downsampling steps come first because the Laplacian step needs the new dstImg as its
    // coarse level. It weights with srcMask, which has the finer level's size. The accumulator has
    // no padding, so its pitch is sw.
    if (!DownSampleMaskLevel(env, *downMask_, srcMask, dstMask, u(srcPitch), u(dstPitch), u(sw),
                             u(sh), u(dw), u(dh), wrap) ||
        !DownSampleImageLevel(env, *downImage_, srcImg, dstImg, u(srcPitch), u(dstPitch), u(sw),
                              u(sh), u(dw), u(dh), wrap) ||
        !AddLaplacianLevel(env, *addLaplacian_, dstImg, srcImg, srcMask, levels_[i - 1].get(),
                           u(dw), u(dh), u(sw), u(sh), u(dstPitch), u(srcPitch), u(sw), wrap))
      return false;
    // The coarsest level has no coarser one to subtract, so the image itself is added, weighted by
    // dstMask.
    if (i == levels - 1 &&
        !AddGaussianTopLevel(env, *addGaussian_, dstImg, dstMask, levels_[i].get(), dw, dh,
                             dstPitch, dw))
      return false;
  }
  return true;
}

template <class T>
bool GPUNBLayersPanoCreationExecutor<T>::NormalizePyramid() {
  const Engine& e = *this->engine;
  for (int k = 0; k < e.PyramidLevels(); ++k) {
    const cl_uint w = static_cast<cl_uint>(e.LevelWidths()[k]);
    const cl_uint h = static_cast<cl_uint>(e.LevelHeights()[k]);
    // Works in place and once per level, after the last layer; a layer added later would mix raw
    // sums with normalised values.
    if (OnFirstQueue(*core_.env, *normalize_).Run(levels_[k].get(), w, h, w) != 0.0f)
      return false;
  }
  return true;
}

template <class T>
bool GPUNBLayersPanoCreationExecutor<T>::ReconstructPyramid() {
  const Engine& e = *this->engine;
  const int* w = e.LevelWidths();
  const int* h = e.LevelHeights();
  auto u = [](int v) { return static_cast<cl_uint>(v); };
  // Runs from coarse to fine, since level k needs level k + 1 already collapsed: with four levels
  // k is 2, 1, 0. projImg_ can be the output because the last layer's pixels are no longer needed.
  for (int k = e.PyramidLevels() - 2; k >= 0; --k)
    if (OnFirstQueue(*core_.env, *reconstruct_)
            .Run(levels_[k + 1].get(), levels_[k].get(), projImg_.get(), panoRoi_.get(),
                 u(w[k + 1]), u(h[k + 1]), u(w[k]), u(h[k]), u(w[k + 1]), u(w[k]), u(e.Width()),
                 u(k), 0, 0, true) != 0.0f)
      return false;
  return true;
}

template <class T>
bool GPUNBLayersPanoCreationExecutor<T>::ReadBackPanorama() {
  using gpu_layers_detail::ForEachChunk;
  using gpu_layers_detail::Pixels;
  const Engine& e = *this->engine;
  OCLGPUEnv& env = *core_.env;
  const cl_command_queue q = env.GetCommandQueue(0);
  // Normalising and reconstructing were only enqueued, so the queue has to finish before projImg_
  // is read.
  if (!Finish()) return false;
  T* stage = reinterpret_cast<T*>(staging_.data());
  return ForEachChunk(e.Width(), e.Height(), kChunk, [&](const IntRect& r, std::size_t first) {
    const int count = Pixels(r);
    if (!env.ReadBuffer(q, projImg_.get(), CL_TRUE, first * kPixelBytes,
                        std::size_t(count) * kPixelBytes, stage, 0, nullptr, nullptr))
      return false;
    const int pw = r.x1 - r.x0 + 1, ph = r.y1 - r.y0 + 1;
    vigra::BasicImage<Rgb> rgb(pw, ph);
    vigra::BasicImage<T> alpha(pw, ph);
    // The temporaries are exactly the size of the chunk, so one running index from row 0 covers
    // all its rows in the order of the staging.
    Rgb* c = rgb[0];
    T* a = alpha[0];
    for (int p = 0; p < count; ++p) {
      const T* s = stage + std::size_t(p) * 4;
      c[p] = Rgb(s[0], s[1], s[2]);
      a[p] = s[3];
    }
    const IntRect from{0, 0, pw - 1, ph - 1};
    // Mirrors the upload: the chunk starts at the origin of the temporaries and lands at r in the
    // panorama.
    CopyImageRectToCached(rgb, *this->panoImage, from, r);
    CopyImageRectToCached(alpha, *this->panoAlpha, from, r);
    return true;
  });
}

template <class T>
bool GPUNBLayersPanoCreationExecutor<T>::ReleaseProgramBinaries() {
  // InitKernels also passes this method to CreateKernels as a callback, so it can run before the
  // destructor calls it again.
  core_.FreeBinaries();
  std::printf("Release KBOs of GPUNBLayersPanoCreationExecutor in success!\n");
  return true;
}

template <class T>
void GPUNBLayersPanoCreationExecutor<T>::ReleaseKernels() {
  // Queued runs may still use the kernels, so the queue is drained before they are dropped.
  core_.FinishQueue();
  DropKernel(fillMask_);
  DropKernel(fillLevel_);
  DropKernel(resizeMask_);
  DropKernel(updateMasks_);
  DropKernel(downMask_);
  DropKernel(downImage_);
  DropKernel(addLaplacian_);
  DropKernel(addGaussian_);
  DropKernel(normalize_);
  DropKernel(reconstruct_);
}

template <class T>
void GPUNBLayersPanoCreationExecutor<T>::ReleaseDeviceMemory() {
  // Without a request nothing was allocated, and the closing line is not printed either.
  if (!core_.request) return;
  staging_.clear();
  // clear alone would keep the 10 MiB capacity; this asks for it to be given back.
  staging_.shrink_to_fit();
  projImg_.reset();
  projMask_.reset();
  blendMask_.reset();
  dsBlendMask_.reset();
  panoRoi_.reset();
  dsProjImg_.reset();
  for (VQ::Ocl::ClMem& level : levels_) level.reset();
  levels_.clear();
  seamMask_.reset();
  seamHost_.resize(0, 0);
  deviceBytes_ = 0;
  // The environment goes after every buffer above, since they were created through it.
  core_.DestroyEnv();
  core_.FreeSources();
  std::printf("Release OCL Mems of GPUNB_LAYERS in success!\n");
}

template <class T>
bool GPUNBLayersPanoCreationExecutor<T>::releaseOpenCL() {
  ReleaseKernels();
  ReleaseDeviceMemory();
  return true;
}

}  // namespace VigraPanoRender
