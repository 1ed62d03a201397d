/*
 * Runs the kernels that project a photo into the panorama, by block or as a whole image, and those
 * that carry pixels between the panorama and a separate zenith or nadir image. The two photo
 * kernels take the same image geometry, but the block form receives its projection, crop and
 * region records as device buffers, while the whole-image form unpacks a host record into scalar
 * arguments. The zenith and nadir pair compute their centres with the same formulas, so a change
 * to one must be made in the other. All Run methods fill members first and then bind them by
 * position.
 */
#include "oclgpubaseitem/wrappers/projection_kernels.h"

#include "render/records/render_params.h"

// Binds a value taken from the projection record; the field text is joined to the message at
// compile time, so it must be a string literal.
#define VQ_REC(member, field) A(member, "set param m_pano2img_mem->" field " error!\n")

ProjBlockImageKernel::ProjBlockImageKernel(OCLGPUEnv* env, int depth,
                                           const unsigned char* binary, std::size_t binarySize)
    : KernelWrapper(env, 2, depth, binary, binarySize, "ProjBlockImage_UCHAR",
                    "ProjBlockImage_USHORT") {}

// The outputs come first in this signature, but the kernel takes the source image and mask at
// indices 0 and 1 and the destinations at 2 and 3. The copies into members keep the two orders
// apart.
float ProjBlockImageKernel::Run(cl_mem desImg, cl_mem desMask, cl_mem srcImg, cl_mem srcMask,
                                cl_mem projBuffer, cl_mem cropBuffer, cl_mem roiBuffer,
                                const ImageParams& image, cl_int roiOffsetX, cl_int roiOffsetY,
                                cl_uint panoW, cl_uint panoH, cl_uint width, cl_uint height,
                                cl_int maskFlag, cl_float gainR, cl_float gainG,
                                cl_float gainB) {
  // A copy is kept, so the values read below do not depend on the caller's record after this line.
  image_ = image;
  m_src_img = srcImg;
  m_src_mask = srcMask;
  m_des_img = desImg;
  m_des_mask = desMask;
  m_pano_w = panoW;
  m_pano_h = panoH;
  // The centre is in pixel-index coordinates: a panorama 8192 wide gives 4095.5, halfway between
  // columns 4095 and 4096.
  m_pano_center_x = CentreOf(panoW);
  m_pano_center_y = CentreOf(panoH);
  m_img_w = image_.width;
  m_img_h = image_.height;
  // The squared radius and the circle centre are narrowed to single precision for the kernel.
  m_R2 = static_cast<cl_float>(image_.circle_radius2);
  m_img_center_x = static_cast<cl_float>(image_.circle_cx);
  m_img_center_y = static_cast<cl_float>(image_.circle_cy);
  m_proj = projBuffer;
  m_crop = cropBuffer;
  m_roi = roiBuffer;
  m_pano_roi_offset_x = roiOffsetX;
  m_pano_roi_offset_y = roiOffsetY;
  // Only the value 1 turns the source mask on; any other flag, such as 2 or -1, reaches the kernel
  // as 0.
  m_src_mask_valid = maskFlag == 1 ? 1 : 0;
  m_gain_r = gainR;
  m_gain_g = gainG;
  m_gain_b = gainB;
  // The block's width and height are used as the work size without rounding, and they are not
  // bound as arguments. A zero in either gives an empty run.
  return BindAndRun(
      {VQ_KERNEL_ARG(m_src_img, "src img mem"), VQ_KERNEL_ARG(m_src_mask, "src mask mem"),
       VQ_KERNEL_ARG(m_des_img, "blk des img mem"), VQ_KERNEL_ARG(m_des_mask, "blk des mask mem"),
       VQ_KERNEL_ARG(m_pano_w, "pano_w"), VQ_KERNEL_ARG(m_pano_h, "pano_h"),
       VQ_KERNEL_ARG(m_pano_center_x, "pano_center_x"), VQ_KERNEL_ARG(m_pano_center_y, "pano_center_y"),
       VQ_KERNEL_ARG(m_img_w, "img_w"), VQ_KERNEL_ARG(m_img_h, "img_h"), VQ_KERNEL_ARG(m_R2, "R2"),
       VQ_KERNEL_ARG(m_img_center_x, "img_center_x"), VQ_KERNEL_ARG(m_img_center_y, "img_center_y"),
       A(m_proj, "set param GPUProjectParams  mem error!\n"),
       A(m_crop, "set param  CropInfo  mem error!\n"), VQ_KERNEL_ARG(m_roi, "ROI mem"),
       VQ_KERNEL_ARG(m_pano_roi_offset_x, "m_pano_roi_offset_x"),
       VQ_KERNEL_ARG(m_pano_roi_offset_y, "m_pano_roi_offset_y"),
       VQ_KERNEL_ARG(m_src_mask_valid, "m_src_mask_valid"), VQ_KERNEL_ARG(m_gain_r, "m_gain_r"),
       VQ_KERNEL_ARG(m_gain_g, "m_gain_g"), VQ_KERNEL_ARG(m_gain_b, "m_gain_b")},
      {width, height});
}

