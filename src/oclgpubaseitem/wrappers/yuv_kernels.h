#pragma once
// Wrappers of the video engines' frame-format kernels: I420 YUV 4:2:0 to the RGBA layout the
// projection kernels read, and the RGBA panorama back to I420 (the layouts and the colour matrix
// are those of render/video/yuv_frames.h). Both exist at 8 bits with four channels only: any
// other depth has no kernel and Build fails without an OpenCL call. The work size is the image
// rounded up to 16 in both directions; no local size is passed.
//
// Calling order and threads: as every wrapper (kernel_wrapper.h).
#include <CL/cl.h>

#include "oclgpubaseitem/wrappers/kernel_wrapper.h"

// The members both conversions share: the stored arguments of the next run, bound in the
// order source, destination, width, height.
class YuvFormatKernel : public KernelWrapper {
 public:
  int channels() const { return channels_; }
  // Binds the four stored values; false (with the failing argument's line) at the first that
  // fails, false without a line when there is no kernel.
  bool SetArgs();
  // Global size: width and height each rounded up to a multiple of 16.
  void SetWorkSize();
  // Stores, binds, sizes and enqueues with the queue and events the caller set: 0.0 when
  // enqueued, -1.0 otherwise (nothing is enqueued without a kernel or after a failed binding).
  float Run(cl_mem src, cl_mem dst, cl_uint width, cl_uint height);

 protected:
  YuvFormatKernel(OCLGPUEnv* env, int depth, const unsigned char* binary, std::size_t binarySize,
                  const char* name, const char* srcMessage, const char* dstMessage);

 private:
  int channels_ = 4;
  const char* srcMessage_;
  const char* dstMessage_;
  cl_mem src_ = nullptr, dst_ = nullptr;
  cl_uint width_ = 0, height_ = 0;
};

// "YUV_2_RGBA_8bit": src_yuv (w x h x 3 / 2 bytes) to dst_rgba (w x h x 4 bytes, alpha 255).
class YUVToRGBAKernel : public YuvFormatKernel {
 public:
  YUVToRGBAKernel(OCLGPUEnv* env, int depth, const unsigned char* binary, std::size_t binarySize);
};

// "RGBA_2_YUV_8bit": src_rgba (w x h x 4 bytes) to dst_yuv (w x h x 3 / 2 bytes).
class RGBAToYUVKernel : public YuvFormatKernel {
 public:
  RGBAToYUVKernel(OCLGPUEnv* env, int depth, const unsigned char* binary, std::size_t binarySize);
};
