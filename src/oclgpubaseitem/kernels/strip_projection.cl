// Strip-wise block projection: each work item is one panorama pixel of the ROI (work size
// exactly the ROI's width x height); where the photo covers it, the bilinear sample with the
// channel gains goes into the strip image (truncated, limited to full) and full into the strip
// mask. Strip row 0 is the ROI's top row, strip column x - crop_offset_x panorama column x.
// Items that find no photo pixel write nothing: the owner clears the strip first.
// Assembled after shared/records.cl, shared/pano_coords.cl and shared/photo_sample.cl.

#define PROJ_BLOCK_IMAGE(NAME, T, FULL)                                                        \
  __kernel void NAME(__global const T* restrict src_img, __global const T* restrict src_mask,   \
                     __global T* des_img, __global T* des_mask, const uint pano_w,              \
                     const uint pano_h, const float pano_center_x, const float pano_center_y,   \
                     const uint img_w, const uint img_h, const float R2,                        \
                     const float img_center_x, const float img_center_y,                        \
                     __constant GPUProjectParams* pano2img, __constant CropInfo* pano_crop_info, \
                     __constant ROI* pano_ROI, const int pano_roi_offset_x,                     \
                     const int pano_roi_offset_y, const int src_mask_valid,                     \
                     const float gain_r, const float gain_g, const float gain_b) {              \
    const int px = (int)get_global_id(0) + pano_ROI->left;                                      \
    const int py = (int)get_global_id(1) + pano_ROI->top;                                       \
    float u, v;                                                                                 \
    PanoCoords2ImgCoordsRecord(pano2img, (float)px - pano_center_x, (float)py - pano_center_y,  \
                               &u, &v);                                                         \
    PhotoTaps t;                                                                                \
    if (!PhotoTapsAt(u, v, pano2img->img_type, R2, img_center_x, img_center_y, img_w, img_h,    \
                     &t))                                                                       \
      return;                                                                                   \
    if (src_mask_valid == 1 && src_mask[t.mask] == FULL) return;                                \
    const float gains[3] = {gain_r, gain_g, gain_b};                                            \
    const size_t o = (size_t)(py - pano_ROI->top) * pano_crop_info->crop_width +                \
                     (size_t)(px - (int)pano_crop_info->crop_offset_x);                         \
    _Pragma("unroll") for (int c = 0; c < 3; ++c) {                                             \
      const float value = SampleTaps(src_img[3 * t.i00 + c], src_img[3 * t.i01 + c],            \
                                     src_img[3 * t.i10 + c], src_img[3 * t.i11 + c], t.fx,      \
                                     t.fy) *                                                    \
                          gains[c];                                                             \
      des_img[3 * o + c] = value > (float)FULL ? (T)FULL : (T)value;                            \
    }                                                                                           \
    des_mask[o] = FULL;                                                                         \
  }

PROJ_BLOCK_IMAGE(ProjBlockImage_UCHAR, uchar, 255)
PROJ_BLOCK_IMAGE(ProjBlockImage_USHORT, ushort, 65535)
