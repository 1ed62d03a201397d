#pragma once
// Wrappers of the whole-image mask kernels (program "enGPUNonBlockMask.cl"; the bilinear
// mask resize is in bilinear_kernels.h). Work sizes round up to 16; the kernels test their
// bounds.
//
// Threads: as OCLGPUBaseItem.
#include <CL/cl.h>

#include "oclgpubaseitem/wrappers/kernel_wrapper.h"

// Over w x h: the blend mask is cut to the projected coverage (0 where the coverage is 0);
// where the photo covers fully, the panorama coverage becomes full where the photo blends and
// is marked unassigned (1) where no photo has covered it yet, as the CPU executors do.
class UpdateMasksKernel : public KernelWrapper {
 public:
  UpdateMasksKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                    std::size_t binarySize);
  float Run(cl_mem projMask, cl_mem panoRoiMask, cl_mem blendMask, cl_int w, cl_int h);

 private:
  cl_mem m_proj_mask = nullptr, m_pano_roi_mask = nullptr, m_blend_mask = nullptr;
  cl_int m_img_w = 0, m_img_h = 0;
};

// Over w x h, after every photo's UpdateMasks: where `owner` (one byte a pixel) holds `label`
// and the photo covers fully, its blend mask and the panorama coverage become full (the pixels
// handed over to it).
class HandOverMasksKernel : public KernelWrapper {
 public:
  HandOverMasksKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                      std::size_t binarySize);
  float Run(cl_mem projMask, cl_mem panoRoiMask, cl_mem blendMask, cl_mem owner, cl_int label,
            cl_int w, cl_int h);

 private:
  cl_mem m_proj_mask = nullptr, m_pano_roi_mask = nullptr, m_blend_mask = nullptr,
         m_owner = nullptr;
  cl_int m_label = 0, m_img_w = 0, m_img_h = 0;
};

// The desW x desH window of the srcW x srcH source mask starting at (offsetX, offsetY) into the
// destination; window pixels outside the source become 0.
class CropMaskKernel : public KernelWrapper {
 public:
  CropMaskKernel(OCLGPUEnv* env, int depth, const unsigned char* binary, std::size_t binarySize);
  float Run(cl_mem src, cl_mem des, cl_int srcW, cl_int srcH, cl_int offsetX, cl_int offsetY,
            cl_int desW, cl_int desH);

 private:
  cl_mem m_src_mask = nullptr, m_des_mask = nullptr;
  cl_int m_src_mask_w = 0, m_src_mask_h = 0, m_des_mask_w = 0, m_des_mask_h = 0;
  cl_int m_src_offset_x = 0, m_src_offset_y = 0;
};

// The coverage of a w x h four-channel image (its fourth channel) into a one-channel mask of
// the same size: "SplitProjMask_UCHAR" at depth 8, "SplitProjMask_USHORT" otherwise.
class SplitProjMaskKernel : public KernelWrapper {
 public:
  SplitProjMaskKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                      std::size_t binarySize);
  float Run(cl_mem src, cl_mem des, cl_int w, cl_int h);

 private:
  cl_mem m_src_mask = nullptr, m_des_mask = nullptr;
  cl_int m_src_mask_w = 0, m_src_mask_h = 0;
};
