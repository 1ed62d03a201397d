// Masks of the whole-image executors. The bilinear mask resize: destination pixel (x, y)
// samples the source mask at (x * m_ratio_x, y * m_ratio_y), so corners land on corners, and
// rounds half up. Work items beyond the destination (the size is rounded up to 16) do nothing.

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
