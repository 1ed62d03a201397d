#pragma once
// Basic OpenCL image operations for GPU users that own an environment. The one operation is a
// bilinear zoom between two device buffers (bilinear_kernels.h lists the element types and
// layouts); its kernels are the program "enGPUBasicImpls.cl", cached as
// "VQGPU_BASIC_IMPLS.kernel".
//
// Calling order: CreateOCLGPUBasicImpls; Init with a ready environment; BuildBinaries; any
// number of Zoom; Release; delete. The environment outlives the engine.
//
// Threads: one thread at a time, the one that uses the environment.
#include <CL/cl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "oclgpubaseitem/wrappers/bilinear_kernels.h"
#include "oclgpubaseitem/ocl_program_source.h"

class OCLGPUEnv;

namespace zedadudazev::opencl_impls {

class OCLGPUBasicImpls {
 public:
  virtual ~OCLGPUBasicImpls() = default;
  // Loads the program binary from the device's cache, building it when needed.
  virtual bool BuildBinaries() = 0;
  // Takes the environment's folders and reads the kernel source; false for a null environment.
  virtual bool Init(OCLGPUEnv* env) = 0;
  // Gives back the source, the kernel wrapper and the program binary.
  virtual bool Release() = 0;
  // Enqueues the zoom of `src` (srcWidth x srcHeight) into `dst` (dstWidth x dstHeight) on
  // queue 0, not waiting for it. False when the codes have no kernel, the kernel cannot be
  // created or the run fails.
  virtual bool Zoom(cl_mem src, cl_mem dst, std::uint32_t srcWidth, std::uint32_t srcHeight,
                    std::uint32_t dstWidth, std::uint32_t dstHeight, int srcType, int dstType,
                    int srcLayout, int dstLayout) = 0;
};

class OCLGPUBasicImpls_Engine : public OCLGPUBasicImpls {
 public:
  OCLGPUBasicImpls_Engine();
  ~OCLGPUBasicImpls_Engine() override;

  bool BuildBinaries() override;
  bool Init(OCLGPUEnv* env) override;
  bool Release() override;
  bool Zoom(cl_mem src, cl_mem dst, std::uint32_t srcWidth, std::uint32_t srcHeight,
            std::uint32_t dstWidth, std::uint32_t dstHeight, int srcType, int dstType,
            int srcLayout, int dstLayout) override;

  // The live kernel wrapper (null before the first zoom), for tests.
  const ZoomBLKernel* zoomKernel() const { return zoomKernel_.get(); }

 private:
  bool MakeKernel(int srcType, int srcLayout, int dstType, int dstLayout);

  std::string kernelCacheFolder_;
  std::string kernelSourceFolder_;
  OCLGPUEnv* env_ = nullptr;
  std::unique_ptr<ZoomBLKernel> zoomKernel_;
  OCLProgramSource program_;
  std::unique_ptr<char[]> source_;
  std::size_t sourceLength_ = 0;
  bool rebuiltOnce_ = false;
};

// A new engine, not yet initialised.
std::unique_ptr<OCLGPUBasicImpls> CreateOCLGPUBasicImpls();

}  // namespace zedadudazev::opencl_impls
