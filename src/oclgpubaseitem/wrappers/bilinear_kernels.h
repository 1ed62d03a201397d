#pragma once
// The two bilinear resize wrappers: the mask resize of the renderer (ResizeMaskBLKernel, from
// the mask program) and the zoom of the basic-operations engine (ZoomBLKernel). Both take a
// source and a destination buffer and their sizes; destination pixel (x, y) samples the source
// at (x * rx, y * ry) with rx = (sw - 1) / (dw - 1), so corners land on corners; a destination
// side of 1 samples column (row) 0. The work size is the destination rounded up to 16.
//
// Threads: as OCLGPUBaseItem.
#include <cstddef>
#include <cstdint>

#include "oclgpubaseitem/wrappers/kernel_wrapper.h"

class BilinearKernelItem : public KernelWrapper {
 public:

  // Stores the arguments, binds them in kernel order, runs; 0.0 when enqueued, -1.0 when the
  // item has no kernel, an argument cannot be bound or the enqueue fails.
  float Run(cl_mem src, cl_mem dst, std::uint32_t srcWidth, std::uint32_t srcHeight,
            std::uint32_t dstWidth, std::uint32_t dstHeight);

  float ratioX() const { return m_ratio_x; }
  float ratioY() const { return m_ratio_y; }

 protected:
  BilinearKernelItem(OCLGPUEnv* env, int depth, const unsigned char* binary,
                     std::size_t binarySize, const char* name8, const char* name16)
      : KernelWrapper(env, 2, depth, binary, binarySize, name8, name16) {}

 private:
  cl_mem m_src_mask = nullptr;
  cl_mem m_des_mask = nullptr;
  cl_uint m_src_mask_w = 0;
  cl_uint m_src_mask_h = 0;
  cl_uint m_des_mask_w = 0;
  cl_uint m_des_mask_h = 0;
  cl_float m_ratio_x = 0;
  cl_float m_ratio_y = 0;
};

// Bilinear resize of an 8-bit or 16-bit single-channel mask ("ResizeMaskBL_UCHAR" /
// "ResizeMaskBL_USHORT").
class ResizeMaskBLKernel : public BilinearKernelItem {
 public:
  ResizeMaskBLKernel(OCLGPUEnv* env, int depth, const unsigned char* binary, std::size_t binarySize)
      : BilinearKernelItem(env, depth, binary, binarySize, "ResizeMaskBL_UCHAR",
                           "ResizeMaskBL_USHORT") {}
};

// Element type codes and channel layouts of the zoom.
enum ZoomElementType : int { kZoomUChar = 0, kZoomFloat = 1, kZoomUShort = 3 };
enum ZoomLayout : int { kZoomRGB = 0, kZoomSingle = 1 };

// The zoom kernel of one code set:
//   8-bit RGB -> 8-bit RGB, 8-bit RGB -> float single, 16-bit RGB -> 16-bit RGB,
//   16-bit RGB -> float single, float single -> float single.
// RGB to single channel gives the mean of the three channels over the type's full value
// (0.0 to 1.0). Any other code set has no kernel.
class ZoomBLKernel : public BilinearKernelItem {
 public:
  ZoomBLKernel(OCLGPUEnv* env, const unsigned char* binary, std::size_t binarySize, int srcType,
               int srcLayout, int dstType, int dstLayout)
      : BilinearKernelItem(env, 0, binary, binarySize, nullptr, nullptr),
        srcType_(srcType),
        srcLayout_(srcLayout),
        dstType_(dstType),
        dstLayout_(dstLayout) {}

  // Creates the kernel of the codes; false (no OpenCL call) for codes without a kernel.
  bool Build();
  const char* KernelName() const override {
    return KernelName(srcType_, srcLayout_, dstType_, dstLayout_);
  }
  bool HasCodes(int srcType, int srcLayout, int dstType, int dstLayout) const {
    return srcType == srcType_ && srcLayout == srcLayout_ && dstType == dstType_ &&
           dstLayout == dstLayout_;
  }

  // The kernel name of a code set; null when the set has none.
  static const char* KernelName(int srcType, int srcLayout, int dstType, int dstLayout);

 private:
  int srcType_, srcLayout_, dstType_, dstLayout_;
};
