// Basic image operations: bilinear zoom between device buffers. Destination pixel (x, y)
// samples the source at (x * ratio_x, y * ratio_y), so corner pixels land on corner pixels.
// RGB buffers hold three interleaved channels per pixel; single-channel ("A") buffers one
// float. RGB to A gives the mean of the channels over the type's full value (0 to 1).
// Work items beyond the destination (the size is rounded up to 16) do nothing.

typedef struct {
  size_t i00, i01, i10, i11;  // source pixel indices of the four taps
  float fx, fy;
} Taps;

Taps ZoomTaps(uint x, uint y, uint src_w, uint src_h, float ratio_x, float ratio_y) {
  const float sx = x * ratio_x;
  const float sy = y * ratio_y;
  const uint x0 = min((uint)sx, src_w - 1);
  const uint y0 = min((uint)sy, src_h - 1);
  const uint x1 = min(x0 + 1, src_w - 1);
  const uint y1 = min(y0 + 1, src_h - 1);
  Taps t;
  t.i00 = (size_t)y0 * src_w + x0;
  t.i01 = (size_t)y0 * src_w + x1;
  t.i10 = (size_t)y1 * src_w + x0;
  t.i11 = (size_t)y1 * src_w + x1;
  t.fx = clamp(sx - (float)x0, 0.0f, 1.0f);
  t.fy = clamp(sy - (float)y0, 0.0f, 1.0f);
  return t;
}

float Blend(float v00, float v01, float v10, float v11, float fx, float fy) {
  const float top = v00 + (v01 - v00) * fx;
  const float bottom = v10 + (v11 - v10) * fx;
  return top + (bottom - top) * fy;
}

#define ZOOM_PROLOGUE                                                      \
  const uint x = get_global_id(0);                                         \
  const uint y = get_global_id(1);                                         \
  if (x >= des_w || y >= des_h || src_w == 0 || src_h == 0) return;        \
  const Taps t = ZoomTaps(x, y, src_w, src_h, ratio_x, ratio_y);           \
  const size_t d = (size_t)y * des_w + x;

#define RGB_CHANNEL(src, c)                                                        \
  Blend(src[3 * t.i00 + c], src[3 * t.i01 + c], src[3 * t.i10 + c], src[3 * t.i11 + c], \
        t.fx, t.fy)

#define ZOOM_ARGS(S, D)                                                            \
  __global const S* src, __global D* des, uint src_w, uint src_h, uint des_w, uint des_h, \
      float ratio_x, float ratio_y

// RGB to RGB of the same type, rounded half up.
#define ZOOM_RGB_2_RGB(NAME, T, CONVERT)                                             \
  __kernel void NAME(ZOOM_ARGS(T, T)) {                                              \
    ZOOM_PROLOGUE                                                                    \
    for (int c = 0; c < 3; ++c) des[3 * d + c] = CONVERT(RGB_CHANNEL(src, c) + 0.5f); \
  }

// RGB to one float channel: the mean of the channels over the type's full value.
#define ZOOM_RGB_2_FLOAT_A(NAME, T, FULL)                                                 \
  __kernel void NAME(ZOOM_ARGS(T, float)) {                                               \
    ZOOM_PROLOGUE                                                                         \
    des[d] = (RGB_CHANNEL(src, 0) + RGB_CHANNEL(src, 1) + RGB_CHANNEL(src, 2)) / (3.0f * FULL); \
  }

ZOOM_RGB_2_RGB(ZoomBL_UCHAR_RGB_2_UCHAR_RGB, uchar, convert_uchar_sat)
ZOOM_RGB_2_RGB(ZoomBL_USHORT_RGB_2_USHORT_RGB, ushort, convert_ushort_sat)
ZOOM_RGB_2_FLOAT_A(ZoomBL_UCHAR_RGB_2_FLOAT_A, uchar, 255.0f)
ZOOM_RGB_2_FLOAT_A(ZoomBL_USHORT_RGB_2_FLOAT_A, ushort, 65535.0f)

__kernel void ZoomBL_FLOAT_A_2_FLOAT_A(ZOOM_ARGS(float, float)) {
  ZOOM_PROLOGUE
  des[d] = Blend(src[t.i00], src[t.i01], src[t.i10], src[t.i11], t.fx, t.fy);
}
