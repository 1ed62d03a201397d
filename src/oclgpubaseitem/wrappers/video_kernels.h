#pragma once
// Wrappers of three kernels of the video panorama engines; the kernels come with those
// engines' own programs. They follow the shape of every wrapper (kernel_wrapper.h); work sizes
// round up to 16.
//
// Threads: as OCLGPUBaseItem.
#include <CL/cl.h>

#include "oclgpubaseitem/wrappers/kernel_wrapper.h"

// The lens and view-correction description of one video frame.
struct ViewCorrectParams {
  cl_int img_w = 0, img_h = 0, panorama_w = 0, panorama_h = 0;
  cl_float Rmat[9] = {};
  cl_float Hmat[9] = {};
  cl_int img_type = 0;
  cl_float fov = 0, a = 0, b = 0, c = 0, r_t = 0, shift_x = 0, shift_y = 0, u0 = 0, v0 = 0,
           R = 0;
  cl_int VC_proj_min_J = 0, VC_proj_max_J = 0, VC_proj_min_I = 0, VC_proj_max_I = 0;
};

// "viewCorrectImage2Pano_UCHAR4" (8-bit only): one frame into the panorama rows
// VC_proj_min_J .. VC_proj_max_J. Work size panorama_w x (max_J - min_J + 1).
class ViewCorrectImage2PanoKernel : public KernelWrapper {
 public:
  ViewCorrectImage2PanoKernel(OCLGPUEnv* env, const unsigned char* binary,
                              std::size_t binarySize);
  float Run(cl_mem srcImg, cl_mem desImg, cl_mem desMask, const ViewCorrectParams& params);

 private:
  cl_mem m_src = nullptr, m_des = nullptr, m_des_mask = nullptr;
  ViewCorrectParams p_;
};

// "panoProjMask_UCHAR4": the projection mask of panorama rows min_J .. max_J. Work size
// pano_w x (max_J - min_J + 1).
class PanoProjMaskKernel : public KernelWrapper {
 public:
  PanoProjMaskKernel(OCLGPUEnv* env, const unsigned char* binary, std::size_t binarySize);
  float Run(cl_int minJ, cl_int maxJ, cl_int panoW, cl_int panoH, cl_mem desMask);

 private:
  cl_int m_min_J = 0, m_max_J = 0, m_pano_w = 0, m_pano_h = 0;
  cl_mem m_des_mask = nullptr;
};

// Element type 8 builds "CreateSphereImage_MASK_UCHAR4", 16 "CreateSphereImage_USHORT4"; any
// other type has no kernel. Work size dstW x dstH.
class CreateSphereImageKernel : public KernelWrapper {
 public:
  CreateSphereImageKernel(OCLGPUEnv* env, int elementType, const unsigned char* binary,
                          std::size_t binarySize);
  float Run(cl_mem src, cl_mem dst, cl_int srcW, cl_int srcH, cl_int dstW, cl_int dstH,
            cl_int offsetX, cl_int offsetY, cl_float ratioLeft, cl_float ratioRight,
            cl_float ratioUp, cl_float ratioDown);

 private:
  cl_mem m_src_img = nullptr, m_dst_img = nullptr;
  cl_int m_src_w = 0, m_src_h = 0, m_dst_w = 0, m_dst_h = 0, m_offset_x = 0, m_offset_y = 0;
  cl_float m_ratio_left = 0, m_ratio_right = 0, m_ratio_up = 0, m_ratio_dn = 0;
};
