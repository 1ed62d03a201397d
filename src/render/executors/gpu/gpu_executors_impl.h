#pragma once
// Bodies of gpu_executors.h; included by one .cpp per sample type.
#include <cstdio>

#include "oclgpubaseitem/kernels/kernel_programs.h"
#include "render/executors/cpu/cpu_bw_executor.h"
#include "render/records/console_text.h"
#include "render/executors/gpu/gpu_executors.h"

namespace VigraPanoRender {

namespace gpu_detail {
using VQ::Ocl::StripProgram;
inline const char* StripText(StripProgram p) { return VQ::Ocl::StripProgramText(p); }
inline const char* StripName(StripProgram p) { return VQ::Ocl::StripProgramCacheName(p); }
}  // namespace gpu_detail

template <class T>
bool GpuExecutorBase<T>::MakeFill(std::unique_ptr<FillZeroKernel>& slot, int record, int type,
                                  bool vector) {
  slot = std::make_unique<FillZeroKernel>(core_.env.get(), type, core_.binary(record),
                                          core_.binarySize(record));
  return vector ? slot->Build4() : slot->Build();
}

template <class T>
bool GpuExecutorBase<T>::initialize() {
  std::printf("[%s: rendering on the device is not available in this build]\n", className_);
  return false;
}

template <class T>
bool GpuExecutorBase<T>::ReleaseProgramBinaries() {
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
  const int proj = c.AddSourceFile(kNonBlockProjFile);
  const int mask = c.AddSourceFile(kNonBlockMaskFile);
  const int pyr = c.AddSourceFile(kBlockPyramidFile);
  const int fill = c.AddSourceFile(kFillZeroFile);
  c.BindFile(0, kProjCacheName, proj);
  c.BindFile(1, kFillZeroCacheName, fill);
  c.BindFile(2, kMaskCacheName, mask);
  for (int r = 3; r <= 8; ++r) c.BindFile(r, kPyramidCacheName, pyr);
  c.BindFile(9, kProjCacheName, proj);
  c.BindFile(10, kProjCacheName, proj);
}

template <class T>
GPUNBPanoCreationExecutor<T>::~GPUNBPanoCreationExecutor() {
  this->ReleaseProgramBinaries();
  this->releaseOpenCL();
}

template <class T>
void GPUNBPanoCreationExecutor<T>::ReleaseKernels() {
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
void GPUNBPanoCreationExecutor<T>::ReleaseDeviceMemory() {
  this->core_.DestroyEnv();
  this->core_.FreeSources();
  std::printf("Release OCL Mems of GPUNB in success!\n");
}

template <class T>
bool GPUNBPanoCreationExecutor<T>::InitKernels() {
  const bool wide = this->depth() != 8;
  const int pixel = wide ? 16 : 8;
  const int level = wide ? 17 : 9;  // signed 16-bit levels for 8-bit data, int for 16-bit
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
  this->core_.DestroyEnv();
  this->core_.FreeSources();
  std::printf("Release OCL Mems of GPUNBFB in success!\n");
}

template <class T>
bool GPUNBFBPanoCreationExecutor<T>::InitKernels() {
  const bool wide = this->depth() != 8;
  const int pixel = wide ? 16 : 8;
  const int accum = wide ? 18 : 10;  // unsigned 16-bit sums for 8-bit data, 32-bit for 16-bit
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
  for (int r = 0; r < VQ::Ocl::kStripProgramCount; ++r) {
    const auto p = static_cast<gpu_detail::StripProgram>(r);
    this->core_.BindText(r, gpu_detail::StripName(p), gpu_detail::StripText(p));
  }
}

template <class T>
GPUBWPanoCreationExecutor<T>::~GPUBWPanoCreationExecutor() {
  std::printf("[console vq] times for data trans in  GPU-B %f s\n",
              static_cast<double>(transferSeconds_));
  this->ReleaseProgramBinaries();
  this->releaseOpenCL();
}

template <class T>
void GPUBWPanoCreationExecutor<T>::PlanStrips(std::int64_t blockMB, int width, int height,
                                              int& blockLines, int& upLines) {
  CachedCPUBWPanoCreationExecutor<T>::StripRows(blockMB, width, height, sizeof(T), blockLines,
                                                upLines);
  VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightGreen);
  std::printf("[GPU BLOCK-WISE INFO]:block_lines = %d,up_lines = %d\n", blockLines, upLines);
  VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightWhite);
}

template <class T>
void GPUBWPanoCreationExecutor<T>::PlanPatchStrips(std::int64_t blockMB, int side,
                                                   int& blockLines, int& upLines) {
  CachedCPUBWPanoCreationExecutor<T>::StripRows(blockMB, side, side, 1, blockLines, upLines);
}

template <class T>
void GPUBWPanoCreationExecutor<T>::ReleaseKernels() {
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
  std::printf("Release OCL Mems of GPUBW stage 1 in success!\n");
  this->core_.DestroyEnv();
  std::printf("Release OCL Mems of GPUBW in success!\n");
}

template <class T>
bool GPUBWPanoCreationExecutor<T>::InitKernels() {
  using gpu_detail::StripProgram;
  auto rec = [](StripProgram p) { return static_cast<int>(p); };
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
  this->core_.DestroyEnv();
  this->core_.FreeSources();
}

template <class T>
bool GPUBWFBPanoCreationExecutor<T>::InitKernels() {
  const bool wide = this->depth() != 8;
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
