#pragma once
// The four GPU executors: whole-image multi-band (GPUNB) and feather (GPUNBFB), strip-wise
// multi-band (GPUBW) and feather (GPUBWFB): their construction, program records and kernel
// lists, kernel creation with the cache check (InitOpenCLEnv, InitKernels) and their release.
// All four render on the device; an OpenCL failure makes initialize or execute false, so the
// mode loop renders the next mode.
//
// Release (releaseOpenCL, called by the destructor only): the kernels, then the device memory
// with the environment and the deciphered sources; every step skips what does not exist and
// prints its line, so an executor can be destroyed from any state.
//
// Threads: as every executor (pano_executor.h).
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <vigra/tinyvector.hxx>

#include "oclgpubaseitem/cl_api.h"
#include "oclgpubaseitem/gpu_device_info.h"
#include "oclgpubaseitem/linear_buffer.h"
#include "oclgpubaseitem/wrappers/bilinear_kernels.h"
#include "oclgpubaseitem/wrappers/blend_kernels.h"
#include "oclgpubaseitem/wrappers/fill_zero_kernel.h"
#include "oclgpubaseitem/wrappers/mask_kernels.h"
#include "oclgpubaseitem/wrappers/projection_kernels.h"
#include "oclgpubaseitem/wrappers/pyramid_kernels.h"
#include "render/executors/cpu/feather/feather_steps.h"
#include "render/executors/gpu/gpu_executor_core.h"
#include "render/executors/gpu/gpu_strip_projector.h"
#include "render/executors/gpu/gpu_strip_steps.h"
#include "render/executors/pano_executor.h"

namespace VigraPanoRender {

template <class T>
class GpuExecutorBase : public CachedPanoExecutor<T> {
 public:
  using Listener = zedadudazev::PanoRender::PanoRenderProgressListener;
  // Kernels, then memory; always true.
  bool releaseOpenCL() final {
    core_.FinishQueue();
    ReleaseKernels();
    ReleaseDeviceMemory();
    return true;
  }
  // Frees every program binary (in the class's order) and prints the class's line; true.
  bool ReleaseProgramBinaries();
  virtual void ReleaseKernels() = 0;
  virtual void ReleaseDeviceMemory() = 0;
  // Environment and kernels; false when either fails (initialize's first two steps).
  bool InitOpenCLEnv() { return core_.InitEnv(envFailLine_); }
  virtual bool InitKernels() = 0;

  const GpuExecutorCore& core() const { return core_; }
  const char* className() const { return className_; }
  int depth() const { return GpuDepthOf<T>(); }

 protected:
  // What tells the four classes apart besides their kernels: the class name, the line of the
  // binary release and its record order (empty: array order), and whether a failed
  // environment prints "FAIL TO INIT OCL ENV".
  struct Texts {
    const char* className;
    const char* binariesLine;
    std::vector<int> binaryOrder;
    bool envFailLine;
  };
  GpuExecutorBase(PanoDirector<T>* director, CachedPanoImage<T>* image,
                  CachedPanoAlpha<T>* alpha, Listener* listener, GpuDeviceInfo* request,
                  int programCount, bool keepSourceFolder, Texts texts)
      : CachedPanoExecutor<T>(director, image, alpha),
        listener_(listener),
        core_(request, programCount, keepSourceFolder),
        className_(texts.className),
        binariesLine_(texts.binariesLine),
        binaryOrder_(std::move(texts.binaryOrder)),
        envFailLine_(texts.envFailLine) {}
  // A wrapper of `record`'s binary with the kernels' depth, built.
  template <class K>
  bool Make(std::unique_ptr<K>& slot, int record) {
    slot = std::make_unique<K>(core_.env.get(), depth(), core_.binary(record),
                               core_.binarySize(record));
    return slot->Build();
  }
  // A zero fill of element type `type`, scalar or four-element.
  bool MakeFill(std::unique_ptr<FillZeroKernel>& slot, int record, int type, bool vector);

  Listener* listener_;  // may be null; not owned
  GpuExecutorCore core_;

