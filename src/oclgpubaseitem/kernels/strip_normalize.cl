// Strip-wise normalisation: each accumulator channel becomes floor(v * full / weight + 0.5)
// (full / weight in float). A pixel without weight outside every blend mask becomes 0. The
// work size is exactly blk_w x blk_h.

#define NORMALIZE_ACCUM(NAME, ACC, CONVERT, FULL)                                            \
  __kernel void NAME(__global const ACC* restrict weight_img, __global ACC* pyramid_img,     \
                     const uint blk_w, const uint blk_h, const uint pyr_img_w) {             \
    const size_t o = (size_t)get_global_id(1) * pyr_img_w + get_global_id(0);               \
    const ACC w = weight_img[o];                                                             \
    if (w == 0) {                                                                            \
      pyramid_img[3 * o] = pyramid_img[3 * o + 1] = pyramid_img[3 * o + 2] = 0;              \
      return;                                                                                \
    }                                                                                        \
    const float factor = FULL / (float)w;                                                    \
    _Pragma("unroll") for (int c = 0; c < 3; ++c) pyramid_img[3 * o + c] =                   \
        CONVERT((float)pyramid_img[3 * o + c] * factor + 0.5f);                              \
  }

NORMALIZE_ACCUM(NormalizeAccumPyramidBlockWise_UCHAR, short, convert_short_rtn, 255.0f)
NORMALIZE_ACCUM(NormalizeAccumPyramidBlockWise_USHORT, int, convert_int_rtn, 65535.0f)