void ProjBlockImageKernel::Release() {
  // Puts the copied photo record back to its default state before the base class releases its own
  // part; a later Run fills it again.
  image_ = ImageParams();
  OCLGPUBaseItem::Release();
}

ProjImageKernel::ProjImageKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                                 std::size_t binarySize)
    : KernelWrapper(env, 2, depth, binary, binarySize, "ProjImage_UCHAR4", "ProjImage_USHORT4") {}

// The buffers and sizes are checked by position only, and many neighbouring parameters share a
// type, so a caller that swaps two of them still compiles. The unnamed cl_int before projMask is
// ignored.
float ProjImageKernel::Run(cl_mem desImg, cl_mem srcImg, const GpuProjParams& record,
                           const ImageParams& image, cl_int cropOffsetX, cl_int cropOffsetY,
                           cl_int cropWidth, cl_int cropHeight, cl_int roiOffsetX,
                           cl_int roiOffsetY, cl_int panoW, cl_int panoH, cl_int width,
                           cl_int height, cl_int srcMaskValid, cl_float gainR, cl_float gainG,
                           cl_float gainB, cl_int, cl_mem projMask) {
  image_ = image;
  m_src_img = srcImg;
  m_des_img = desImg;
  m_pano_center_x = CentreOf(static_cast<std::uint32_t>(panoW));
  m_pano_center_y = CentreOf(static_cast<std::uint32_t>(panoH));
  m_img_w = image_.width;
  m_img_h = image_.height;
  m_R2 = static_cast<cl_float>(image_.circle_radius2);
  m_img_center_x = static_cast<cl_float>(image_.circle_cx);
  m_img_center_y = static_cast<cl_float>(image_.circle_cy);
  // From here the record is spread over single members because this kernel takes its fields as
  // separate arguments instead of reading a buffer.
  m_pano_type = record.panoType;
  m_img_type = record.imageType;
  m_fcoefs = record.distance;
  m_yaw = record.yawShift;
  // The matrix is stored row by row, so element k is row k / 3, column k % 3: matrix[5] is row 1,
  // column 2. The nine values are bound at indices 13 to 21 in the same order.
  for (int k = 0; k < 9; ++k) m_mat[k] = record.matrix[k];
  for (int k = 0; k < 4; ++k) m_radial[k] = record.radial[k];
  m_radial_threshold = record.radialLimit;
  m_radial_radius = record.radialNorm;
  m_shift_x = record.shiftX;
  m_shift_y = record.shiftY;
  m_scale_x = record.scaleX;
  m_scale_y = record.scaleY;
  m_pano_crop_offset_x = cropOffsetX;
  m_pano_crop_offset_y = cropOffsetY;
  m_pano_crop_width = cropWidth;
  m_pano_crop_height = cropHeight;
  m_pano_roi_offset_x = roiOffsetX;
  m_pano_roi_offset_y = roiOffsetY;
  // Bound as given, unlike in the block kernel, where any value other than 1 is turned into 0.
  m_src_mask_valid = srcMaskValid;
  m_gain_r = gainR;
  m_gain_g = gainG;
  m_gain_b = gainB;
  // Always 1, whatever the caller passes; it is bound at index 42, directly before the projected
  // mask buffer at 43.
  m_write_mask = 1;
  m_proj_mask = projMask;
  // The list has to match the kernel's parameter order exactly. Adding or removing an entry in the
  // middle shifts the index of all those after it, because BindArgs simply counts up from 0. The
  // work size is rounded up to 16, so 1000 x 500 becomes 1008 x 512.
  return BindAndRun(
      {VQ_KERNEL_ARG(m_src_img, "src img mem"), VQ_KERNEL_ARG(m_des_img, "des img mem"),
       VQ_KERNEL_ARG(m_pano_center_x, "pano_center_x"), VQ_KERNEL_ARG(m_pano_center_y, "pano_center_y"),
       VQ_KERNEL_ARG(m_img_w, "img_w"), VQ_KERNEL_ARG(m_img_h, "img_h"), VQ_KERNEL_ARG(m_R2, "R2"),
       VQ_KERNEL_ARG(m_img_center_x, "img_center_x"), VQ_KERNEL_ARG(m_img_center_y, "img_center_y"),
       VQ_REC(m_pano_type, "pano_type"), VQ_REC(m_img_type, "img_type"),
       VQ_REC(m_fcoefs, "fcoefs"), VQ_REC(m_yaw, "yaw_rotate_pixels"),
       VQ_REC(m_mat[0], "persp_mat[0][0]"), VQ_REC(m_mat[1], "persp_mat[0][1]"),
       VQ_REC(m_mat[2], "persp_mat[0][2]"), VQ_REC(m_mat[3], "persp_mat[1][0]"),
       VQ_REC(m_mat[4], "persp_mat[1][1]"), VQ_REC(m_mat[5], "persp_mat[1][2]"),
       VQ_REC(m_mat[6], "persp_mat[2][0]"), VQ_REC(m_mat[7], "persp_mat[2][1]"),
       VQ_REC(m_mat[8], "persp_mat[2][2]"), VQ_REC(m_radial[0], "radial_coefs[0]"),
       VQ_REC(m_radial[1], "radial_coefs[1]"), VQ_REC(m_radial[2], "radial_coefs[2]"),
       VQ_REC(m_radial[3], "radial_coefs[3]"), VQ_REC(m_radial_threshold, "radial_threshold"),
       VQ_REC(m_radial_radius, "radial_Radius"), VQ_REC(m_shift_x, "shift_x"),
       VQ_REC(m_shift_y, "shift_y"), VQ_REC(m_scale_x, "scale_x"), VQ_REC(m_scale_y, "scale_y"),
       VQ_KERNEL_ARG(m_pano_crop_offset_x, "m_pano_crop_offset_x"),
       VQ_KERNEL_ARG(m_pano_crop_offset_y, "m_pano_crop_offset_y"),
       VQ_KERNEL_ARG(m_pano_crop_width, "m_pano_crop_width"),
       VQ_KERNEL_ARG(m_pano_crop_height, "m_pano_crop_width"),
       VQ_KERNEL_ARG(m_pano_roi_offset_x, "m_pano_roi_offset_x"),
       VQ_KERNEL_ARG(m_pano_roi_offset_y, "m_pano_roi_offset_y"),
       VQ_KERNEL_ARG(m_src_mask_valid, "m_src_mask_valid"), VQ_KERNEL_ARG(m_gain_r, "m_gain_r"),
       VQ_KERNEL_ARG(m_gain_g, "m_gain_g"), VQ_KERNEL_ARG(m_gain_b, "m_gain_b"),
       VQ_KERNEL_ARG(m_write_mask, "m_write_mask"), VQ_KERNEL_ARG(m_proj_mask, "m_proj_mask")},
      {Round16(width), Round16(height)});
}