 private:
  const char* className_;
  const char* binariesLine_;
  std::vector<int> binaryOrder_;
  bool envFailLine_;
};

// Releases a wrapper that exists (release, then free).
template <class K>
void DropKernel(std::unique_ptr<K>& k) {
  if (k) k->Release();
  k.reset();
}

// Renders the whole window on the device: every photo is projected there, its Laplacian
// pyramid added, weighted by its blend mask, into device levels (and into the pole views'
// levels when the director plans them), and after the last photo the levels are normalised,
// collapsed, the pole views pasted into the polar rows and the panorama read back once. The
// blend masks are the CPU whole-image render's (seam mask stretched, cut to coverage, pixels
// left to no photo handed over), so both give the same coverage. Any failed transfer, kernel
// run or buffer makes initialize or execute false; cancellation throws.
template <class T>
class GPUNBPanoCreationExecutor final : public GpuExecutorBase<T> {
 public:
  using Listener = typename GpuExecutorBase<T>::Listener;
  GPUNBPanoCreationExecutor(PanoDirector<T>* director, CachedPanoImage<T>* image,
                            CachedPanoAlpha<T>* alpha, Listener* listener,
                            GpuDeviceInfo* request);
  ~GPUNBPanoCreationExecutor() override;
  // Environment, kernels (with the cache check) and every device buffer, each probed.
  bool initialize() override;
  bool execute() override;
  void ReleaseKernels() override;
  void ReleaseDeviceMemory() override;
  bool InitKernels() override;

  // Read access for tests and diagnostics.
  int Progress() const { return static_cast<int>(progress_); }
  int ProgressStep() const { return progressStep_; }
  // Named device buffers that exist (the pyramid levels not counted), and the bytes of all
  // device buffers including the levels.
  int DeviceBufferCount() const;
  std::uint64_t DeviceBytes() const { return deviceBytes_; }
  bool HasVirtualViewBuffers() const { return views_; }

 private:
  using Level = VQ::Ocl::ClMem;
  // Staging, then the buffers in their order, each probed; false at the first failure.
  bool AllocAllOCLMems();
  // A new device buffer probed by CheckAlloc (null name: not probed); false on failure.
  bool Create(VQ::Ocl::ClMem& slot, std::size_t bytes, const char* name,
              cl_mem_flags flags = CL_MEM_READ_WRITE);
  bool CreateLevels(std::vector<Level>& levels, int count, const int* w, const int* h);
  bool ProjectAndBlendImage(int i);
  // Photo i (its exclusion mask in the fourth channel) projected into `rect` (window
  // coordinates, inclusive) of the cleared projected image and mask.
  bool UploadAndProjectImage(int i, const IntRect& rect, float gain);
  // Photo i's blend mask at window size, as the CPU whole-image render makes it.
  bool ComputeBlendMask(int i);
  // The projected photo into the planned pole views and their levels.
  bool AccumulateViews();
  // The pole view turned up or down and its view-to-panorama (or the reverse) record written
  // into the parameter buffer.
  bool TurnView(bool zenith, bool viewToPano);
  bool ProjectToVirtualZenithNadir(bool zenith);
  bool UpdatePyramid(cl_mem image, cl_mem halfImage, cl_mem mask, cl_mem halfMask,
                     std::vector<Level>& levels, int width, int halfWidth, int count,
                     const int* w, const int* h, bool wrap);
  bool NormalizePyramid(std::vector<Level>& levels, int count, const int* w, const int* h);
  bool ReconstructPyramid(std::vector<Level>& levels, cl_mem image, int width, cl_mem mask,
                          int count, const int* w, const int* h, bool wrap);
  bool FinishVirtualView(bool zenith);
  // Pixels that the photos cover fully but no blend mask took, each given to the first photo
  // that covers it, as the CPU whole-image render does; the rest are left uncovered.
  bool BlendUnassignedPixels();
  // A whole window-sized mask between a device buffer and host memory.
  bool ReadMask(cl_mem buffer, vigra::BasicImage<T>& mask);
  bool WriteMask(cl_mem buffer, const vigra::BasicImage<T>& mask);
  // The panorama from the device into the outputs; with `part`, that rectangle only.
  bool ReadBackPanorama(const IntRect* part = nullptr);

