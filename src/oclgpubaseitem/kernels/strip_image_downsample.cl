// Strip-wise image reduction over the covered source pixels: destination pixel (i, j) is
// level row j + des_top, centred on source level pixel (2i, 2(j + des_top)). Taps outside the
// strip (after one wrap step of the column with wrap 1) or with source mask 0 are left out;
// the destination mask is full when a tap remained, and each channel the channel sum times
// the float reciprocal of the weight sum, truncated (0 without taps). Image and mask of one
// side share a row width. The work size is exactly des_w x des_h.
// Assembled after shared/gauss_taps.cl.

#define DOWNSAMPLE_IMAGE(NAME, T, FULL)                                                       \
  __kernel void NAME(__global const T* restrict src_img, __global const T* restrict src_mask,  \
                     __global T* des_img, __global T* des_mask, const uint src_w,              \
                     const uint src_h, const uint des_w, const uint des_h,                     \
                     const uint src_img_w, const uint des_img_w, const uint src_top,           \
                     const uint des_top, const int wrap) {                                     \
    const int i = (int)get_global_id(0);                                                       \
    const int j = (int)get_global_id(1);                                                       \
    const int w = (int)src_w;                                                                  \
    const int cy = 2 * (j + (int)des_top) - (int)src_top;                                      \
    int sum[3] = {0, 0, 0};                                                                    \
    int weight = 0;                                                                            \
    _Pragma("unroll 5") for (int n = -2; n <= 2; ++n) {                                        \
      const int y = cy + n;                                                                    \
      if (y < 0 || y >= (int)src_h) continue;                                                  \
      _Pragma("unroll 5") for (int m = -2; m <= 2; ++m) {                                      \
        int x = 2 * i + m;                                                                     \
        if (wrap == 1) {                                                                       \
          if (x >= w) x -= w;                                                                  \
          else if (x < 0) x += w;                                                              \
        }                                                                                      \
        if (x < 0 || x >= w) continue;                                                         \
        const size_t s = (size_t)y * src_img_w + x;                                            \
        if (src_mask[s] == 0) continue;                                                        \
        const int k = kGaussTaps[(n + 2) * 5 + m + 2];                                         \
        sum[0] += k * src_img[3 * s];                                                          \
        sum[1] += k * src_img[3 * s + 1];                                                      \
        sum[2] += k * src_img[3 * s + 2];                                                      \
        weight += k;                                                                           \
      }                                                                                        \
    }                                                                                          \
    const size_t d = (size_t)j * des_img_w + i;                                                \
    des_mask[d] = weight ? (T)FULL : (T)0;                                                     \
    const float r = weight ? 1.0f / (float)weight : 0.0f;                                      \
    for (int c = 0; c < 3; ++c) des_img[3 * d + c] = weight ? (T)((float)sum[c] * r) : (T)0;   \
  }

DOWNSAMPLE_IMAGE(GaussainDownSampleImageBlockWise_UCHAR, uchar, 255)
DOWNSAMPLE_IMAGE(GaussainDownSampleImageBlockWise_USHORT, ushort, 65535)