// Resets the photo copy as the block kernel does; the unpacked record values stay in their members
// until the next Run overwrites them.
void ProjImageKernel::Release() {
  image_ = ImageParams();
  OCLGPUBaseItem::Release();
}

CreateVirtualZenithNadirKernel::CreateVirtualZenithNadirKernel(OCLGPUEnv* env, int depth,
                                                               const unsigned char* binary,
                                                               std::size_t binarySize)
    : KernelWrapper(env, 2, depth, binary, binarySize, "CreateVirtualZenith_Nadir_UCHAR4",
                    "CreateVirtualZenith_Nadir_USHORT4") {}

// vznH is not bound as an argument: it reaches the kernel only through the centre and the work
// size, whereas vznW is also bound directly.
float CreateVirtualZenithNadirKernel::Run(cl_mem sphereImg, cl_mem sphereBlend, cl_mem vznImg,
                                          cl_mem vznMask, cl_mem vznBlend, cl_mem vznUnion,
                                          cl_mem vzn2pano, cl_int vznW, cl_int vznH,
                                          cl_int panoW, cl_int panoH) {
  m_sphere_img_mem = sphereImg;
  m_sphere_blend_mem = sphereBlend;
  m_vzn_img_mem = vznImg;
  m_vzn_mask_mem = vznMask;
  m_vzn_blend_mem = vznBlend;
  m_vzn_union_mem = vznUnion;
  m_vzn2pano = vzn2pano;
  m_img_center_x = CentreOf(static_cast<std::uint32_t>(vznW));
  m_img_center_y = CentreOf(static_cast<std::uint32_t>(vznH));
  // The added 1 moves the centre half a pixel, to exactly half the size: for panoW = 8192, 8193 *
  // 0.5 - 0.5 = 4096.0, against 4095.5 from the projection kernels. The zenith or nadir image just
  // above uses the plain pixel centre.
  m_pano_center_x = CentreOf(static_cast<std::uint32_t>(panoW) + 1);
  m_pano_center_y = CentreOf(static_cast<std::uint32_t>(panoH) + 1);
  m_vzn_w = vznW;
  m_pano_w = panoW;
  m_pano_h = panoH;
  // One work item for each pixel of the zenith or nadir image, without rounding; a size of 0 or
  // less in either direction leaves nothing to run.
  return BindAndRun(
      {VQ_KERNEL_ARG(m_sphere_img_mem, "m_sphere_img_mem"),
       VQ_KERNEL_ARG(m_sphere_blend_mem, "m_sphere_blend_mem"), VQ_KERNEL_ARG(m_vzn_img_mem, "m_vzn_img_mem"),
       VQ_KERNEL_ARG(m_vzn_mask_mem, "m_vzn_mask_mem"), VQ_KERNEL_ARG(m_vzn_blend_mem, "m_vzn_blend_mem"),
       VQ_KERNEL_ARG(m_vzn_union_mem, "m_vzn_union_mem"), VQ_KERNEL_ARG(m_vzn2pano, "m_vzn2pano"),
       VQ_KERNEL_ARG(m_img_center_x, "img_center_x"), VQ_KERNEL_ARG(m_img_center_y, "img_center_y"),
       VQ_KERNEL_ARG(m_pano_center_x, "pano_center_x"), VQ_KERNEL_ARG(m_pano_center_y, "pano_center_y"),
       VQ_KERNEL_ARG(m_vzn_w, "m_vzn_w"), VQ_KERNEL_ARG(m_pano_w, "m_pano_w"), VQ_KERNEL_ARG(m_pano_h, "m_pano_h")},
      {vznW > 0 ? std::size_t(vznW) : 0, vznH > 0 ? std::size_t(vznH) : 0});
}