  std::unique_ptr<FillZeroKernel> fillMask_, fillImage_, fillLevel_;
  std::unique_ptr<ProjImageKernel> proj_;
  std::unique_ptr<ResizeMaskBLKernel> resizeMask_;
  std::unique_ptr<CropMaskKernel> cropMask_;
  std::unique_ptr<UpdateMasksKernel> updateMasks_;
  std::unique_ptr<GaussianDownSampleMaskBlockWiseKernel> downMask_;
  std::unique_ptr<GaussianDownSampleImageBlockWiseKernel4> downImage_;
  std::unique_ptr<AddLaplacianLayerToPyramidBlockWiseKernel4> addLaplacian_;
  std::unique_ptr<AddGaussianLayerToPyramidKernel> addGaussian_;
  std::unique_ptr<NormalizeAccumPyramidBlockWiseKernel4> normalize_;
  std::unique_ptr<ReconstructUpperLayerBlockWiseKernel4> reconstruct_;
  std::unique_ptr<CreateVirtualZenithNadirKernel> virtualView_;
  std::unique_ptr<FeatherBlendVZNtoPanoramaKernel> blendVirtualView_;

  VQ::Ocl::ClMem upsampleMask_, orgImg_, params_, projImg_, projMask_, dsProjImg_, blendMask_,
      dsBlendMask_, panoROI_, vznImg_, vznMask_, dsVznImg_, vznBlendMask_, dsVznBlendMask_,
      vzUnion_, vnUnion_, workMask_;
  std::vector<Level> levels_, zenithLevels_, nadirLevels_;
  std::vector<unsigned char> staging_;  // the host staging buffer
  std::size_t capacity_ = 0;            // its pixels of four samples
  vigra::BasicImage<T> workHost_;       // the working-size seam mask
  int srcWidth_ = 0, srcHeight_ = 0;
  unsigned int progress_ = 0;
  int progressStep_ = 0;
  bool views_ = false;
  std::uint64_t deviceBytes_ = 0;
};

template <class T>
class GPUNBFBPanoCreationExecutor final : public GpuExecutorBase<T> {
 public:
  using Listener = typename GpuExecutorBase<T>::Listener;
  GPUNBFBPanoCreationExecutor(PanoDirector<T>* director, CachedPanoImage<T>* image,
                              CachedPanoAlpha<T>* alpha, Listener* listener,
                              GpuDeviceInfo* request);
  ~GPUNBFBPanoCreationExecutor() override;
  // Environment, kernels and the device buffers, each probed by CheckAlloc; the output sized
  // to the render. False at the first failure; cancellation throws.
  bool initialize() override;
  // Each photo projected, feather-weighted and added into the sums on the device; the sums
  // normalised and read back once (a single photo goes straight to the output). Any failed
  // transfer or kernel run is false; cancellation throws.
  bool execute() override;
  void ReleaseKernels() override;
  void ReleaseDeviceMemory() override;
  bool InitKernels() override;

  int Progress() const { return progress_; }
  int ProgressStep() const { return step_; }
  // Device buffers that exist now.
  int DeviceBufferCount() const;

 private:
  bool AllocDeviceMemory();
  bool ProjectAndBlendImage(int i);
  // Photo i into the projected image and mask over `box` (render window, inclusive); with one
  // photo the projection is read straight into the output.
  bool UploadAndProjectImage(int i, const IntRect& box, bool useMask, float gain);
  // Photo i's feather weights at render size in the feather mask buffer.
  bool ComputeFeatherMask(int i);
  // The working-size host mask resized into `dest` (dw x dh).
  bool UploadAndResizeMask(cl_mem dest, int dw, int dh);
  bool ReadBackPanorama();
  void Report(int percent);

