/*
 * Runs the bilinear resize kernels and picks the zoom kernel that fits a set of type and layout
 * codes. A run turns the two sizes into sampling steps, stores all arguments in the item and hands
 * them to the base wrapper to bind and enqueue. The zoom looks its codes up in a table before it
 * lets the base create a kernel, so Build has to succeed before Run can enqueue anything.
 */
#include "oclgpubaseitem/wrappers/bilinear_kernels.h"

#include <cstdio>
#include <cstring>

namespace {

float Ratio(std::uint32_t src, std::uint32_t dst) {
  // A side of 1 (or an empty one) has no step to divide by.
  if (dst < 2 || src < 1) return 0.0f;
  // Counts intervals, not pixels: from 5 to 3 the step is 4 / 2 = 2, so destination pixels 0, 1
  // and 2 sample 0, 2 and 4.
  return static_cast<float>(src - 1) / static_cast<float>(dst - 1);
}

}  // namespace

float BilinearKernelItem::Run(cl_mem src, cl_mem dst, std::uint32_t srcWidth,
                              std::uint32_t srcHeight, std::uint32_t dstWidth,
                              std::uint32_t dstHeight) {
  m_src_mask = src;
  m_des_mask = dst;
  m_src_mask_w = srcWidth;
  m_src_mask_h = srcHeight;
  m_des_mask_w = dstWidth;
  m_des_mask_h = dstHeight;
  m_ratio_x = Ratio(srcWidth, dstWidth);
  m_ratio_y = Ratio(srcHeight, dstHeight);
  // The list order is the kernel's parameter order. The work size is padded, 100 x 33 running as
  // 112 x 48, while the exact sizes go in as arguments.
  return BindAndRun({A(m_src_mask, "set param m_src_mask error!\n"),
                     A(m_des_mask, "set param m_des_mask error!\n"),
                     A(m_src_mask_w, "set param m_src_mask_w error!\n"),
                     A(m_src_mask_h, "set param m_src_mask_h error!\n"),
                     A(m_des_mask_w, "set param m_des_mask_w error!\n"),
                     A(m_des_mask_h, "set param m_des_mask_w error!\n"),
                     A(m_ratio_x, "set param m_ratio_x error!\n"),
                     A(m_ratio_y, "set param m_ratio_y error!\n")},
                    {RoundUp16(dstWidth), RoundUp16(dstHeight)});
}

const char* ZoomBLKernel::KernelName(int srcType, int srcLayout, int dstType, int dstLayout) {
  struct Row {
    int srcType, srcLayout, dstType, dstLayout;
    const char* name;
  };
  static const Row kRows[] = {
      {kZoomUChar, kZoomRGB, kZoomUChar, kZoomRGB, "ZoomBL_UCHAR_RGB_2_UCHAR_RGB"},
      {kZoomUChar, kZoomRGB, kZoomFloat, kZoomSingle, "ZoomBL_UCHAR_RGB_2_FLOAT_A"},
      {kZoomUShort, kZoomRGB, kZoomUShort, kZoomRGB, "ZoomBL_USHORT_RGB_2_USHORT_RGB"},
      {kZoomUShort, kZoomRGB, kZoomFloat, kZoomSingle, "ZoomBL_USHORT_RGB_2_FLOAT_A"},
      {kZoomFloat, kZoomSingle, kZoomFloat, kZoomSingle, "ZoomBL_FLOAT_A_2_FLOAT_A"},
  };
  // All four codes must match; there is no fallback to a similar row.
  for (const Row& r : kRows) {
    if (r.srcType == srcType && r.srcLayout == srcLayout && r.dstType == dstType &&
        r.dstLayout == dstLayout) {
      return r.name;
    }
  }
  return nullptr;
}

bool ZoomBLKernel::Build() {
  const char* name = KernelName(srcType_, srcLayout_, dstType_, dstLayout_);
  if (!name) {
    std::printf("[OCL zoom] no kernel for the codes %d %d %d %d\n", srcType_, srcLayout_, dstType_,
                dstLayout_);
    return false;
  }
  const bool rgb8 = std::strcmp(name, "ZoomBL_UCHAR_RGB_2_UCHAR_RGB") == 0;
  if (rgb8) std::printf("[OCL zoom]to build ZoomBL_UCHAR_RGB_2_UCHAR_RGB\n");
  const bool ok = KernelWrapper::Build();
  if (ok && rgb8) std::printf("[OCL zoom]create ZoomBL_UCHAR_RGB_2_UCHAR_RGB in success\n");
  return ok;
}
