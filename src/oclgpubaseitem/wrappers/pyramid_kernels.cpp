/*
 * Runs the steps of a multi-band pyramid blend on the GPU: reducing masks and images, accumulating
 * weighted detail, normalising the accumulator and collapsing it level by level. Each wrapper
 * picks an 8-bit or 16-bit kernel by name in its constructor; its Run copies the call's values
 * into fields, lists them in the kernel's parameter order and hands them with a work size to
 * BindAndRun. Normalisation belongs after the last layer has been added and before the collapse
 * starts. Since every Run reuses the object's fields, one wrapper handles one call at a time.
 */
#include "oclgpubaseitem/wrappers/pyramid_kernels.h"


namespace {
// OpenCL C does not allow bool as a kernel parameter type, so the switch travels as a cl_int
// holding exactly 1 or 0.
cl_int Flag(bool b) { return b ? 1 : 0; }
}  // namespace

// The two names are the kernels for 8-bit and 16-bit data, and depth tells the base class which is
// meant. The number 2 matches the two entries of the work size given in Run.
GaussianDownSampleMaskBlockWiseKernel::GaussianDownSampleMaskBlockWiseKernel(
    OCLGPUEnv* env, int depth, const unsigned char* binary, std::size_t binarySize)
    : KernelWrapper(env, 2, depth, binary, binarySize, "GaussianDownSampleMaskBlockWise_UCHAR",
                    "GaussianDownSampleMaskBlockWise_USHORT") {}

// Sizes come in pairs: srcW x srcH and desW x desH are the extents to process, while srcMaskW and
// desMaskW travel separately, so a strip may lie in a buffer with longer rows. The tops let the
// kernel relate strip rows to level rows. For example, a strip with srcTop 64 has its row 3 at
// level row 67.
float GaussianDownSampleMaskBlockWiseKernel::Run(cl_mem srcMask, cl_mem desMask, cl_uint srcW,
                                                 cl_uint srcH, cl_uint desW, cl_uint desH,
                                                 cl_uint srcMaskW, cl_uint desMaskW,
                                                 cl_uint srcTop, cl_uint desTop, bool wrap) {
  m_src_mask = srcMask;
  m_des_mask = desMask;
  m_src_w = srcW;
  m_src_h = srcH;
  m_des_w = desW;
  m_des_h = desH;
  m_src_mask_w = srcMaskW;
  m_des_mask_w = desMaskW;
  m_src_top = srcTop;
  m_des_top = desTop;
  m_wrap = Flag(wrap);
  // The rounded size launches more work items than there are destination pixels. A 1000 x 500 mask
  // runs as 1008 x 512, so 8 columns and 12 rows of items fall outside it. The kernel can tell
  // them apart only through des_w and des_h, which therefore must stay the unrounded values.
  return BindAndRun({VQ_KERNEL_ARG(m_src_mask, "src mask"), VQ_KERNEL_ARG(m_des_mask, "des mask"),
                     VQ_KERNEL_ARG(m_src_w, "src_w"), VQ_KERNEL_ARG(m_src_h, "src_h"),
                     VQ_KERNEL_ARG(m_des_w, "des_w"), VQ_KERNEL_ARG(m_des_h, "des_h"),
                     VQ_KERNEL_ARG(m_src_mask_w, "src_mask_w"), VQ_KERNEL_ARG(m_des_mask_w, "des_mask_w"),
                     VQ_KERNEL_ARG(m_src_top, "src top"), VQ_KERNEL_ARG(m_des_top, "des top"),
                     VQ_KERNEL_ARG(m_wrap, "wrap")},
                    {Round16(desW), Round16(desH)});
}

// The names must match the kernel functions in the program letter for letter, including the
// spelling "Gaussain". Changing it here alone would leave the kernel impossible to find.
GaussianDownSampleImageBlockWiseKernel::GaussianDownSampleImageBlockWiseKernel(
    OCLGPUEnv* env, int depth, const unsigned char* binary, std::size_t binarySize)
    : KernelWrapper(env, 2, depth, binary, binarySize, "GaussainDownSampleImageBlockWise_UCHAR",
                    "GaussainDownSampleImageBlockWise_USHORT") {}

