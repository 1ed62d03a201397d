/*
 * Converts images between I420 and RGBA through an OpenCL kernel; one base class does the work,
 * and the two derived constructors differ just in kernel name and error texts. Run stores its
 * arguments as members first, because SetArgs and SetWorkSize read them from there, then binds,
 * sizes and enqueues.
 */
#include "oclgpubaseitem/wrappers/yuv_kernels.h"

YuvFormatKernel::YuvFormatKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                                 std::size_t binarySize, const char* name,
                                 const char* srcMessage, const char* dstMessage)
    : KernelWrapper(env, 2, depth, binary, binarySize, name, nullptr),
      srcMessage_(srcMessage),
      dstMessage_(dstMessage) {}

bool YuvFormatKernel::SetArgs() {
  if (!kernel()) return false;
  return BindArgs({A(src_, srcMessage_), A(dst_, dstMessage_), VQ_KERNEL_ARG(width_, "img_w"),
                   VQ_KERNEL_ARG(height_, "img_h")});
}

void YuvFormatKernel::SetWorkSize() {
  // A 1920 x 1080 image gives a range of 1920 x 1088, while img_h is still bound as 1080.
  globalWorkSize_.assign({Round16(width_), Round16(height_)});
  useLocalSize_ = false;
}

float YuvFormatKernel::Run(cl_mem src, cl_mem dst, cl_uint width, cl_uint height) {
  src_ = src;
  dst_ = dst;
  width_ = width;
  height_ = height;
  // Binding precedes the empty-image test, so a zero width still returns -1.0 when there is no
  // kernel.
  if (!SetArgs()) return -1.0f;
  SetWorkSize();
  // An empty image has nothing to convert (the runtime would refuse an empty range).
  if (width == 0 || height == 0) return 0.0f;
  return RunKernel();
}

YUVToRGBAKernel::YUVToRGBAKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                                 std::size_t binarySize)
    : YuvFormatKernel(env, depth, binary, binarySize, "YUV_2_RGBA_8bit",
                      "set param src_yuv error!\n", "set param dst_rgba error!\n") {}

RGBAToYUVKernel::RGBAToYUVKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                                 std::size_t binarySize)
    : YuvFormatKernel(env, depth, binary, binarySize, "RGBA_2_YUV_8bit",
                      "set param src_rgba error!\n", "set param dst_yuv error!\n") {}
