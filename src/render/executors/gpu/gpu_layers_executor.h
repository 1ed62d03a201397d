#pragma once
// The GPU layer executor of the layered render: the panorama-sized layers are uploaded one by
// one as RGBA (alpha in the fourth channel), each weighted by its mosaic mask (uploaded at the
// working size and resized bilinearly on the device) and added to one accumulated pyramid on
// the device; after the last layer the pyramid is normalised and collapsed, always wrapping
// around horizontally, under the union of the layers' coverage, and read back into the output.
//
// Progress: 21 and 23 during initialize; per layer the running percent (from 0), plus a third
// and two thirds of the step, the step being max(1, ceil(70 / n)) and the percent capped at 70;
// then 70, 90, 95 and 100.
//
// Failures: any failed buffer, transfer or kernel run prints its line and makes initialize or
// execute false (the engine then blends on the CPU); a cancellation throws
// "LAYER-PanoRender cancelled!". Without a GPU request initialize is false at once.
//
// Host memory: on a device whose buffers are host memory (CL_DEVICE_HOST_UNIFIED_MEMORY), the
// layers wait in their swap files while the device holds the pyramid, each read back for its
// upload only; their pixels do not change.
//
// Release (the destructor; releaseOpenCL does the last two steps): the program binaries, the
// kernels, then the buffers, the environment and the deciphered kernel files. Every step skips
// what is gone, so releaseOpenCL followed by the destructor releases nothing twice.
//
// Threads: the render job's thread, like every executor.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <vigra/basicimage.hxx>

#include "oclgpubaseitem/cl_api.h"
#include "oclgpubaseitem/gpu_device_info.h"
#include "oclgpubaseitem/wrappers/bilinear_kernels.h"
#include "oclgpubaseitem/wrappers/fill_zero_kernel.h"
#include "oclgpubaseitem/wrappers/mask_kernels.h"
#include "oclgpubaseitem/wrappers/pyramid_kernels.h"
#include "render/executors/gpu/gpu_executor_core.h"
#include "render/executors/layers_executor_factory.h"

namespace VigraPanoRender {

template <class T>
class GPUNBLayersPanoCreationExecutor final : public CachedLayersExecutor<T> {
 public:
  using Engine = LayersPanoRenderEngine<T>;
  using Listener = zedadudazev::PanoRender::LayersPanoRenderProgressListener;

  // No OpenCL call; the kernel files are deciphered only when a request is given.
  GPUNBLayersPanoCreationExecutor(Engine* engine, CachedPanoImage<T>* panoImage,
                                  CachedPanoAlpha<T>* panoAlpha, Listener* listener,
                                  GpuDeviceInfo* request);
  ~GPUNBLayersPanoCreationExecutor() override;

  bool initialize() override;
  bool execute() override;
  // Kernels, then buffers and environment; true.
  bool releaseOpenCL() override;

  bool InitOpenCLEnv() { return core_.InitEnv(true); }
  bool InitKernels();
  bool AllocDeviceMemory();
  // Frees the program binaries and prints the class's line; true.
  bool ReleaseProgramBinaries();
  void ReleaseKernels();
  void ReleaseDeviceMemory();

  const GpuExecutorCore& core() const { return core_; }
  int depth() const { return GpuDepthOf<T>(); }
  int Progress() const { return progress_; }
  int ProgressStep() const { return progressStep_; }
  // Bytes of device memory the executor holds now.
  std::uint64_t DeviceBytes() const { return deviceBytes_; }
  // The device's buffers are host memory; false without an environment.
  bool DeviceInHostMemory() const;

 private:
  using Rgb = vigra::RGBValue<T>;
  static constexpr std::size_t kStagingBytes = std::size_t(10) << 20;
  static constexpr std::size_t kPixelBytes = 4 * sizeof(T);
  static constexpr std::size_t kMaskBytes = sizeof(T);
  static constexpr std::size_t kLevelBytes = 8 * sizeof(T);  // four short or int sums
  // Staging capacity in device pixels.
  static constexpr std::size_t kChunk = kStagingBytes / kPixelBytes;

  bool UploadAndBlendLayer(int i);
  // Layer i to its swap files when parkLayers_; a failed write ends the parking.
  void ParkLayer(int i);
  bool UploadLayer(int i);
  bool UploadSeamMask(int i);
  bool UpdatePyramid(cl_mem image, cl_mem halfImage, cl_mem mask, cl_mem halfMask, int width,
                     int halfWidth, int levels, const int* widths, const int* heights,
                     bool wrap);
  bool NormalizePyramid();
  bool ReconstructPyramid();
  bool ReadBackPanorama();
  // A read-write buffer of `bytes`, probed; false (with the probe's line) on failure.
  bool CreateProbed(VQ::Ocl::ClMem& buffer, std::size_t bytes, const char* name);
  bool CreatePlain(VQ::Ocl::ClMem& buffer, std::size_t bytes);
  bool Finish();
  void Report(int percent);
  void CheckCancel();

  Listener* listener_;  // may be null; not owned
  GpuExecutorCore core_;
  int progressStep_ = 0;
  int progress_ = 0;

  std::unique_ptr<FillZeroKernel> fillMask_, fillLevel_;
  std::unique_ptr<ResizeMaskBLKernel> resizeMask_;
  std::unique_ptr<UpdateMasksKernel> updateMasks_;
  std::unique_ptr<GaussianDownSampleMaskBlockWiseKernel> downMask_;
  std::unique_ptr<GaussianDownSampleImageBlockWiseKernel4> downImage_;
  std::unique_ptr<AddLaplacianLayerToPyramidBlockWiseKernel4> addLaplacian_;
  std::unique_ptr<AddGaussianLayerToPyramidKernel> addGaussian_;
  std::unique_ptr<NormalizeAccumPyramidBlockWiseKernel4> normalize_;
  std::unique_ptr<ReconstructUpperLayerBlockWiseKernel4> reconstruct_;

  std::vector<unsigned char> staging_;
  VQ::Ocl::ClMem projImg_, projMask_, dsProjImg_, blendMask_, dsBlendMask_, panoRoi_;
  std::vector<VQ::Ocl::ClMem> levels_;
  VQ::Ocl::ClMem seamMask_;
  vigra::BasicImage<T> seamHost_;
  std::uint64_t deviceBytes_ = 0;
  bool parkLayers_ = false;
};

}  // namespace VigraPanoRender

extern template class VigraPanoRender::GPUNBLayersPanoCreationExecutor<vigra::UInt8>;
extern template class VigraPanoRender::GPUNBLayersPanoCreationExecutor<vigra::UInt16>;