// Reduces colour and coverage together, which is why source and destination each bring an image
// and a mask. Only the images have a row width in the parameter list; the masks get none of their
// own. The buffers are held as plain handles without a retain here, so the caller must keep them
// alive for the call.
float GaussianDownSampleImageBlockWiseKernel::Run(cl_mem srcImg, cl_mem srcMask, cl_mem desImg,
                                                  cl_mem desMask, cl_uint srcW, cl_uint srcH,
                                                  cl_uint desW, cl_uint desH, cl_uint srcImgW,
                                                  cl_uint desImgW, cl_uint srcTop,
                                                  cl_uint desTop, bool wrap) {
  m_src_img = srcImg;
  m_src_mask = srcMask;
  m_des_img = desImg;
  m_des_mask = desMask;
  m_src_w = srcW;
  m_src_h = srcH;
  m_des_w = desW;
  m_des_h = desH;
  m_src_img_w = srcImgW;
  m_des_img_w = desImgW;
  m_src_top = srcTop;
  m_des_top = desTop;
  m_wrap = Flag(wrap);
  // The work size is exactly the destination: 1000 x 500 stays 1000 x 500. Rounding it up as the
  // mask reduction does would be correct only if this kernel also skipped items beyond des_w and
  // des_h.
  return BindAndRun(
      {VQ_KERNEL_ARG(m_src_img, "src img"), VQ_KERNEL_ARG(m_src_mask, "src mask"),
       VQ_KERNEL_ARG(m_des_img, "des img"), VQ_KERNEL_ARG(m_des_mask, "des mask"), VQ_KERNEL_ARG(m_src_w, "src_w"),
       VQ_KERNEL_ARG(m_src_h, "src_h"), VQ_KERNEL_ARG(m_des_w, "des_w"), VQ_KERNEL_ARG(m_des_h, "des_h"),
       VQ_KERNEL_ARG(m_src_img_w, "src_mask_w"), VQ_KERNEL_ARG(m_des_img_w, "des_mask_w"),
       VQ_KERNEL_ARG(m_src_top, "src top"), VQ_KERNEL_ARG(m_des_top, "des top"), VQ_KERNEL_ARG(m_wrap, "wrap")},
      {desW, desH});
}

// These kernels take the weight in a buffer of its own; the names ending in UCHAR4 and USHORT4
// belong to the four-channel variant, whose parameter list is one buffer shorter. Names and
// argument list must therefore change together.
AddLaplacianLayerToPyramidBlockWiseKernel::AddLaplacianLayerToPyramidBlockWiseKernel(
    OCLGPUEnv* env, int depth, const unsigned char* binary, std::size_t binarySize)
    : KernelWrapper(env, 2, depth, binary, binarySize,
                    "AddLaplacianLayerToPyramidBlockWise_UCHAR",
                    "AddLaplacianLayerToPyramidBlockWise_USHORT") {}