  std::unique_ptr<FillZeroKernel> fillAccum_, fillMask_, fillImage_;
  std::unique_ptr<ProjImageKernel> proj_;
  std::unique_ptr<ResizeMaskBLKernel> resizeMask_;
  std::unique_ptr<CropMaskKernel> cropMask_;
  std::unique_ptr<FeatherBlendAccumKernel> accum_;
  std::unique_ptr<FeatherBlendNormalizeKernel> normalize_;
  VQ::Ocl::ClMem canvasMask_, srcImage_, projImage_, projMask_, sums_, featherMask_, workMask_;
  std::vector<T> staging_;       // four samples per pixel
  vigra::BasicImage<T> workHost_;  // the working-size feather mask on its way up
  std::size_t stagingPixels_ = 0;
  int progress_ = 0, step_ = 0, srcWidth_ = 0, srcHeight_ = 0;
};

// Renders like the CPU strip-wise executor, with the same masks, strips and pole views, but
// projects every strip and walks the main pyramid on the device: one photo and W-wide strips
// of block lines / up lines rows live there, everything render-sized stays in cached images.
// The pole views' pyramids go through the device too, in strip buffers of their own sized to
// the view. Any failed transfer, kernel run or buffer makes initialize or execute false (the
// failing step is printed); cancellation throws.
template <class T>
class GPUBWPanoCreationExecutor final : public GpuExecutorBase<T> {
 public:
  using Listener = typename GpuExecutorBase<T>::Listener;
  GPUBWPanoCreationExecutor(PanoDirector<T>* director, CachedPanoImage<T>* image,
                            CachedPanoAlpha<T>* alpha, Listener* listener,
                            GpuDeviceInfo* request);
  ~GPUBWPanoCreationExecutor() override;
  // Environment, kernels, the strip render's cached images (the output cleared) and the
  // device buffers; the strip budget is the director's GPU block size.
  bool initialize() override;
  bool execute() override;
  void ReleaseKernels() override;
  void ReleaseDeviceMemory() override;
  bool InitKernels() override;
  // Seconds spent packing and unpacking host-device transfers.
  float transferSeconds() const { return timing_.totalSeconds; }
  int BlockLines() const { return blockLines_; }
  int UpLines() const { return upLines_; }
  // The pole views' strip rows; 0 without a planned view.
  int PatchBlockLines() const { return patchBlockLines_; }
  // Strip rows of the device budget of blockMB MiB over a width x height panorama, as the CPU
  // strip-wise executor sizes its strips (16-bit strips half as tall), printed with the
  // "[GPU BLOCK-WISE INFO]" line. The pole patches (side x side) take the whole budget at
  // either depth and print nothing.
  static void PlanStrips(std::int64_t blockMB, int width, int height, int& blockLines,
                         int& upLines);
  static void PlanPatchStrips(std::int64_t blockMB, int side, int& blockLines, int& upLines);

 private:
  class Strips;
  // The device buffers of the plan; false (with its line) at the first that fails.
  bool AllocDeviceMemory();
  // One strip of photo i projected on the device and pasted over the box's columns.
  bool ProjectStripOnDevice(int i, vigra::CachedFileImage<vigra::RGBValue<T>>& image,
                            vigra::CachedFileImage<T>& mask, const IntRect& strip,
                            const IntRect& box, bool useMask, float gain);

  std::unique_ptr<FillZeroKernel> fill_;
  std::unique_ptr<ProjBlockImageKernel> proj_;
  std::unique_ptr<GaussianDownSampleMaskBlockWiseKernel> downMask_;
  std::unique_ptr<GaussianDownSampleImageBlockWiseKernel> downImage_;
  std::unique_ptr<AddLaplacianLayerToPyramidBlockWiseKernel> addLaplacian_;
  std::unique_ptr<NormalizeAccumPyramidBlockWiseKernel> normalize_;
  std::unique_ptr<ReconstructUpperLayerBlockWiseKernel> reconstruct_;
  // The cached images the pole-view steps read: the view and its half-size set.
  struct PatchImages {
    vigra::CachedFileImage<vigra::RGBValue<T>> image, halfImage;
    vigra::CachedFileImage<T> mask, halfMask, blend, halfBlend;
  };
  std::unique_ptr<Strips> strips_;
  std::unique_ptr<GpuStripSteps<T>> steps_, patchSteps_;
  GpuStripProjector<T> projector_;
  VQ::Ocl::ClMem blockImage_, blockMask_, upMask_, upImage_, srcImage_, srcMask_, roi_, crop_,
      projection_, weight_, pyramid_, lowpass_;
  VQ::Ocl::ClMem patchBlockImage_, patchBlockMask_, patchUpMask_, patchUpImage_, patchWeight_,
      patchPyramid_, patchLowpass_;
  PatchImages patch_;
  int patchBlockLines_ = 0, patchUpLines_ = 0;
  int blockLines_ = 0, upLines_ = 0;
  TransferTiming timing_;
};

// Renders like the CPU strip-wise feather executor, with the same feather weights, strips and
// progress, but projects every strip, adds it into the sums and divides the sums on the
// device: one photo and W-wide strips of block lines rows live there; the sums stay in cached
// images and travel as packed strips (red, green, blue sums and the weight sum per pixel). A
// single photo goes straight into the output. Any failed transfer, kernel run or buffer makes
// initialize or execute false (the failing step is printed); cancellation throws.
template <class T>
class GPUBWFBPanoCreationExecutor final : public GpuExecutorBase<T> {
 public:
  using Listener = typename GpuExecutorBase<T>::Listener;
  using Sum = FeatherSumOf<T>;
  using RgbSum = vigra::RGBValue<Sum>;
  using Packed = vigra::TinyVector<Sum, 4>;
  GPUBWFBPanoCreationExecutor(PanoDirector<T>* director, CachedPanoImage<T>* image,
                              CachedPanoAlpha<T>* alpha, Listener* listener,
                              GpuDeviceInfo* request);
  ~GPUBWFBPanoCreationExecutor() override;
  // Environment, kernels, the strip render's cached images (the output cleared) and the
  // device buffers; the strip budget is the director's GPU block size.
  bool initialize() override;
  bool execute() override;
  void ReleaseKernels() override;
  void ReleaseDeviceMemory() override;
  bool InitKernels() override;
  int BlockLines() const { return blockLines_; }
  // Seconds spent packing and moving host-device transfers.
  float transferSeconds() const { return timing_.totalSeconds; }