FeatherBlendVZNtoPanoramaKernel::FeatherBlendVZNtoPanoramaKernel(OCLGPUEnv* env, int depth,
                                                                 const unsigned char* binary,
                                                                 std::size_t binarySize)
    : KernelWrapper(env, 2, depth, binary, binarySize, "FeatherBlendVZNtoPanorama_UCHAR4",
                    "FeatherBlendVZNtoPanorama_USHORT4") {}

// Works on a full-width strip of the panorama rather than on the whole image, so its cost depends
// on h1 + h2 and not on panoH.
float FeatherBlendVZNtoPanoramaKernel::Run(cl_mem vznImg, cl_mem sphereImg, cl_mem pano2vzn,
                                           cl_int vznW, cl_int vznH, cl_int panoW, cl_int panoH,
                                           cl_int h1, cl_int h2, cl_int isZenith) {
  m_vzn_img_mem = vznImg;
  m_sphere_img_mem = sphereImg;
  m_pano2vzn = pano2vzn;
  m_img_center_x = CentreOf(static_cast<std::uint32_t>(vznW));
  m_img_center_y = CentreOf(static_cast<std::uint32_t>(vznH));
  // Must use the same added 1 as CreateVirtualZenithNadirKernel, or the two directions of the
  // mapping would differ by half a pixel.
  m_pano_center_x = CentreOf(static_cast<std::uint32_t>(panoW) + 1);
  m_pano_center_y = CentreOf(static_cast<std::uint32_t>(panoH) + 1);
  m_vzn_w = vznW;
  m_vzn_h = vznH;
  m_pano_w = panoW;
  m_pano_h = panoH;
  m_h1 = h1;
  m_h2 = h2;
  valid_h = h1 + h2;
  m_IsZenith = isZenith;
  // The strip covers rows h_range1 up to but not including h_range2, at the top for the zenith and
  // at the bottom otherwise. With panoH = 4096, h1 = 300 and h2 = 100, valid_h is 400, so the
  // zenith gets rows 0 to 399 and the nadir rows 3696 to 4095. Any isZenith value other than 1
  // selects the bottom strip.
  h_range1 = isZenith == 1 ? 0 : panoH - valid_h;
  h_range2 = isZenith == 1 ? valid_h : panoH;
  // Equals valid_h in both cases. Only this count goes into the work size; the position of the
  // strip is passed through the arguments.
  const int rows = h_range2 - h_range1;
  return BindAndRun(
      {VQ_KERNEL_ARG(m_vzn_img_mem, "m_vzn_img_mem"), VQ_KERNEL_ARG(m_sphere_img_mem, "m_sphere_img_mem"),
       VQ_KERNEL_ARG(m_pano2vzn, "m_pano2vzn"), VQ_KERNEL_ARG(m_img_center_x, "img_center_x"),
       VQ_KERNEL_ARG(m_img_center_y, "img_center_y"), VQ_KERNEL_ARG(m_pano_center_x, "pano_center_x"),
       VQ_KERNEL_ARG(m_pano_center_y, "pano_center_y"), VQ_KERNEL_ARG(m_vzn_w, "m_vzn_w"),
       VQ_KERNEL_ARG(m_vzn_h, "m_vzn_h"), VQ_KERNEL_ARG(m_pano_w, "m_pano_w"), VQ_KERNEL_ARG(m_pano_h, "m_pano_h"),
       VQ_KERNEL_ARG(m_h1, "m_vzn_only_h"), VQ_KERNEL_ARG(m_h2, "m_vzn_only_h"), VQ_KERNEL_ARG(valid_h, "valid_h"),
       VQ_KERNEL_ARG(h_range1, "h_range1"), VQ_KERNEL_ARG(h_range2, "h_range2"),
       VQ_KERNEL_ARG(m_IsZenith, "m_IsZenith")},
      {panoW > 0 ? std::size_t(panoW) : 0, rows > 0 ? std::size_t(rows) : 0});
}