// Here "des" is the fine strip and "src" the coarse one that gets expanded, so a fine strip of
// 1000 x 500 usually comes with a coarse one of about 500 x 250. Both pyrWeight and pyrImg are
// added to, not overwritten. They must be cleared before the first photo, and a repeated call for
// the same layer would count it twice.
float AddLaplacianLayerToPyramidBlockWiseKernel::Run(cl_mem dnImg, cl_mem upImg,
                                                     cl_mem blendMask, cl_mem pyrWeight,
                                                     cl_mem pyrImg, cl_uint srcW, cl_uint srcH,
                                                     cl_uint desW, cl_uint desH, cl_uint dnImgW,
                                                     cl_uint upImgW, cl_uint pyrImgW,
                                                     cl_uint dnTop, cl_uint upTop, bool wrap) {
  m_dn_img = dnImg;
  m_up_img = upImg;
  m_blend_mask = blendMask;
  m_pyr_weight = pyrWeight;
  m_pyr_img = pyrImg;
  m_src_w = srcW;
  m_src_h = srcH;
  m_des_w = desW;
  m_des_h = desH;
  m_dn_img_w = dnImgW;
  m_up_img_w = upImgW;
  m_pyr_img_w = pyrImgW;
  m_dn_top = dnTop;
  m_up_top = upTop;
  m_wrap = Flag(wrap);
  // One work item per fine pixel, because the accumulator has the fine strip's size. The two tops
  // are passed apart since the coarse and the fine strip start at different level rows.
  return BindAndRun(
      {VQ_KERNEL_ARG(m_dn_img, "dn img"), VQ_KERNEL_ARG(m_up_img, "up img"),
       VQ_KERNEL_ARG(m_blend_mask, "blend mask"), VQ_KERNEL_ARG(m_pyr_weight, "pyr weight"),
       VQ_KERNEL_ARG(m_pyr_img, "pyr img"), VQ_KERNEL_ARG(m_src_w, "src_w"), VQ_KERNEL_ARG(m_src_h, "src_h"),
       VQ_KERNEL_ARG(m_des_w, "des_w"), VQ_KERNEL_ARG(m_des_h, "des_h"), VQ_KERNEL_ARG(m_dn_img_w, "dn_img_w"),
       A(m_up_img_w, "set param up_img_w  error!\n"), VQ_KERNEL_ARG(m_pyr_img_w, "des_mask_w"),
       VQ_KERNEL_ARG(m_dn_top, "src top"), VQ_KERNEL_ARG(m_up_top, "des top"), VQ_KERNEL_ARG(m_wrap, "wrap")},
      {desW, desH});
}

NormalizeAccumPyramidBlockWiseKernel::NormalizeAccumPyramidBlockWiseKernel(
    OCLGPUEnv* env, int depth, const unsigned char* binary, std::size_t binarySize)
    : KernelWrapper(env, 2, depth, binary, binarySize, "NormalizeAccumPyramidBlockWise_UCHAR",
                    "NormalizeAccumPyramidBlockWise_USHORT") {}

// Works in place: the accumulated sums in the pyramid buffer are replaced by their weighted mean,
// using the weights summed beside them. Sums of 300 with a weight of 3 become 100, for instance.
// Running it before every layer has been added would mix means with later sums.
float NormalizeAccumPyramidBlockWiseKernel::Run(cl_mem weight, cl_mem pyramid, cl_uint desW,
                                                cl_uint desH, cl_uint pyrImgW) {
  m_weight = weight;
  m_pyramid = pyramid;
  m_des_w = desW;
  m_des_h = desH;
  m_pyr_img_w = pyrImgW;
  return BindAndRun({VQ_KERNEL_ARG(m_weight, "weight mem"), VQ_KERNEL_ARG(m_pyramid, "pyramid mem"),
                     VQ_KERNEL_ARG(m_des_w, "des_w"), VQ_KERNEL_ARG(m_des_h, "des_h"),
                     VQ_KERNEL_ARG(m_pyr_img_w, "des_mask_w")},
                    {desW, desH});
}

// The strip-wise form: it hands its kernel names to the protected constructor and passes false, so
// that Run uses the exact destination size.
ReconstructUpperLayerBlockWiseKernel::ReconstructUpperLayerBlockWiseKernel(
    OCLGPUEnv* env, int depth, const unsigned char* binary, std::size_t binarySize)
    : ReconstructUpperLayerBlockWiseKernel(env, depth, binary, binarySize,
                                           "ReconstructUpperLayerBlockWise_UCHAR",
                                           "ReconstructUpperLayerBlockWise_USHORT", false) {}

// Shared by both forms, which have the same argument list and differ in kernel names and work size
// alone. round16 is fixed for the object's lifetime and must suit the named kernel: true needs one
// that tests its bounds.
ReconstructUpperLayerBlockWiseKernel::ReconstructUpperLayerBlockWiseKernel(
    OCLGPUEnv* env, int depth, const unsigned char* binary, std::size_t binarySize,
    const char* name8, const char* name16, bool round16)
    : KernelWrapper(env, 2, depth, binary, binarySize, name8, name16), round16_(round16) {}

