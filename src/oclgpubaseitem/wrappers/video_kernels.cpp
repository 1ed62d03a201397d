/*
 * Runs three 8-bit or 16-bit four-channel kernels over a panorama: one maps a view-corrected image
 * into it, one fills a projection mask for a range of rows, and one builds a sphere image from a
 * source picture. Each Run stores its arguments in fields and passes them in the kernel's
 * parameter order to BindAndRun, with a work size rounded up to 16. The first two cover a band of
 * rows given by inclusive limits, the third its whole destination.
 */
#include "oclgpubaseitem/wrappers/video_kernels.h"

// The depth is fixed at 8 and there is no 16-bit kernel name, so this wrapper serves 8-bit images
// only.
ViewCorrectImage2PanoKernel::ViewCorrectImage2PanoKernel(OCLGPUEnv* env,
                                                         const unsigned char* binary,
                                                         std::size_t binarySize)
    : KernelWrapper(env, 2, 8, binary, binarySize, "viewCorrectImage2Pano_UCHAR4", nullptr) {}

// Copies the whole parameter record, so the caller's may change or go away after the call. The
// matrices are passed as nine scalars each, in index order, and need no buffer of their own.
float ViewCorrectImage2PanoKernel::Run(cl_mem srcImg, cl_mem desImg, cl_mem desMask,
                                       const ViewCorrectParams& params) {
  m_src = srcImg;
  m_des = desImg;
  m_des_mask = desMask;
  p_ = params;
  const char* rmat = "set param Rmat error!\n";
  const char* hmat = "set param Hmat error!\n";
  return BindAndRun(
      {VQ_KERNEL_ARG(m_src, "src img mem"), VQ_KERNEL_ARG(m_des, "des img mem"),
       VQ_KERNEL_ARG(m_des_mask, "des mask mem"), VQ_KERNEL_ARG(p_.img_w, "img_w"),
       VQ_KERNEL_ARG(p_.img_h, "img_h"), VQ_KERNEL_ARG(p_.panorama_w, "panorama_w"),
       VQ_KERNEL_ARG(p_.panorama_h, "panorama_h"), A(p_.Rmat[0], rmat), A(p_.Rmat[1], rmat),
       A(p_.Rmat[2], rmat), A(p_.Rmat[3], rmat), A(p_.Rmat[4], rmat), A(p_.Rmat[5], rmat),
       A(p_.Rmat[6], rmat), A(p_.Rmat[7], rmat), A(p_.Rmat[8], rmat), A(p_.Hmat[0], hmat),
       A(p_.Hmat[1], hmat), A(p_.Hmat[2], hmat), A(p_.Hmat[3], hmat), A(p_.Hmat[4], hmat),
       A(p_.Hmat[5], hmat), A(p_.Hmat[6], hmat), A(p_.Hmat[7], hmat), A(p_.Hmat[8], hmat),
       VQ_KERNEL_ARG(p_.img_type, "img_type"), VQ_KERNEL_ARG(p_.fov, "fov"),
       VQ_KERNEL_ARG(p_.a, "a"), A(p_.b, "set param b  error!\n"),
       A(p_.c, "set param c  error!\n"), A(p_.r_t, "set param r_t  error!\n"),
       A(p_.shift_x, "set param shift_x  error!\n"), A(p_.shift_y, "set param shift_y  error!\n"),
       VQ_KERNEL_ARG(p_.u0, "u0"), VQ_KERNEL_ARG(p_.v0, "v0"), VQ_KERNEL_ARG(p_.R, "R"),
       VQ_KERNEL_ARG(p_.VC_proj_min_J, "VC_proj_min_J"),
       VQ_KERNEL_ARG(p_.VC_proj_max_J, "VC_proj_max_J"),
       VQ_KERNEL_ARG(p_.VC_proj_min_I, "VC_proj_min_I"),
       VQ_KERNEL_ARG(p_.VC_proj_max_I, "VC_proj_max_I")},
      {Round16(p_.panorama_w), Round16(p_.VC_proj_max_J - p_.VC_proj_min_J + 1)});
}

