// Masks of the whole-image executors: the bilinear resize, the crop and the update of one
// photo's masks; and the coverage of a four-channel layer as a mask (the video engines). Work sizes are rounded up to 16; items beyond the destination do nothing.
//
// Bilinear resize: destination pixel (x, y) samples the source mask at (x * m_ratio_x,
// y * m_ratio_y), so corners land on corners, and rounds half up.

float ResizeSample(float v00, float v01, float v10, float v11, float fx, float fy) {
  const float top = v00 + (v01 - v00) * fx;
  const float bottom = v10 + (v11 - v10) * fx;
  return top + (bottom - top) * fy;
}

#define RESIZE_MASK_BODY(convert)                                                \
  const uint x = get_global_id(0);                                               \
  const uint y = get_global_id(1);                                               \
  if (x >= des_w || y >= des_h || src_w == 0 || src_h == 0) return;              \
  const float sx = x * ratio_x;                                                  \
  const float sy = y * ratio_y;                                                  \
  const uint x0 = min((uint)sx, src_w - 1);                                      \
  const uint y0 = min((uint)sy, src_h - 1);                                      \
  const uint x1 = min(x0 + 1, src_w - 1);                                        \
  const uint y1 = min(y0 + 1, src_h - 1);                                        \
  const float fx = clamp(sx - (float)x0, 0.0f, 1.0f);                            \
  const float fy = clamp(sy - (float)y0, 0.0f, 1.0f);                            \
  const size_t r0 = (size_t)y0 * src_w;                                          \
  const size_t r1 = (size_t)y1 * src_w;                                          \
  const float v = ResizeSample(src[r0 + x0], src[r0 + x1], src[r1 + x0], src[r1 + x1], fx, fy); \
  des[(size_t)y * des_w + x] = convert(v + 0.5f);

__kernel void ResizeMaskBL_UCHAR(__global const uchar* src, __global uchar* des, uint src_w,
                                 uint src_h, uint des_w, uint des_h, float ratio_x,
                                 float ratio_y) {
  RESIZE_MASK_BODY(convert_uchar_sat)
}

__kernel void ResizeMaskBL_USHORT(__global const ushort* src, __global ushort* des, uint src_w,
                                  uint src_h, uint des_w, uint des_h, float ratio_x,
                                  float ratio_y) {
  RESIZE_MASK_BODY(convert_ushort_sat)
}

// The des_w x des_h window of the source mask that starts at (offset_x, offset_y); window
// pixels outside the source become 0.
#define CROP_MASK(NAME, T)                                                                  \
  __kernel void NAME(__global const T* restrict src, __global T* des, int src_w, int src_h, \
                     int des_w, int des_h, int offset_x, int offset_y) {                   \
    const int x = (int)get_global_id(0);                                                    \
    const int y = (int)get_global_id(1);                                                    \
    if (x >= des_w || y >= des_h) return;                                                   \
    const int sx = x + offset_x;                                                            \
    const int sy = y + offset_y;                                                            \
    const bool inside = sx >= 0 && sx < src_w && sy >= 0 && sy < src_h;                    \
    des[(size_t)y * des_w + x] = inside ? src[(size_t)sy * src_w + sx] : (T)0;              \
  }

CROP_MASK(CropMask_UCHAR, uchar)
CROP_MASK(CropMask_USHORT, ushort)

// One photo's masks over w x h, as the CPU multi-band executors update them: where the
// projected coverage m is 0 the blend mask b becomes 0; where m is full and b set, the
// panorama coverage c becomes full; where m is full, b 0 and c still 0, c becomes 1
// (covered, not yet blended by any photo). Partly covered pixels keep their blend weight.
#define UPDATE_MASKS(NAME, T, FULL)                                                         \
  __kernel void NAME(__global const T* restrict proj_mask, __global T* pano_roi_mask,       \
                     __global T* blend_mask, int w, int h) {                                \
    const int x = (int)get_global_id(0);                                                    \
    const int y = (int)get_global_id(1);                                                    \
    if (x >= w || y >= h) return;                                                           \
    const size_t o = (size_t)y * w + x;                                                     \
    const T m = proj_mask[o];                                                               \
    T b = blend_mask[o];                                                                    \
    if (m == 0) {                                                                           \
      b = 0;                                                                                \
      blend_mask[o] = 0;                                                                    \
    }                                                                                       \
    if (m != FULL) return;                                                                  \
    if (b != 0) {                                                                           \
      pano_roi_mask[o] = FULL;                                                              \
    } else if (pano_roi_mask[o] == 0) {                                                     \
      pano_roi_mask[o] = 1;                                                                 \
    }                                                                                       \
  }

UPDATE_MASKS(UpdateMasks_UCHAR, uchar, 255)
UPDATE_MASKS(UpdateMasks_USHORT, ushort, 65535)

// The pixels handed over to one photo after every photo's masks (covered fully, blended by
// none): where `owner` holds `label` and the photo covers fully, the blend mask and the
// panorama coverage become full. Elsewhere nothing changes.
#define HAND_OVER_MASKS(NAME, T, FULL)                                                      \
  __kernel void NAME(__global const T* restrict proj_mask, __global T* pano_roi_mask,       \
                     __global T* blend_mask, __global const uchar* restrict owner, int label, \
                     int w, int h) {                                                        \
    const int x = (int)get_global_id(0);                                                    \
    const int y = (int)get_global_id(1);                                                    \
    if (x >= w || y >= h) return;                                                           \
    const size_t o = (size_t)y * w + x;                                                     \
    if ((int)owner[o] != label || proj_mask[o] != FULL) return;                             \
    blend_mask[o] = FULL;                                                                   \
    pano_roi_mask[o] = FULL;                                                                \
  }

HAND_OVER_MASKS(HandOverMasks_UCHAR, uchar, 255)
HAND_OVER_MASKS(HandOverMasks_USHORT, ushort, 65535)

// The fourth channel (the coverage) of a w x h four-channel image into a one-channel mask.
#define SPLIT_PROJ_MASK(NAME, T)                                                            \
  __kernel void NAME(__global const T##4* restrict src, __global T* des, int w, int h) {    \
    const int x = (int)get_global_id(0);                                                    \
    const int y = (int)get_global_id(1);                                                    \
    if (x >= w || y >= h) return;                                                           \
    const size_t o = (size_t)y * w + x;                                                     \
    des[o] = src[o].w;                                                                      \
  }

SPLIT_PROJ_MASK(SplitProjMask_UCHAR, uchar)
SPLIT_PROJ_MASK(SplitProjMask_USHORT, ushort)