// Called from the coarsest level towards level 0. Above level 0 the result lands in the highpass
// buffer, which then serves as the lowpass of the next call, so the order cannot be changed. With
// levels 2, 1, 0, the step at level 1 reads what the step at level 2 wrote.
float ReconstructUpperLayerBlockWiseKernel::Run(cl_mem lowpass, cl_mem highpass,
                                                cl_mem reconsImg, cl_mem reconsMask,
                                                cl_uint srcW, cl_uint srcH, cl_uint desW,
                                                cl_uint desH, cl_uint lowpassW,
                                                cl_uint highpassW, cl_uint reconsW,
                                                cl_uint level, cl_uint lowpassTop,
                                                cl_uint highpassTop, bool wrap) {
  m_lowpass = lowpass;
  m_highpass = highpass;
  m_recons_img = reconsImg;
  m_recons_mask = reconsMask;
  m_src_w = srcW;
  m_src_h = srcH;
  m_des_w = desW;
  m_des_h = desH;
  m_lowpass_w = lowpassW;
  m_highpass_w = highpassW;
  m_recons_w = reconsW;
  m_level = level;
  m_lowpass_top = lowpassTop;
  m_highpass_top = highpassTop;
  m_wrap = Flag(wrap);
  // All arguments are bound at each level, the output image and mask too, although the output is
  // written at level 0. For a destination of 1000 x 500 the work size is 1008 x 512 when round16_
  // is set and 1000 x 500 otherwise.
  return BindAndRun(
      {VQ_KERNEL_ARG(m_lowpass, "lowpass_img"), VQ_KERNEL_ARG(m_highpass, "highpass_img"),
       VQ_KERNEL_ARG(m_recons_img, "recons_img"), VQ_KERNEL_ARG(m_recons_mask, "recons_mask"),
       VQ_KERNEL_ARG(m_src_w, "src_w"), VQ_KERNEL_ARG(m_src_h, "src_h"), VQ_KERNEL_ARG(m_des_w, "des_w"),
       VQ_KERNEL_ARG(m_des_h, "des_h"), VQ_KERNEL_ARG(m_lowpass_w, "lowpass_w"),
       VQ_KERNEL_ARG(m_highpass_w, "highpass_w"), VQ_KERNEL_ARG(m_recons_w, "recons_w"),
       VQ_KERNEL_ARG(m_level, "level"), VQ_KERNEL_ARG(m_lowpass_top, "lowpass_top"),
       VQ_KERNEL_ARG(m_highpass_top, "lowpass_top"), VQ_KERNEL_ARG(m_wrap, "wrap")},
      {round16_ ? Round16(desW) : desW, round16_ ? Round16(desH) : desH});
}

GaussianDownSampleImageBlockWiseKernel4::GaussianDownSampleImageBlockWiseKernel4(
    OCLGPUEnv* env, int depth, const unsigned char* binary, std::size_t binarySize)
    : KernelWrapper(env, 2, depth, binary, binarySize, "GaussainDownSampleImageBlockWise_UCHAR4",
                    "GaussainDownSampleImageBlockWise_USHORT4") {}

// No mask buffers are taken, because coverage sits in the fourth channel of the images. The two
// unnamed parameters are ignored: a caller passing 64 there gets the same result as one passing 0.
float GaussianDownSampleImageBlockWiseKernel4::Run(cl_mem srcImg, cl_mem desImg, cl_uint srcW,
                                                   cl_uint srcH, cl_uint desW, cl_uint desH,
                                                   cl_uint srcImgW, cl_uint desImgW, cl_uint,
                                                   cl_uint, bool wrap) {
  m_src_img = srcImg;
  m_des_img = desImg;
  m_src_w = srcW;
  m_src_h = srcH;
  m_des_w = desW;
  m_des_h = desH;
  m_src_img_w = srcImgW;
  m_des_img_w = desImgW;
  // A whole level starts at row 0, so this one field is listed twice below, filling both the
  // source and the destination top. Both entries must remain, or wrap would move to the wrong
  // parameter.
  m_top = 0;
  m_wrap = Flag(wrap);
  return BindAndRun({VQ_KERNEL_ARG(m_src_img, "src img"), VQ_KERNEL_ARG(m_des_img, "des img"),
                     VQ_KERNEL_ARG(m_src_w, "src_w"), VQ_KERNEL_ARG(m_src_h, "src_h"),
                     VQ_KERNEL_ARG(m_des_w, "des_w"), VQ_KERNEL_ARG(m_des_h, "des_h"),
                     VQ_KERNEL_ARG(m_src_img_w, "src_mask_w"), VQ_KERNEL_ARG(m_des_img_w, "des_mask_w"),
                     VQ_KERNEL_ARG(m_top, "src top"), VQ_KERNEL_ARG(m_top, "des top"),
                     VQ_KERNEL_ARG(m_wrap, "wrap")},
                    {Round16(desW), Round16(desH)});
}

