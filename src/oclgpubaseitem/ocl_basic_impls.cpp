/*
 * Runs bilinear zooms through one cached kernel wrapper, which is replaced when the requested
 * element types or layouts change. Init reads the source, BuildBinaries obtains the program
 * binary, and Zoom creates the kernel from that binary when it first needs it. If kernel creation
 * fails, Zoom rebuilds the binary once before giving up.
 */
#include "oclgpubaseitem/ocl_basic_impls.h"

#include <cstdio>

#include "oclgpubaseitem/ocl_gpu_env.h"

namespace zedadudazev::opencl_impls {

OCLGPUBasicImpls_Engine::OCLGPUBasicImpls_Engine() {
  program_.cacheName = "VQGPU_BASIC_IMPLS.kernel";
}

OCLGPUBasicImpls_Engine::~OCLGPUBasicImpls_Engine() { Release(); }

bool OCLGPUBasicImpls_Engine::Init(OCLGPUEnv* env) {
  if (!env) return false;
  env_ = env;
  kernelCacheFolder_ = env->kernelCacheFolder();
  kernelSourceFolder_ = env->kernelSourceFolder();
  // A missing or broken file shows as a failing BuildBinaries.
  source_ = LoadEncryptedKernelFile(kernelSourceFolder_ + "enGPUBasicImpls.cl", &sourceLength_);
  // program_ gets a plain pointer into source_, so the text must stay alive as long as a build may
  // use it; Release clears both.
  program_.outsideSource = source_.get();
  program_.outsideSourceLength = source_ ? sourceLength_ : 0;
  return true;
}

bool OCLGPUBasicImpls_Engine::BuildBinaries() {
  zoomKernel_.reset();
  // Gives the fresh binary its own single rebuild attempt in Zoom.
  rebuiltOnce_ = false;
  return env_ && program_.LoadOrBuildBinary(kernelCacheFolder_, env_, false);
}

bool OCLGPUBasicImpls_Engine::MakeKernel(int srcType, int srcLayout, int dstType, int dstLayout) {
  // The wrapper is stored even when Build fails, so Zoom drops it on failure rather than keep an
  // unusable kernel for the next call.
  zoomKernel_ = std::make_unique<ZoomBLKernel>(env_, program_.binary.get(), program_.binarySize,
                                               srcType, srcLayout, dstType, dstLayout);
  return zoomKernel_->Build();
}

// The codes arrive as both types and then both layouts, while MakeKernel and the wrapper take type
// and layout in pairs; keep this in mind when passing them on.
bool OCLGPUBasicImpls_Engine::Zoom(cl_mem src, cl_mem dst, std::uint32_t srcWidth,
                                   std::uint32_t srcHeight, std::uint32_t dstWidth,
                                   std::uint32_t dstHeight, int srcType, int dstType, int srcLayout,
                                   int dstLayout) {
  if (!env_) return false;
  if (!zoomKernel_ || !zoomKernel_->HasCodes(srcType, srcLayout, dstType, dstLayout)) {
    zoomKernel_.reset();
    // Checked before building, so that unsupported codes do not use up the one rebuild.
    if (!ZoomBLKernel::KernelName(srcType, srcLayout, dstType, dstLayout)) {
      std::printf("[OCL zoom] no kernel for the codes %d %d %d %d\n", srcType, srcLayout, dstType,
                  dstLayout);
      return false;
    }
    bool built = MakeKernel(srcType, srcLayout, dstType, dstLayout);
    // A stale or damaged cached binary: rebuild the program from source once and retry.
    if (!built && !rebuiltOnce_) {
      // Set before the attempt, so a rebuild that fails is not repeated on every later zoom.
      rebuiltOnce_ = true;
      zoomKernel_.reset();
      program_.ReleaseBinary();
      built = program_.LoadOrBuildBinary(kernelCacheFolder_, env_, true) &&
              MakeKernel(srcType, srcLayout, dstType, dstLayout);
    }
    if (!built) {
      zoomKernel_.reset();
      return false;
    }
  }
  zoomKernel_->SetCommandQueue(env_->GetCommandQueue(0));
  zoomKernel_->SetEvents(nullptr, 0, nullptr);
  return zoomKernel_->Run(src, dst, srcWidth, srcHeight, dstWidth, dstHeight) == 0.0f;
}

bool OCLGPUBasicImpls_Engine::Release() {
  source_.reset();
  sourceLength_ = 0;
  program_.outsideSource = nullptr;
  program_.outsideSourceLength = 0;
  zoomKernel_.reset();
  program_.ReleaseBinary();
  return true;
}

std::unique_ptr<OCLGPUBasicImpls> CreateOCLGPUBasicImpls() {
  return std::make_unique<OCLGPUBasicImpls_Engine>();
}

}  // namespace zedadudazev::opencl_impls
