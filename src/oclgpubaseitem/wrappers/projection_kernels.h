#pragma once
// Wrappers of the projection kernels: a photo into a panorama strip (ProjBlockImageKernel,
// strip-wise program) or into the whole output window (ProjImageKernel), and the virtual
// zenith or nadir view cut out of the panorama (CreateVirtualZenithNadirKernel) and blended
// back into its polar rows (FeatherBlendVZNtoPanoramaKernel).
//
// The photo projections take the photo's ImageParams (size, squared image-circle radius,
// circle centre) and keep a copy of it until Release. Their panorama centre is the camera
// model's, width * 0.5 - 0.5, so that a GPU render lands on the same pixels as a CPU one; the
// view kernels use (width + 1) * 0.5 - 0.5, as the CPU view steps do.
//
// Threads: as OCLGPUBaseItem.
#include <CL/cl.h>

#include <cstdint>

#include "oclgpubaseitem/wrappers/kernel_wrapper.h"
#include "panocoordstrans/panocoordstrans.h"

struct GpuProjParams;

// Work size exactly width x height: the ROI of the strip. Records: projBuffer one
// GPUProjectParams, cropBuffer one CropInfo, roiBuffer one ROI (kernels/shared/records.cl).
class ProjBlockImageKernel : public KernelWrapper {
 public:
  ProjBlockImageKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                       std::size_t binarySize);
  float Run(cl_mem desImg, cl_mem desMask, cl_mem srcImg, cl_mem srcMask, cl_mem projBuffer,
            cl_mem cropBuffer, cl_mem roiBuffer, const ImageParams& image, cl_int roiOffsetX,
            cl_int roiOffsetY, cl_uint panoW, cl_uint panoH, cl_uint width, cl_uint height,
            cl_int maskFlag, cl_float gainR, cl_float gainG, cl_float gainB);
  // Also gives the photo description back.
  void Release();

 private:
  ImageParams image_;
  cl_mem m_src_img = nullptr, m_src_mask = nullptr, m_des_img = nullptr, m_des_mask = nullptr;
  cl_mem m_proj = nullptr, m_crop = nullptr, m_roi = nullptr;
  cl_uint m_pano_w = 0, m_pano_h = 0, m_img_w = 0, m_img_h = 0;
  cl_float m_pano_center_x = 0, m_pano_center_y = 0, m_R2 = 0, m_img_center_x = 0,
           m_img_center_y = 0;
  cl_int m_pano_roi_offset_x = 0, m_pano_roi_offset_y = 0, m_src_mask_valid = 0;
  cl_float m_gain_r = 1, m_gain_g = 1, m_gain_b = 1;
};

// The photo (four channels, its exclusion mask in the fourth) into the output window of crop
// width x height at crop offset (crop left, top) in the full panorama: each work item is
// window pixel (roiOffsetX + i, roiOffsetY + j), over width x height rounded up to 16. The
// mapping's fields go to the kernel one by one; `unused` is not used.
class ProjImageKernel : public KernelWrapper {
 public:
  ProjImageKernel(OCLGPUEnv* env, int depth, const unsigned char* binary, std::size_t binarySize);
  float Run(cl_mem desImg, cl_mem srcImg, const GpuProjParams& record, const ImageParams& image,
            cl_int cropOffsetX, cl_int cropOffsetY, cl_int cropWidth, cl_int cropHeight,
            cl_int roiOffsetX, cl_int roiOffsetY, cl_int panoW, cl_int panoH, cl_int width,
            cl_int height, cl_int srcMaskValid, cl_float gainR, cl_float gainG, cl_float gainB,
            cl_int unused, cl_mem projMask);
  void Release();

 private:
  ImageParams image_;
  cl_mem m_src_img = nullptr, m_des_img = nullptr, m_proj_mask = nullptr;
  cl_float m_pano_center_x = 0, m_pano_center_y = 0, m_R2 = 0, m_img_center_x = 0,
           m_img_center_y = 0;
  cl_uint m_img_w = 0, m_img_h = 0;
  cl_int m_pano_type = 0, m_img_type = 0;
  cl_float m_fcoefs = 0, m_yaw = 0, m_mat[9] = {}, m_radial[4] = {}, m_radial_threshold = 0,
           m_radial_radius = 0, m_shift_x = 0, m_shift_y = 0, m_scale_x = 0, m_scale_y = 0;
  cl_int m_pano_crop_offset_x = 0, m_pano_crop_offset_y = 0, m_pano_crop_width = 0,
         m_pano_crop_height = 0, m_pano_roi_offset_x = 0, m_pano_roi_offset_y = 0,
         m_src_mask_valid = 0, m_write_mask = 1;
  cl_float m_gain_r = 1, m_gain_g = 1, m_gain_b = 1;
};

// Every pixel of the vznW x vznH view mapped through the view-to-panorama record (a
// GPUProjectParams buffer, photo-to-panorama direction): the panorama's colour and coverage
// (fourth channel) and its blend mask there fill the view image, mask and blend mask, and the
// union mask claims the pixels the panorama covers. Work size exactly vznW x vznH.
class CreateVirtualZenithNadirKernel : public KernelWrapper {
 public:
  CreateVirtualZenithNadirKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                                 std::size_t binarySize);
  float Run(cl_mem sphereImg, cl_mem sphereBlend, cl_mem vznImg, cl_mem vznMask, cl_mem vznBlend,
            cl_mem vznUnion, cl_mem vzn2pano, cl_int vznW, cl_int vznH, cl_int panoW,
            cl_int panoH);

 private:
  cl_mem m_sphere_img_mem = nullptr, m_sphere_blend_mem = nullptr, m_vzn_img_mem = nullptr,
         m_vzn_mask_mem = nullptr, m_vzn_blend_mem = nullptr, m_vzn_union_mem = nullptr,
         m_vzn2pano = nullptr;
  cl_float m_img_center_x = 0, m_img_center_y = 0, m_pano_center_x = 0, m_pano_center_y = 0;
  cl_int m_vzn_w = 0, m_pano_w = 0, m_pano_h = 0;
};

// The view blended into panorama rows h_range1 .. h_range2 - 1 over the full width: rows within
// h1 rows of the pole take the view, the next h2 rows fade to the panorama. With isZenith 1
// the rows are 0 .. h1 + h2 - 1, otherwise the last h1 + h2 rows. Work size exactly
// panoW x (h_range2 - h_range1).
class FeatherBlendVZNtoPanoramaKernel : public KernelWrapper {
 public:
  FeatherBlendVZNtoPanoramaKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                                  std::size_t binarySize);
  float Run(cl_mem vznImg, cl_mem sphereImg, cl_mem pano2vzn, cl_int vznW, cl_int vznH,
            cl_int panoW, cl_int panoH, cl_int h1, cl_int h2, cl_int isZenith);
  int rowRangeBegin() const { return h_range1; }
  int rowRangeEnd() const { return h_range2; }

 private:
  cl_mem m_vzn_img_mem = nullptr, m_sphere_img_mem = nullptr, m_pano2vzn = nullptr;
  cl_float m_img_center_x = 0, m_img_center_y = 0, m_pano_center_x = 0, m_pano_center_y = 0;
  cl_int m_vzn_w = 0, m_vzn_h = 0, m_pano_w = 0, m_pano_h = 0, m_h1 = 0, m_h2 = 0;
  cl_int valid_h = 0, h_range1 = 0, h_range2 = 0, m_IsZenith = 0;
};