AddLaplacianLayerToPyramidBlockWiseKernel4::AddLaplacianLayerToPyramidBlockWiseKernel4(
    OCLGPUEnv* env, int depth, const unsigned char* binary, std::size_t binarySize)
    : KernelWrapper(env, 2, depth, binary, binarySize,
                    "AddLaplacianLayerToPyramidBlockWise_UCHAR4",
                    "AddLaplacianLayerToPyramidBlockWise_USHORT4") {}

// Takes no weight buffer, since the weight is summed in the fourth component of pyrImg. Clearing
// that one buffer therefore resets colour sums and weights together. As in the strip-wise form,
// "des" is the fine level and "src" the coarse one.
float AddLaplacianLayerToPyramidBlockWiseKernel4::Run(cl_mem dnImg, cl_mem upImg,
                                                      cl_mem blendMask, cl_mem pyrImg,
                                                      cl_uint srcW, cl_uint srcH, cl_uint desW,
                                                      cl_uint desH, cl_uint dnImgW,
                                                      cl_uint upImgW, cl_uint pyrImgW, cl_uint,
                                                      cl_uint, bool wrap) {
  m_dn_img = dnImg;
  m_up_img = upImg;
  m_blend_mask = blendMask;
  m_pyr_img = pyrImg;
  m_src_w = srcW;
  m_src_h = srcH;
  m_des_w = desW;
  m_des_h = desH;
  m_dn_img_w = dnImgW;
  m_up_img_w = upImgW;
  m_pyr_img_w = pyrImgW;
  m_top = 0;
  m_wrap = Flag(wrap);
  return BindAndRun(
      {VQ_KERNEL_ARG(m_dn_img, "dn img"), VQ_KERNEL_ARG(m_up_img, "up img"),
       VQ_KERNEL_ARG(m_blend_mask, "blend mask"), VQ_KERNEL_ARG(m_pyr_img, "pyr img"),
       VQ_KERNEL_ARG(m_src_w, "src_w"), VQ_KERNEL_ARG(m_src_h, "src_h"), VQ_KERNEL_ARG(m_des_w, "des_w"),
       VQ_KERNEL_ARG(m_des_h, "des_h"), VQ_KERNEL_ARG(m_dn_img_w, "dn_img_w"),
       A(m_up_img_w, "set param up_img_w  error!\n"), VQ_KERNEL_ARG(m_pyr_img_w, "des_mask_w"),
       VQ_KERNEL_ARG(m_top, "src top"), VQ_KERNEL_ARG(m_top, "des top"), VQ_KERNEL_ARG(m_wrap, "wrap")},
      {Round16(desW), Round16(desH)});
}

AddGaussianLayerToPyramidKernel::AddGaussianLayerToPyramidKernel(OCLGPUEnv* env, int depth,
                                                                 const unsigned char* binary,
                                                                 std::size_t binarySize)
    : KernelWrapper(env, 2, depth, binary, binarySize, "AddGaussianLayerToPyramid_UCHAR4",
                    "AddGaussianLayerToPyramid_USHORT4") {}