  // The sums of `band` (inclusive, same coordinates in all three images) packed into `packed`,
  // and back.
  static void PackSums(const vigra::BasicImage<Sum>& weights,
                       const vigra::BasicImage<RgbSum>& sums, vigra::BasicImage<Packed>& packed,
                       const IntRect& band);
  static void UnpackSums(const vigra::BasicImage<Packed>& packed,
                         vigra::BasicImage<Sum>& weights, vigra::BasicImage<RgbSum>& sums,
                         const IntRect& band);

 private:
  class Strips;
  // The device buffers of the plan; false (with its line) at the first that fails.
  bool AllocDeviceMemory();
  // The projected strip in the block buffers, weighted by `feather`, added into the sums over
  // `band` (strip coordinates) on the device.
  bool AccumulateOnDevice(const IntRect& band, const vigra::BasicImage<T>& feather,
                          vigra::BasicImage<Sum>& weights, vigra::BasicImage<RgbSum>& sums);
  // The first `rows` rows of the sums divided into image and mask on the device.
  bool NormalizeOnDevice(int rows, const vigra::BasicImage<Sum>& weights,
                         const vigra::BasicImage<RgbSum>& sums,
                         vigra::BasicImage<vigra::RGBValue<T>>& image,
                         vigra::BasicImage<T>& mask);

  std::unique_ptr<FillZeroKernel> fillAccum_, fillMask_;
  std::unique_ptr<ProjBlockImageKernel> proj_;
  std::unique_ptr<FeatherBlendAccumKernel> accum_;
  std::unique_ptr<FeatherBlendNormalizeKernel> normalize_;
  std::unique_ptr<RGBAToRGBAndAlphaKernel> split_;
  std::unique_ptr<RGBAndAlphaToRGBAKernel> join_;
  std::unique_ptr<Strips> strips_;
  GpuStripProjector<T> projector_;
  VQ::Ocl::ClMem srcImage_, srcMask_, blockImage_, blockMask_, blockFeather_, blockRgba_,
      blockAccum_, roi_, crop_, projection_;
  vigra::BasicImage<Packed> packedStage_;
  int blockLines_ = 0;
  TransferTiming timing_;
};

}  // namespace VigraPanoRender

#define VQ_GPU_EXECUTOR_EXTERN(T)                                     \
  extern template class VigraPanoRender::GpuExecutorBase<T>;          \
  extern template class VigraPanoRender::GPUNBPanoCreationExecutor<T>;   \
  extern template class VigraPanoRender::GPUNBFBPanoCreationExecutor<T>; \
  extern template class VigraPanoRender::GPUBWPanoCreationExecutor<T>;   \
  extern template class VigraPanoRender::GPUBWFBPanoCreationExecutor<T>;
VQ_GPU_EXECUTOR_EXTERN(vigra::UInt8)
VQ_GPU_EXECUTOR_EXTERN(vigra::UInt16)
#undef VQ_GPU_EXECUTOR_EXTERN
