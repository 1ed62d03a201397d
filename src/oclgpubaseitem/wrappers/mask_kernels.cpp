/*
 * Runs four OpenCL kernels over whole masks: updating blend and panorama masks, handing pixels
 * over to a photo, cropping a window and extracting coverage. Every Run stores its parameters in
 * members, then binds those members in kernel order and enqueues a two-dimensional range rounded
 * up to 16. The unrounded sizes are bound as arguments too, because the kernels need them to tell
 * real pixels from the padding. UpdateMasks has to be queued for all photos before HandOverMasks,
 * since both write the blend and panorama masks.
 */
#include "oclgpubaseitem/wrappers/mask_kernels.h"


UpdateMasksKernel::UpdateMasksKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                                     std::size_t binarySize)
    : KernelWrapper(env, 2, depth, binary, binarySize, "UpdateMasks_UCHAR",
                    "UpdateMasks_USHORT") {}

float UpdateMasksKernel::Run(cl_mem projMask, cl_mem panoRoiMask, cl_mem blendMask, cl_int w,
                             cl_int h) {
  m_proj_mask = projMask;
  m_pano_roi_mask = panoRoiMask;
  m_blend_mask = blendMask;
  m_img_w = w;
  m_img_h = h;
  // A 100 x 50 mask is enqueued as 112 x 64 items, while the kernel still receives 100 and 50 as
  // its limits.
  return BindAndRun({VQ_KERNEL_ARG(m_proj_mask, "m_proj_mask"),
                     VQ_KERNEL_ARG(m_pano_roi_mask, "pano_roi_mask"),
                     VQ_KERNEL_ARG(m_blend_mask, "m_blend_mask"), VQ_KERNEL_ARG(m_img_w, "m_img_w"),
                     VQ_KERNEL_ARG(m_img_h, "m_img_w")},
                    {Round16(w), Round16(h)});
}

HandOverMasksKernel::HandOverMasksKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                                         std::size_t binarySize)
    : KernelWrapper(env, 2, depth, binary, binarySize, "HandOverMasks_UCHAR",
                    "HandOverMasks_USHORT") {}

float HandOverMasksKernel::Run(cl_mem projMask, cl_mem panoRoiMask, cl_mem blendMask,
                               cl_mem owner, cl_int label, cl_int w, cl_int h) {
  m_proj_mask = projMask;
  m_pano_roi_mask = panoRoiMask;
  m_blend_mask = blendMask;
  m_owner = owner;
  m_label = label;
  m_img_w = w;
  m_img_h = h;
  // Owner and label sit between the masks and the size, so the size arguments have indices 5 and 6
  // here, not 3 and 4 as in UpdateMasks.
  return BindAndRun({VQ_KERNEL_ARG(m_proj_mask, "m_proj_mask"),
                     VQ_KERNEL_ARG(m_pano_roi_mask, "pano_roi_mask"),
                     VQ_KERNEL_ARG(m_blend_mask, "m_blend_mask"), VQ_KERNEL_ARG(m_owner, "m_owner"),
                     VQ_KERNEL_ARG(m_label, "m_label"), VQ_KERNEL_ARG(m_img_w, "m_img_w"),
                     VQ_KERNEL_ARG(m_img_h, "m_img_h")},
                    {Round16(w), Round16(h)});
}

CropMaskKernel::CropMaskKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                               std::size_t binarySize)
    : KernelWrapper(env, 2, depth, binary, binarySize, "CropMask_UCHAR", "CropMask_USHORT") {}

float CropMaskKernel::Run(cl_mem src, cl_mem des, cl_int srcW, cl_int srcH, cl_int offsetX,
                          cl_int offsetY, cl_int desW, cl_int desH) {
  m_src_mask = src;
  m_des_mask = des;
  m_src_mask_w = srcW;
  m_src_mask_h = srcH;
  m_des_mask_w = desW;
  m_des_mask_h = desH;
  m_src_offset_x = offsetX;
  m_src_offset_y = offsetY;
  // The kernel takes the destination size before the offsets, the reverse of the parameter order
  // of Run. The work size follows the destination window, not the source: with srcW = 100, offsetX
  // = 80 and desW = 40, 48 columns are enqueued, window columns 0 to 19 come from source columns
  // 80 to 99, and columns 20 to 39 become 0.
  return BindAndRun({VQ_KERNEL_ARG(m_src_mask, "m_src_mask"), VQ_KERNEL_ARG(m_des_mask, "m_des_mask"),
                     VQ_KERNEL_ARG(m_src_mask_w, "m_src_mask_w"), VQ_KERNEL_ARG(m_src_mask_h, "m_src_mask_h"),
                     VQ_KERNEL_ARG(m_des_mask_w, "m_des_mask_w"), VQ_KERNEL_ARG(m_des_mask_h, "m_des_mask_w"),
                     VQ_KERNEL_ARG(m_src_offset_x, "&m_src_offset_x"),
                     VQ_KERNEL_ARG(m_src_offset_y, "&m_src_offset_y")},
                    {Round16(desW), Round16(desH)});
}

SplitProjMaskKernel::SplitProjMaskKernel(OCLGPUEnv* env, int depth, const unsigned char* binary,
                                         std::size_t binarySize)
    : KernelWrapper(env, 2, depth, binary, binarySize, "SplitProjMask_UCHAR",
                    "SplitProjMask_USHORT") {}

float SplitProjMaskKernel::Run(cl_mem src, cl_mem des, cl_int w, cl_int h) {
  m_src_mask = src;
  m_des_mask = des;
  m_src_mask_w = w;
  m_src_mask_h = h;
  // Source and destination have the same size, so one width and height serve both.
  return BindAndRun({VQ_KERNEL_ARG(m_src_mask, "m_src_mask"),
                     VQ_KERNEL_ARG(m_des_mask, "m_des_mask"),
                     VQ_KERNEL_ARG(m_src_mask_w, "m_src_mask_w"),
                     VQ_KERNEL_ARG(m_src_mask_h, "m_src_mask_h")},
                    {Round16(w), Round16(h)});
}