// Handles the coarsest level, which has no coarser one to subtract and so goes in as it is,
// weighted by its mask. Without it the accumulator would hold differences only and the collapse
// would have no base to build on.
float AddGaussianLayerToPyramidKernel::Run(cl_mem img, cl_mem blendMask, cl_mem pyramid,
                                           cl_int width, cl_int height, cl_int imgW,
                                           cl_int pyrImgW) {
  m_img_mem = img;
  m_blend_mask_mem = blendMask;
  m_pyramid_img_mem = pyramid;
  // The names cross here: width is the extent to process and goes to m_img_w, while the parameter
  // imgW is the row width of the buffer and goes to m_img_pitch.
  m_img_w = width;
  m_img_h = height;
  m_img_pitch = imgW;
  m_pry_img_w = pyrImgW;
  return BindAndRun({VQ_KERNEL_ARG(m_img_mem, "m_img_mem"), VQ_KERNEL_ARG(m_blend_mask_mem, "m_blend_mask_mem"),
                     VQ_KERNEL_ARG(m_pyramid_img_mem, "m_pyramid_img_mem"), VQ_KERNEL_ARG(m_img_w, "m_img_w"),
                     VQ_KERNEL_ARG(m_img_h, "m_img_w"), VQ_KERNEL_ARG(m_img_pitch, "m_img_w"),
                     VQ_KERNEL_ARG(m_pry_img_w, "m_pry_img_w")},
                    {Round16(width), Round16(height)});
}

NormalizeAccumPyramidBlockWiseKernel4::NormalizeAccumPyramidBlockWiseKernel4(
    OCLGPUEnv* env, int depth, const unsigned char* binary, std::size_t binarySize)
    : KernelWrapper(env, 2, depth, binary, binarySize, "NormalizeAccumPyramidBlockWise_UCHAR4",
                    "NormalizeAccumPyramidBlockWise_USHORT4") {}

// Needs the accumulator alone, as each pixel carries its own weight in the fourth component. It
// comes after the detail layers and the coarsest Gaussian layer have been added for every photo.
float NormalizeAccumPyramidBlockWiseKernel4::Run(cl_mem pyramid, cl_uint desW, cl_uint desH,
                                                 cl_uint pyrImgW) {
  m_pyramid = pyramid;
  m_des_w = desW;
  m_des_h = desH;
  m_pyr_img_w = pyrImgW;
  return BindAndRun({VQ_KERNEL_ARG(m_pyramid, "pyramid mem"), VQ_KERNEL_ARG(m_des_w, "des_w"),
                     VQ_KERNEL_ARG(m_des_h, "des_h"), VQ_KERNEL_ARG(m_pyr_img_w, "des_mask_w")},
                    {Round16(desW), Round16(desH)});
}

// Passing true selects the rounded work size in the inherited Run; the fields and the argument
// list are those of the base class.
ReconstructUpperLayerBlockWiseKernel4::ReconstructUpperLayerBlockWiseKernel4(
    OCLGPUEnv* env, int depth, const unsigned char* binary, std::size_t binarySize)
    : ReconstructUpperLayerBlockWiseKernel(env, depth, binary, binarySize,
                                           "ReconstructUpperLayerBlockWise_UCHAR4",
                                           "ReconstructUpperLayerBlockWise_USHORT4", true) {}

float ReconstructUpperLayerBlockWiseKernel4::Run(cl_mem lowpass, cl_mem highpass,
                                                 cl_mem reconsImg, cl_mem reconsMask,
                                                 cl_uint srcW, cl_uint srcH, cl_uint desW,
                                                 cl_uint desH, cl_uint lowpassW,
                                                 cl_uint highpassW, cl_uint reconsW,
                                                 cl_uint level, cl_uint, cl_uint, bool wrap) {
  // The base class must be named in this call. The parameter types of both Run methods are the
  // same, so a plain Run would find this method again and recurse without end. The two zeros
  // replace the ignored tops.
  return ReconstructUpperLayerBlockWiseKernel::Run(lowpass, highpass, reconsImg, reconsMask,
                                                   srcW, srcH, desW, desH, lowpassW, highpassW,
                                                   reconsW, level, 0, 0, wrap);
}