PanoProjMaskKernel::PanoProjMaskKernel(OCLGPUEnv* env, const unsigned char* binary,
                                       std::size_t binarySize)
    : KernelWrapper(env, 2, 8, binary, binarySize, "panoProjMask_UCHAR4", nullptr) {}

// minJ and maxJ are both part of the band, hence the + 1: equal limits still mean one row, which
// runs as 16. maxJ must not be below minJ. The kernel gets the limits themselves, so it can leave
// out the rows added by rounding.
float PanoProjMaskKernel::Run(cl_int minJ, cl_int maxJ, cl_int panoW, cl_int panoH,
                              cl_mem desMask) {
  m_min_J = minJ;
  m_max_J = maxJ;
  m_pano_w = panoW;
  m_pano_h = panoH;
  m_des_mask = desMask;
  return BindAndRun({VQ_KERNEL_ARG(m_min_J, "min_J"), VQ_KERNEL_ARG(m_max_J, "max_J"),
                     VQ_KERNEL_ARG(m_pano_w, "pano_w"), VQ_KERNEL_ARG(m_pano_h, "pano_h"),
                     VQ_KERNEL_ARG(m_des_mask, "des mask mem")},
                    {Round16(panoW), Round16(maxJ - minJ + 1)});
}

// Each element type has one kernel: 8 selects the mask version and 16 the image version, with the
// other name left null. Any other value leaves both null, so an object is made for one of these
// two types and used for that alone.
CreateSphereImageKernel::CreateSphereImageKernel(OCLGPUEnv* env, int elementType,
                                                 const unsigned char* binary,
                                                 std::size_t binarySize)
    : KernelWrapper(env, 2, elementType, binary, binarySize,
                    elementType == 8 ? "CreateSphereImage_MASK_UCHAR4" : nullptr,
                    elementType == 16 ? "CreateSphereImage_USHORT4" : nullptr) {}

// Both kernels share this argument list. The work size follows the destination, so the source may
// have any other size; a destination of 2000 x 1000 runs as 2000 x 1008.
float CreateSphereImageKernel::Run(cl_mem src, cl_mem dst, cl_int srcW, cl_int srcH,
                                   cl_int dstW, cl_int dstH, cl_int offsetX, cl_int offsetY,
                                   cl_float ratioLeft, cl_float ratioRight, cl_float ratioUp,
                                   cl_float ratioDown) {
  m_src_img = src;
  m_dst_img = dst;
  m_src_w = srcW;
  m_src_h = srcH;
  m_dst_w = dstW;
  m_dst_h = dstH;
  m_offset_x = offsetX;
  m_offset_y = offsetY;
  m_ratio_left = ratioLeft;
  m_ratio_right = ratioRight;
  m_ratio_up = ratioUp;
  m_ratio_dn = ratioDown;
  return BindAndRun({VQ_KERNEL_ARG(m_src_img, "m_src_img"), VQ_KERNEL_ARG(m_dst_img, "m_dst_img"),
                     VQ_KERNEL_ARG(m_src_w, "m_src_w"), VQ_KERNEL_ARG(m_src_h, "m_src_h"),
                     VQ_KERNEL_ARG(m_dst_w, "m_dst_w"), VQ_KERNEL_ARG(m_dst_h, "m_dst_h"),
                     VQ_KERNEL_ARG(m_offset_x, "m_offset_x"),
                     VQ_KERNEL_ARG(m_offset_y, "m_offset_y"),
                     VQ_KERNEL_ARG(m_ratio_left, "m_ratio_left"),
                     VQ_KERNEL_ARG(m_ratio_right, "m_ratio_right"),
                     VQ_KERNEL_ARG(m_ratio_up, "m_ratio_up"),
                     VQ_KERNEL_ARG(m_ratio_dn, "m_ratio_dn")},
                    {Round16(dstW), Round16(dstH)});
}
