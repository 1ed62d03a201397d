#pragma once
// Wrappers of the feather blend kernels (program "enGPUBlockPyramid.cl") and the format
// conversions between an RGB image with a separate alpha and one four-channel image
// ("enGPUFormatConvert.cl").
//
// Feather sums: per pixel four unsigned values (16-bit for 8-bit renders, 32-bit for 16-bit
// ones), the channel sums of colour x weight and the weight sum, stopping at their maximum.
//
// Threads: as OCLGPUBaseItem.
#include <CL/cl.h>

#include "oclgpubaseitem/wrappers/kernel_wrapper.h"

// Adds the projected image (coverage in its fourth channel), weighted by the blend mask, into
// the sums over the rectangle (l, t) .. (r, b) of a w x h image; r and b are first clamped to
// w - 1 and h - 1. A pixel the photo covers fully counts with a weight of at least 1. Work size
// the clamped rectangle rounded up to 16.
class FeatherBlendAccumKernel : public KernelWrapper {
 public:
  FeatherBlendAccumKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                          std::size_t binarySize);
  float Run(cl_mem projImg, cl_mem accum, cl_mem blendMask, cl_int w, cl_int h, cl_int l,
            cl_int t, cl_int r, cl_int b);

 private:
  cl_mem m_proj_img = nullptr, m_blend_mask = nullptr, m_accum = nullptr;
  cl_int m_img_w = 0, m_img_h = 0, m_l = 0, m_t = 0, m_r = 0, m_b = 0;
};

// The sums over (0, 0) .. (r, b) (clamped as above) divided by their weight into the image,
// fourth channel full; a pixel without weight becomes 0 in all four. l and t are not used.
class FeatherBlendNormalizeKernel : public KernelWrapper {
 public:
  FeatherBlendNormalizeKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                              std::size_t binarySize);
  float Run(cl_mem accum, cl_mem img, cl_int w, cl_int h, cl_int l, cl_int t, cl_int r,
            cl_int b);

 private:
  cl_mem m_accum = nullptr, m_img = nullptr;
  cl_int m_img_w = 0, m_img_h = 0, m_l = 0, m_t = 0, m_r = 0, m_b = 0;
};

// RGB image and alpha (w x h) into one four-channel image, alpha in the fourth channel.
class RGBAndAlphaToRGBAKernel : public KernelWrapper {
 public:
  RGBAndAlphaToRGBAKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                          std::size_t binarySize);
  float Run(cl_mem rgb, cl_mem alpha, cl_mem rgba, cl_int w, cl_int h);

 private:
  cl_mem m_src = nullptr, m_alpha = nullptr, m_des = nullptr;
  cl_int m_w = 0, m_h = 0;
};

// The other way round.
class RGBAToRGBAndAlphaKernel : public KernelWrapper {
 public:
  RGBAToRGBAndAlphaKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                          std::size_t binarySize);
  float Run(cl_mem rgba, cl_mem rgb, cl_mem alpha, cl_int w, cl_int h);

 private:
  cl_mem m_src = nullptr, m_rgb = nullptr, m_alpha = nullptr;
  cl_int m_w = 0, m_h = 0;
};
