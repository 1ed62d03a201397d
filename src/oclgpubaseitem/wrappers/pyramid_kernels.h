#pragma once
// Wrappers of the pyramid kernels. The strip-wise ones run the plain programs on packed RGB
// strips with separate masks and weights (a strip's "top" is the level row of its first row);
// the four-channel ones ("...Kernel4", "AddGaussianLayerToPyramidKernel") run the whole-image
// program on four-channel levels: coverage in the fourth channel of an image, the weight in the
// fourth component of an accumulator. The mask reduction serves both; it takes its kernel from
// whichever program's binary it is given.
//
// Work sizes: the mask reduction and every four-channel kernel round each dimension up to 16
// (their kernels test their bounds); the other strip-wise kernels run over exactly the
// destination size.
//
// Threads: as OCLGPUBaseItem.
#include <CL/cl.h>

#include <cstdint>

#include "oclgpubaseitem/wrappers/kernel_wrapper.h"

class GaussianDownSampleMaskBlockWiseKernel : public KernelWrapper {
 public:
  GaussianDownSampleMaskBlockWiseKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                                        std::size_t binarySize);
  float Run(cl_mem srcMask, cl_mem desMask, cl_uint srcW, cl_uint srcH, cl_uint desW,
            cl_uint desH, cl_uint srcMaskW, cl_uint desMaskW, cl_uint srcTop, cl_uint desTop,
            bool wrap);

 private:
  cl_mem m_src_mask = nullptr, m_des_mask = nullptr;
  cl_uint m_src_w = 0, m_src_h = 0, m_des_w = 0, m_des_h = 0, m_src_mask_w = 0, m_des_mask_w = 0;
  cl_uint m_src_top = 0, m_des_top = 0;
  cl_int m_wrap = 0;
};

class GaussianDownSampleImageBlockWiseKernel : public KernelWrapper {
 public:
  GaussianDownSampleImageBlockWiseKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                                         std::size_t binarySize);
  float Run(cl_mem srcImg, cl_mem srcMask, cl_mem desImg, cl_mem desMask, cl_uint srcW,
            cl_uint srcH, cl_uint desW, cl_uint desH, cl_uint srcImgW, cl_uint desImgW,
            cl_uint srcTop, cl_uint desTop, bool wrap);

 private:
  cl_mem m_src_img = nullptr, m_src_mask = nullptr, m_des_img = nullptr, m_des_mask = nullptr;
  cl_uint m_src_w = 0, m_src_h = 0, m_des_w = 0, m_des_h = 0, m_src_img_w = 0, m_des_img_w = 0;
  cl_uint m_src_top = 0, m_des_top = 0;
  cl_int m_wrap = 0;
};

// accumulator += round((fine - expand(coarse)) * blend factor), weight += blend, over the
// fine strip (des_w x des_h); src_w x src_h is the coarse strip.
class AddLaplacianLayerToPyramidBlockWiseKernel : public KernelWrapper {
 public:
  AddLaplacianLayerToPyramidBlockWiseKernel(OCLGPUEnv* env, int depth,
                                            const unsigned char* binary, std::size_t binarySize);
  float Run(cl_mem dnImg, cl_mem upImg, cl_mem blendMask, cl_mem pyrWeight, cl_mem pyrImg,
            cl_uint srcW, cl_uint srcH, cl_uint desW, cl_uint desH, cl_uint dnImgW,
            cl_uint upImgW, cl_uint pyrImgW, cl_uint dnTop, cl_uint upTop, bool wrap);

 private:
  cl_mem m_dn_img = nullptr, m_up_img = nullptr, m_blend_mask = nullptr;
  cl_mem m_pyr_weight = nullptr, m_pyr_img = nullptr;
  cl_uint m_src_w = 0, m_src_h = 0, m_des_w = 0, m_des_h = 0, m_dn_img_w = 0, m_up_img_w = 0;
  cl_uint m_pyr_img_w = 0, m_dn_top = 0, m_up_top = 0;
  cl_int m_wrap = 0;
};

class NormalizeAccumPyramidBlockWiseKernel : public KernelWrapper {
 public:
  NormalizeAccumPyramidBlockWiseKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                                       std::size_t binarySize);
  float Run(cl_mem weight, cl_mem pyramid, cl_uint desW, cl_uint desH, cl_uint pyrImgW);

 private:
  cl_mem m_weight = nullptr, m_pyramid = nullptr;
  cl_uint m_des_w = 0, m_des_h = 0, m_pyr_img_w = 0;
};

