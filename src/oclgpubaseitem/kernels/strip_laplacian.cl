// Strip-wise Laplacian accumulation: for the fine pixel (i, j) of the up strip (level row
// j + up_top) the coarse down strip is expanded and rounded to a sample; the difference to
// the fine sample, weighted by the blend mask (8-bit: m times 0.003922; 16-bit: m / 65535),
// is rounded half up into the pyramid accumulator and m added to the weight accumulator.
// The work size is exactly des_w x des_h. Assembled after shared/gauss_taps.cl and
// shared/strip_expand.cl.

STRIP_EXPAND(ExpandUchar, uchar)
STRIP_EXPAND(ExpandUshort, ushort)

#define ADD_LAPLACIAN(NAME, T, ACC, EXPAND, CONVERT_SAMPLE, CONVERT_ACC, FACTOR)                \
  __kernel void NAME(__global const T* restrict dn_img, __global const T* restrict up_img,      \
                     __global const T* restrict blend_mask, __global ACC* weight_img,           \
                     __global ACC* pyramid_img, const uint src_w, const uint src_h,             \
                     const uint des_w, const uint des_h, const uint dn_img_w,                   \
                     const uint up_img_w, const uint pyr_img_w, const uint dn_top,              \
                     const uint up_top, const int wrap) {                                       \
    const int i = (int)get_global_id(0);                                                        \
    const int j = (int)get_global_id(1);                                                        \
    int sum[3];                                                                                 \
    const int weight = EXPAND(dn_img, i, j + (int)up_top, src_w, src_h, dn_top, dn_img_w, wrap, \
                              sum);                                                             \
    const float r = 1.0f / (float)weight;                                                       \
    const size_t u = (size_t)j * up_img_w + i;                                                  \
    const size_t a = (size_t)j * pyr_img_w + i;                                                 \
    const T m = blend_mask[u];                                                                  \
    const float factor = FACTOR;                                                                \
    weight_img[a] += m;                                                                         \
    _Pragma("unroll") for (int c = 0; c < 3; ++c) {                                             \
      const T avg = CONVERT_SAMPLE((float)sum[c] * r + 0.5f);                                   \
      const int diff = (int)up_img[3 * u + c] - (int)avg;                                       \
      pyramid_img[3 * a + c] += CONVERT_ACC((float)diff * factor + 0.5f);                       \
    }                                                                                           \
  }

ADD_LAPLACIAN(AddLaplacianLayerToPyramidBlockWise_UCHAR, uchar, short, ExpandUchar,
              convert_uchar_rtn, convert_short_rtn, (float)m * 0.003922f)
ADD_LAPLACIAN(AddLaplacianLayerToPyramidBlockWise_USHORT, ushort, int, ExpandUshort,
              convert_ushort_rtn, convert_int_rtn, (float)m / 65535.0f)
