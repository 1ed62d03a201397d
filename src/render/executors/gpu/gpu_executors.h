#pragma once
// The four GPU executors: whole-image multi-band (GPUNB) and feather (GPUNBFB), strip-wise
// multi-band (GPUBW) and feather (GPUBWFB): their construction, program records and kernel
// lists, kernel creation with the cache check (InitOpenCLEnv, InitKernels) and their release.
// The strip-wise multi-band and whole-image feather executors render on the device; the other
// two say in initialize that their device rendering is not in this build yet and fail, so the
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

#include "oclgpubaseitem/cl_api.h"
#include "oclgpubaseitem/gpu_device_info.h"
#include "oclgpubaseitem/linear_buffer.h"
#include "oclgpubaseitem/wrappers/bilinear_kernels.h"
#include "oclgpubaseitem/wrappers/blend_kernels.h"
#include "oclgpubaseitem/wrappers/fill_zero_kernel.h"
#include "oclgpubaseitem/wrappers/mask_kernels.h"
#include "oclgpubaseitem/wrappers/projection_kernels.h"
#include "oclgpubaseitem/wrappers/pyramid_kernels.h"
#include "render/executors/gpu/gpu_executor_core.h"
#include "render/executors/gpu/gpu_strip_steps.h"
#include "render/executors/pano_executor.h"

namespace VigraPanoRender {

template <class T>
class GpuExecutorBase : public CachedPanoExecutor<T> {
 public:
  using Listener = zedadudazev::PanoRender::PanoRenderProgressListener;
  // Kernels, then memory; always true.
  bool releaseOpenCL() final {
    ReleaseKernels();
    ReleaseDeviceMemory();
    return true;
  }
  // Says that this class renders nothing on the device yet; false.
  bool initialize() override;
  bool execute() override { return false; }
  // Frees every program binary (in the class's order) and prints the class's line; true.
  bool ReleaseProgramBinaries();
  virtual void ReleaseKernels() = 0;
  virtual void ReleaseDeviceMemory() = 0;
  // Environment and kernels; false when either fails (initialize's first two steps).
  bool InitOpenCLEnv() { return core_.InitEnv(envFailLine_); }
  virtual bool InitKernels() = 0;

  const GpuExecutorCore& core() const { return core_; }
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

template <class T>
class GPUNBPanoCreationExecutor final : public GpuExecutorBase<T> {
 public:
  using Listener = typename GpuExecutorBase<T>::Listener;
  GPUNBPanoCreationExecutor(PanoDirector<T>* director, CachedPanoImage<T>* image,
                            CachedPanoAlpha<T>* alpha, Listener* listener,
                            GpuDeviceInfo* request);
  ~GPUNBPanoCreationExecutor() override;
  void ReleaseKernels() override;
  void ReleaseDeviceMemory() override;
  bool InitKernels() override;

 private:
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
// The pole views' pyramids are blended on the host. Any failed transfer, kernel run or buffer
// makes initialize or execute false (the failing step is printed); cancellation throws.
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
  // Photo i, its alpha when it masks, and its projection record on the device (once per
  // photo in a row).
  bool UploadPhoto(int i, bool useMask);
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
  std::unique_ptr<Strips> strips_;
  std::unique_ptr<GpuStripSteps<T>> steps_;
  VQ::Ocl::ClMem blockImage_, blockMask_, upMask_, upImage_, srcImage_, srcMask_, roi_, crop_,
      projection_, weight_, pyramid_, lowpass_;
  vigra::BasicImage<vigra::RGBValue<T>> imageStage_;
  vigra::BasicImage<T> maskStage_;
  int blockLines_ = 0, upLines_ = 0, srcWidth_ = 0, srcHeight_ = 0;
  int uploaded_ = -1;  // the photo on the device
  bool uploadedMask_ = false;
  TransferTiming timing_;
};

template <class T>
class GPUBWFBPanoCreationExecutor final : public GpuExecutorBase<T> {
 public:
  using Listener = typename GpuExecutorBase<T>::Listener;
  GPUBWFBPanoCreationExecutor(PanoDirector<T>* director, CachedPanoImage<T>* image,
                              CachedPanoAlpha<T>* alpha, Listener* listener,
                              GpuDeviceInfo* request);
  ~GPUBWFBPanoCreationExecutor() override;
  void ReleaseKernels() override;
  void ReleaseDeviceMemory() override;
  bool InitKernels() override;

 private:
  std::unique_ptr<FillZeroKernel> fillAccum_, fillMask_;
  std::unique_ptr<ProjBlockImageKernel> proj_;
  std::unique_ptr<FeatherBlendAccumKernel> accum_;
  std::unique_ptr<FeatherBlendNormalizeKernel> normalize_;
  std::unique_ptr<RGBAToRGBAndAlphaKernel> split_;
  std::unique_ptr<RGBAndAlphaToRGBAKernel> join_;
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
