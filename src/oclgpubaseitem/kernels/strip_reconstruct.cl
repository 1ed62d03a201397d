// Strip-wise reconstruction step: for pixel (i, j) of the highpass strip (level row
// j + highpass_top) the lowpass strip is expanded and rounded half up (8-bit: times the
// float reciprocal of the weight sum; 16-bit: divided in float) and added to the highpass
// value. Above level 0 the sum replaces the highpass value; at level 0 it is clamped to
// 0 .. full and written to the output where the output mask is set, 0 elsewhere. The work
// size is exactly des_w x des_h. Assembled after shared/gauss_taps.cl and
// shared/strip_expand.cl.

STRIP_EXPAND(ExpandShort, short)
STRIP_EXPAND(ExpandInt, int)

#define RECONSTRUCT(NAME, T, ACC, EXPAND, AVERAGE, FULL)                                        \
  __kernel void NAME(__global const ACC* restrict lowpassImg, __global ACC* highpassImg,        \
                     __global T* recons_img, __global const T* restrict recons_mask,            \
                     const uint src_w, const uint src_h, const uint des_w, const uint des_h,    \
                     const uint lowpass_width, const uint highpass_width,                       \
                     const uint recons_width, const uint level, const uint lowpass_top,         \
                     const uint highpass_top, const int wrap) {                                 \
    const int i = (int)get_global_id(0);                                                        \
    const int j = (int)get_global_id(1);                                                        \
    int sum[3];                                                                                 \
    const int weight = EXPAND(lowpassImg, i, j + (int)highpass_top, src_w, src_h, lowpass_top,  \
                              lowpass_width, wrap, sum);                                        \
    const size_t h = (size_t)j * highpass_width + i;                                            \
    int value[3];                                                                               \
    _Pragma("unroll") for (int c = 0; c < 3; ++c) value[c] =                                    \
        (int)(AVERAGE) + (int)highpassImg[3 * h + c];                                           \
    if (level > 0) {                                                                            \
      for (int c = 0; c < 3; ++c) highpassImg[3 * h + c] = (ACC)value[c];                       \
      return;                                                                                   \
    }                                                                                           \
    const size_t o = (size_t)j * recons_width + i;                                              \
    const bool inside = recons_mask[o] > 0;                                                     \
    for (int c = 0; c < 3; ++c) recons_img[3 * o + c] = inside ? (T)clamp(value[c], 0, FULL) : (T)0; \
  }

RECONSTRUCT(ReconstructUpperLayerBlockWise_UCHAR, uchar, short, ExpandShort,
            convert_short_rtn((float)sum[c] * (1.0f / (float)weight) + 0.5f), 255)
RECONSTRUCT(ReconstructUpperLayerBlockWise_USHORT, ushort, int, ExpandInt,
            convert_int_rtn((float)sum[c] / (float)weight + 0.5f), 65535)
