/*
 * Runs four OpenCL kernels: two that build and normalise feather-blended sums, and two that
 * convert between a four-channel image and an RGB image with separate alpha. Every Run copies its
 * parameters into members and then gives BindAndRun a list that points at those members, so the
 * copies have to come first. A member's position in that list is its argument index in the kernel.
 * The accumulating runs must be queued before the normalising run that reads the same sums.
 */
#include "oclgpubaseitem/wrappers/blend_kernels.h"

#include <algorithm>


namespace {
// Zero and negative sizes become 0, which BindAndRun takes as an empty run; casting -1 directly
// would give a huge unsigned work size.
std::size_t Count(cl_int n) { return n > 0 ? std::size_t(n) : 0; }
}  // namespace

// The 2 is the number of work dimensions, so Run has to pass two global sizes.
FeatherBlendAccumKernel::FeatherBlendAccumKernel(OCLGPUEnv* env, int depth,
                                                 const unsigned char* binary,
                                                 std::size_t binarySize)
    : KernelWrapper(env, 2, depth, binary, binarySize, "FeatherBlend_Accum_UCHAR4",
                    "FeatherBlend_Accum_USHORT4") {}

float FeatherBlendAccumKernel::Run(cl_mem projImg, cl_mem accum, cl_mem blendMask, cl_int w,
                                   cl_int h, cl_int l, cl_int t, cl_int r, cl_int b) {
  m_proj_img = projImg;
  m_blend_mask = blendMask;
  m_accum = accum;
  m_img_w = w;
  m_img_h = h;
  m_l = l;
  m_t = t;
  // r and b are inclusive, so the last usable column is w - 1. With w = 100, l = 10 and r = 120,
  // m_r becomes 99, the width 99 - 10 + 1 = 90 and the work size 96. If l lies to the right of the
  // clamped r, the width is 0 or less and nothing is enqueued.
  m_r = std::min(r, w - 1);
  m_b = std::min(b, h - 1);
  return BindAndRun({VQ_KERNEL_ARG(m_proj_img, "m_proj_img"), VQ_KERNEL_ARG(m_blend_mask, "blend_mask"),
                     VQ_KERNEL_ARG(m_accum, "m_blend_mask"), VQ_KERNEL_ARG(m_img_w, "m_img_w"),
                     VQ_KERNEL_ARG(m_img_h, "m_img_w"), A(m_l, "set param ROI l!\n"),
                     A(m_t, "set param ROI t!\n"), A(m_r, "set param ROI r!\n"),
                     A(m_b, "set param ROI b!\n")},
                    {Round16(m_r - l + 1), Round16(m_b - t + 1)});
}

FeatherBlendNormalizeKernel::FeatherBlendNormalizeKernel(OCLGPUEnv* env, int depth,
                                                         const unsigned char* binary,
                                                         std::size_t binarySize)
    : KernelWrapper(env, 2, depth, binary, binarySize, "FeatherBlend_Normalize_UCHAR4",
                    "FeatherBlend_Normalize_USHORT4") {}

float FeatherBlendNormalizeKernel::Run(cl_mem accum, cl_mem img, cl_int w, cl_int h, cl_int,
                                       cl_int, cl_int r, cl_int b) {
  m_accum = accum;
  m_img = img;
  m_img_w = w;
  m_img_h = h;
  // The rectangle is pinned to the origin whatever the caller passes, so the work size is simply
  // m_r + 1 by m_b + 1 before rounding: r = 49 gives 50 columns, rounded to 64.
  m_l = 0;
  m_t = 0;
  m_r = std::min(r, w - 1);
  m_b = std::min(b, h - 1);
  return BindAndRun({VQ_KERNEL_ARG(m_accum, "m_blend_mask"), VQ_KERNEL_ARG(m_img, "m_proj_img"),
                     VQ_KERNEL_ARG(m_img_w, "m_img_w"), VQ_KERNEL_ARG(m_img_h, "m_img_w"),
                     A(m_l, "set param ROI l!\n"), A(m_t, "set param ROI t!\n"),
                     A(m_r, "set param ROI r!\n"), A(m_b, "set param ROI b!\n")},
                    {Round16(m_r + 1), Round16(m_b + 1)});
}

RGBAndAlphaToRGBAKernel::RGBAndAlphaToRGBAKernel(OCLGPUEnv* env, int depth,
                                                 const unsigned char* binary,
                                                 std::size_t binarySize)
    : KernelWrapper(env, 2, depth, binary, binarySize, "RGB_A_2_RGBA_8bit", "RGB_A_2_RGBA_16bit") {}

float RGBAndAlphaToRGBAKernel::Run(cl_mem rgb, cl_mem alpha, cl_mem rgba, cl_int w, cl_int h) {
  m_src = rgb;
  m_alpha = alpha;
  m_des = rgba;
  m_w = w;
  m_h = h;
  // The work size is exactly w x h, without the rounding to 16 that the feather kernels use.
  return BindAndRun({VQ_KERNEL_ARG(m_src, "m_src_mask"), VQ_KERNEL_ARG(m_alpha, "m_des_mask"),
                     VQ_KERNEL_ARG(m_des, "m_des_mask"), VQ_KERNEL_ARG(m_w, "m_src_mask_w"),
                     VQ_KERNEL_ARG(m_h, "m_src_mask_w")},
                    {Count(w), Count(h)});
}

RGBAToRGBAndAlphaKernel::RGBAToRGBAndAlphaKernel(OCLGPUEnv* env, int depth,
                                                 const unsigned char* binary,
                                                 std::size_t binarySize)
    : KernelWrapper(env, 2, depth, binary, binarySize, "RGBA_2_RGB_A_8bit", "RGBA_2_RGB_A_16bit") {}

float RGBAToRGBAndAlphaKernel::Run(cl_mem rgba, cl_mem rgb, cl_mem alpha, cl_int w, cl_int h) {
  m_src = rgba;
  m_rgb = rgb;
  m_alpha = alpha;
  m_w = w;
  m_h = h;
  // The colour output is bound before the alpha output. All three buffers have type cl_mem, so
  // neither the compiler nor the argument size would reveal a swapped pair.
  return BindAndRun({VQ_KERNEL_ARG(m_src, "m_src_mask"), VQ_KERNEL_ARG(m_rgb, "m_des_mask"),
                     VQ_KERNEL_ARG(m_alpha, "m_des_mask"), VQ_KERNEL_ARG(m_w, "m_src_mask_w"),
                     VQ_KERNEL_ARG(m_h, "m_src_mask_w")},
                    {Count(w), Count(h)});
}