// One collapse step from the lowpass (coarse, src_w x src_h) to the highpass strip (des_w x
// des_h): above level 0 the highpass strip becomes the reconstructed level, at level 0 the
// output is written under its mask.
class ReconstructUpperLayerBlockWiseKernel : public KernelWrapper {
 public:
  ReconstructUpperLayerBlockWiseKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                                       std::size_t binarySize);
  float Run(cl_mem lowpass, cl_mem highpass, cl_mem reconsImg, cl_mem reconsMask, cl_uint srcW,
            cl_uint srcH, cl_uint desW, cl_uint desH, cl_uint lowpassW, cl_uint highpassW,
            cl_uint reconsW, cl_uint level, cl_uint lowpassTop, cl_uint highpassTop, bool wrap);

 protected:
  ReconstructUpperLayerBlockWiseKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                                       std::size_t binarySize, const char* name8,
                                       const char* name16, bool round16);

 private:
  bool round16_;
  cl_mem m_lowpass = nullptr, m_highpass = nullptr, m_recons_img = nullptr;
  cl_mem m_recons_mask = nullptr;
  cl_uint m_src_w = 0, m_src_h = 0, m_des_w = 0, m_des_h = 0, m_lowpass_w = 0, m_highpass_w = 0;
  cl_uint m_recons_w = 0, m_level = 0, m_lowpass_top = 0, m_highpass_top = 0;
  cl_int m_wrap = 0;
};

// ---- Four-channel levels of the whole-image program; both tops are 0 ----

class GaussianDownSampleImageBlockWiseKernel4 : public KernelWrapper {
 public:
  GaussianDownSampleImageBlockWiseKernel4(OCLGPUEnv* env, int depth, const unsigned char* binary,
                                          std::size_t binarySize);
  // The two values before `wrap` are not used.
  float Run(cl_mem srcImg, cl_mem desImg, cl_uint srcW, cl_uint srcH, cl_uint desW, cl_uint desH,
            cl_uint srcImgW, cl_uint desImgW, cl_uint unused1, cl_uint unused2, bool wrap);

 private:
  cl_mem m_src_img = nullptr, m_des_img = nullptr;
  cl_uint m_src_w = 0, m_src_h = 0, m_des_w = 0, m_des_h = 0, m_src_img_w = 0, m_des_img_w = 0;
  cl_uint m_top = 0;
  cl_int m_wrap = 0;
};

class AddLaplacianLayerToPyramidBlockWiseKernel4 : public KernelWrapper {
 public:
  AddLaplacianLayerToPyramidBlockWiseKernel4(OCLGPUEnv* env, int depth,
                                             const unsigned char* binary, std::size_t binarySize);
  // The two values before `wrap` are not used.
  float Run(cl_mem dnImg, cl_mem upImg, cl_mem blendMask, cl_mem pyrImg, cl_uint srcW,
            cl_uint srcH, cl_uint desW, cl_uint desH, cl_uint dnImgW, cl_uint upImgW,
            cl_uint pyrImgW, cl_uint unused1, cl_uint unused2, bool wrap);

 private:
  cl_mem m_dn_img = nullptr, m_up_img = nullptr, m_blend_mask = nullptr, m_pyr_img = nullptr;
  cl_uint m_src_w = 0, m_src_h = 0, m_des_w = 0, m_des_h = 0, m_dn_img_w = 0, m_up_img_w = 0;
  cl_uint m_pyr_img_w = 0, m_top = 0;
  cl_int m_wrap = 0;
};

// Adds the coarsest Gaussian level, weighted by its blend mask, to the top accumulator level.
class AddGaussianLayerToPyramidKernel : public KernelWrapper {
 public:
  AddGaussianLayerToPyramidKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                                  std::size_t binarySize);
  float Run(cl_mem img, cl_mem blendMask, cl_mem pyramid, cl_int width, cl_int height,
            cl_int imgW, cl_int pyrImgW);

 private:
  cl_mem m_img_mem = nullptr, m_blend_mask_mem = nullptr, m_pyramid_img_mem = nullptr;
  cl_int m_img_w = 0, m_img_h = 0, m_img_pitch = 0, m_pry_img_w = 0;
};

class NormalizeAccumPyramidBlockWiseKernel4 : public KernelWrapper {
 public:
  NormalizeAccumPyramidBlockWiseKernel4(OCLGPUEnv* env, int depth, const unsigned char* binary,
                                        std::size_t binarySize);
  float Run(cl_mem pyramid, cl_uint desW, cl_uint desH, cl_uint pyrImgW);

 private:
  cl_mem m_pyramid = nullptr;
  cl_uint m_des_w = 0, m_des_h = 0, m_pyr_img_w = 0;
};

class ReconstructUpperLayerBlockWiseKernel4 : public ReconstructUpperLayerBlockWiseKernel {
 public:
  ReconstructUpperLayerBlockWiseKernel4(OCLGPUEnv* env, int depth, const unsigned char* binary,
                                        std::size_t binarySize);
  // The two values before `wrap` are not used: the tops are 0.
  float Run(cl_mem lowpass, cl_mem highpass, cl_mem reconsImg, cl_mem reconsMask, cl_uint srcW,
            cl_uint srcH, cl_uint desW, cl_uint desH, cl_uint lowpassW, cl_uint highpassW,
            cl_uint reconsW, cl_uint level, cl_uint unused1, cl_uint unused2, bool wrap);
};
