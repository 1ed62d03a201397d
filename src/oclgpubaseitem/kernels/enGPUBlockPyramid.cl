// Pyramid and feather kernels of the whole-image programs. Levels are four-channel images:
// colour in the first three channels and the coverage (0 or full) in the fourth; accumulator
// levels hold the three channel sums and the weight sum. The arithmetic is that of the CPU
// engine, so a GPU render matches a CPU one:
//   reduce:  taps outside the level (after one wrap step of the column) or not covered are
//            left out, the sums divided by the weight of the taps used, truncated;
//   expand:  taps (m, n) with i + m and J + n even, outside taps left out likewise, the sum
//            divided by the weight used and rounded half up (samples) or half away from zero
//            (accumulators);
//   weights: a mask value m counts m / full in single precision; accumulators round half away
//            from zero and saturate, weight sums wrap.
// Work sizes are rounded up to 16: every kernel tests its bounds. Tops (the level row of a
// buffer's first row) are 0 in every whole-image use.
// Assembled after shared/gauss_taps.cl.

// Round half away from zero.
inline float RoundHalfAway(float v) { return v >= 0.0f ? floor(v + 0.5f) : -floor(0.5f - v); }

// Column of a tap: one wrap step with wrap 1; false when it lies outside the level.
inline bool TapColumn(int* x, int w, int wrap) {
  if (wrap == 1) {
    if (*x < 0) *x += w;
    else if (*x >= w) *x -= w;
  }
  return *x >= 0 && *x < w;
}

// Mask reduction; the same signature as the strip-wise kernels.
#define DOWNSAMPLE_MASK(NAME, T)                                                              \
  __kernel void NAME(__global const T* restrict src_mask, __global T* des_mask,               \
                     const uint src_w, const uint src_h, const uint des_w, const uint des_h,  \
                     const uint src_mask_w, const uint des_mask_w, const uint src_top,        \
                     const uint des_top, const int wrap) {                                    \
    const int i = (int)get_global_id(0);                                                      \
    const int j = (int)get_global_id(1);                                                      \
    if (i >= (int)des_w || j >= (int)des_h) return;                                           \
    const int cy = 2 * (j + (int)des_top) - (int)src_top;                                     \
    int sum = 0;                                                                              \
    int weight = 0;                                                                           \
    _Pragma("unroll 5") for (int n = -2; n <= 2; ++n) {                                       \
      const int y = cy + n;                                                                   \
      if (y < 0 || y >= (int)src_h) continue;                                                 \
      _Pragma("unroll 5") for (int m = -2; m <= 2; ++m) {                                     \
        int x = 2 * i + m;                                                                    \
        if (!TapColumn(&x, (int)src_w, wrap)) continue;                                       \
        const int k = kGaussTaps[(n + 2) * 5 + m + 2];                                        \
        sum += k * src_mask[(size_t)y * src_mask_w + x];                                      \
        weight += k;                                                                          \
      }                                                                                       \
    }                                                                                         \
    des_mask[(size_t)j * des_mask_w + i] = weight ? (T)(sum / weight) : (T)0;                 \
  }

DOWNSAMPLE_MASK(GaussianDownSampleMaskBlockWise_UCHAR, uchar)
DOWNSAMPLE_MASK(GaussianDownSampleMaskBlockWise_USHORT, ushort)

// Image reduction over the covered taps; the result's fourth channel is full where a tap was
// used, and the pixel is all 0 where none was.
#define DOWNSAMPLE_IMAGE4(NAME, T4, T, FULL)                                                  \
  __kernel void NAME(__global const T4* restrict src_img, __global T4* des_img,               \
                     const uint src_w, const uint src_h, const uint des_w, const uint des_h,  \
                     const uint src_img_w, const uint des_img_w, const uint src_top,          \
                     const uint des_top, const int wrap) {                                    \
    const int i = (int)get_global_id(0);                                                      \
    const int j = (int)get_global_id(1);                                                      \
    if (i >= (int)des_w || j >= (int)des_h) return;                                           \
    const int cy = 2 * (j + (int)des_top) - (int)src_top;                                     \
    int4 sum = (int4)(0);                                                                     \
    int weight = 0;                                                                           \
    _Pragma("unroll 5") for (int n = -2; n <= 2; ++n) {                                       \
      const int y = cy + n;                                                                   \
      if (y < 0 || y >= (int)src_h) continue;                                                 \
      _Pragma("unroll 5") for (int m = -2; m <= 2; ++m) {                                     \
        int x = 2 * i + m;                                                                    \
        if (!TapColumn(&x, (int)src_w, wrap)) continue;                                       \
        const T4 p = src_img[(size_t)y * src_img_w + x];                                      \
        if (p.w == 0) continue;                                                               \
        const int k = kGaussTaps[(n + 2) * 5 + m + 2];                                        \
        sum += k * convert_int4(p);                                                           \
        weight += k;                                                                          \
      }                                                                                       \
    }                                                                                         \
    T4 out = (T4)(0);                                                                         \
    if (weight) {                                                                             \
      out.x = (T)(sum.x / weight);                                                            \
      out.y = (T)(sum.y / weight);                                                            \
      out.z = (T)(sum.z / weight);                                                            \
      out.w = FULL;                                                                           \
    }                                                                                         \
    des_img[(size_t)j * des_img_w + i] = out;                                                 \
  }

DOWNSAMPLE_IMAGE4(GaussainDownSampleImageBlockWise_UCHAR4, uchar4, uchar, 255)
DOWNSAMPLE_IMAGE4(GaussainDownSampleImageBlockWise_USHORT4, ushort4, ushort, 65535)

// Expansion of a coarse level (src_w x src_h, row width p, rows from `top`) at fine pixel
// (i, J): the channel sums (64-bit) and the weight used. V4 is the coarse element type.
#define EXPAND4(NAME, V4)                                                                      \
  inline int NAME(__global const V4* restrict coarse, int i, int J, uint src_w, uint src_h,    \
                  uint top, uint p, int wrap, long sum[3]) {                                   \
    sum[0] = sum[1] = sum[2] = 0;                                                              \
    int rowWeight = 0;                                                                         \
    int colWeight = 0;                                                                         \
    int cols[3], colK[3], nc = 0;                                                              \
    for (int m = -2; m <= 2; ++m) {                                                            \
      if ((i + m) % 2 != 0) continue;                                                          \
      int x = (i + m) / 2;                                                                     \
      if (!TapColumn(&x, (int)src_w, wrap)) continue;                                          \
      cols[nc] = x;                                                                            \
      colK[nc++] = kGaussTaps[m + 2];                                                          \
      colWeight += kGaussTaps[m + 2];                                                          \
    }                                                                                          \
    for (int n = -2; n <= 2; ++n) {                                                            \
      if ((J + n) % 2 != 0 || J + n < 0) continue;                                             \
      const int y = (J + n) / 2 - (int)top;                                                    \
      if (y < 0 || y >= (int)src_h) continue;                                                  \
      const int kr = kGaussTaps[n + 2];                                                        \
      rowWeight += kr;                                                                         \
      for (int c = 0; c < nc; ++c) {                                                           \
        const V4 v = coarse[(size_t)y * p + cols[c]];                                          \
        const long k = (long)(kr * colK[c]);                                                   \
        sum[0] += k * v.x;                                                                     \
        sum[1] += k * v.y;                                                                     \
        sum[2] += k * v.z;                                                                     \
      }                                                                                        \
    }                                                                                          \
    return rowWeight * colWeight;                                                              \
  }

EXPAND4(ExpandUchar4, uchar4)
EXPAND4(ExpandUshort4, ushort4)
EXPAND4(ExpandShort4, short4)
EXPAND4(ExpandInt4, int4)

// sum / weight rounded half up (sum >= 0) or half away from zero, in integers.
inline long DivRoundHalfUp(long sum, long weight) { return (2 * sum + weight) / (2 * weight); }
inline long DivRoundHalfAway(long sum, long weight) {
  return sum >= 0 ? DivRoundHalfUp(sum, weight) : -DivRoundHalfUp(-sum, weight);
}

// accumulator.xyz += round((fine - expand(coarse)) * m / full), accumulator.w += m, over the
// fine level (des_w x des_h; the blend mask has the fine image's row width); src_w x src_h is
// the coarse level. Pixels with m = 0 are unchanged.
#define ADD_LAPLACIAN4(NAME, T4, T, ACC4, ACC, EXPAND, FULL, SAT)                               \
  __kernel void NAME(__global const T4* restrict dn_img, __global const T4* restrict up_img,    \
                     __global const T* restrict blend_mask, __global ACC4* pyramid_img,         \
                     const uint src_w, const uint src_h, const uint des_w, const uint des_h,    \
                     const uint dn_img_w, const uint up_img_w, const uint pyr_img_w,            \
                     const uint dn_top, const uint up_top, const int wrap) {                    \
    const int i = (int)get_global_id(0);                                                        \
    const int j = (int)get_global_id(1);                                                        \
    if (i >= (int)des_w || j >= (int)des_h) return;                                             \
    const size_t u = (size_t)j * up_img_w + i;                                                  \
    const T m = blend_mask[u];                                                                  \
    if (m == 0) return;                                                                         \
    long sum[3];                                                                                \
    const int weight = EXPAND(dn_img, i, j + (int)up_top, src_w, src_h, dn_top, dn_img_w, wrap, \
                              sum);                                                             \
    const float factor = (float)m / (float)FULL;                                                \
    const T4 fine = up_img[u];                                                                  \
    const int f[3] = {fine.x, fine.y, fine.z};                                                  \
    __global ACC4* a = pyramid_img + (size_t)j * pyr_img_w + i;                                 \
    ACC4 acc = *a;                                                                              \
    ACC inc[3];                                                                                 \
    for (int c = 0; c < 3; ++c) {                                                               \
      const int e = weight ? (int)min(DivRoundHalfUp(sum[c], weight), (long)FULL) : 0;          \
      inc[c] = SAT(RoundHalfAway((float)(f[c] - e) * factor));                                  \
    }                                                                                           \
    acc.x = (ACC)((long)acc.x + inc[0]);                                                        \
    acc.y = (ACC)((long)acc.y + inc[1]);                                                        \
    acc.z = (ACC)((long)acc.z + inc[2]);                                                        \
    acc.w = (ACC)((long)acc.w + m);                                                             \
    *a = acc;                                                                                   \
  }

ADD_LAPLACIAN4(AddLaplacianLayerToPyramidBlockWise_UCHAR4, uchar4, uchar, short4, short,
               ExpandUchar4, 255, convert_short_sat)
ADD_LAPLACIAN4(AddLaplacianLayerToPyramidBlockWise_USHORT4, ushort4, ushort, int4, int,
               ExpandUshort4, 65535, convert_int_sat)

// The coarsest Gaussian level into the top accumulator level: xyz = round(colour * m / full +
// xyz), w += m.
#define ADD_GAUSSIAN4(NAME, T4, T, ACC4, ACC, FULL, SAT)                                        \
  __kernel void NAME(__global const T4* restrict img, __global const T* restrict blend_mask,    \
                     __global ACC4* pyramid_img, int img_w, int img_h, int img_pitch,           \
                     int pyr_img_w) {                                                           \
    const int x = (int)get_global_id(0);                                                        \
    const int y = (int)get_global_id(1);                                                        \
    if (x >= img_w || y >= img_h) return;                                                       \
    const size_t s = (size_t)y * img_pitch + x;                                                 \
    const T m = blend_mask[s];                                                                  \
    const float factor = (float)m / (float)FULL;                                                \
    const T4 p = img[s];                                                                        \
    __global ACC4* a = pyramid_img + (size_t)y * pyr_img_w + x;                                 \
    ACC4 acc = *a;                                                                              \
    acc.x = SAT(RoundHalfAway((float)p.x * factor + (float)acc.x));                             \
    acc.y = SAT(RoundHalfAway((float)p.y * factor + (float)acc.y));                             \
    acc.z = SAT(RoundHalfAway((float)p.z * factor + (float)acc.z));                             \
    acc.w = (ACC)((long)acc.w + m);                                                             \
    *a = acc;                                                                                   \
  }

ADD_GAUSSIAN4(AddGaussianLayerToPyramid_UCHAR4, uchar4, uchar, short4, short, 255,
              convert_short_sat)
ADD_GAUSSIAN4(AddGaussianLayerToPyramid_USHORT4, ushort4, ushort, int4, int, 65535,
              convert_int_sat)

// xyz = round(xyz / (w / full)); a pixel without weight becomes 0. The weight stays.
#define NORMALIZE4(NAME, ACC4, FULL, SAT)                                                       \
  __kernel void NAME(__global ACC4* pyramid_img, const uint des_w, const uint des_h,            \
                     const uint pyr_img_w) {                                                    \
    const int x = (int)get_global_id(0);                                                        \
    const int y = (int)get_global_id(1);                                                        \
    if (x >= (int)des_w || y >= (int)des_h) return;                                             \
    __global ACC4* a = pyramid_img + (size_t)y * pyr_img_w + x;                                 \
    ACC4 acc = *a;                                                                              \
    if (acc.w == 0) {                                                                           \
      acc.x = acc.y = acc.z = 0;                                                                \
    } else {                                                                                    \
      const float f = (float)acc.w / (float)FULL;                                               \
      acc.x = SAT(RoundHalfAway((float)acc.x / f));                                             \
      acc.y = SAT(RoundHalfAway((float)acc.y / f));                                             \
      acc.z = SAT(RoundHalfAway((float)acc.z / f));                                             \
    }                                                                                           \
    *a = acc;                                                                                   \
  }

NORMALIZE4(NormalizeAccumPyramidBlockWise_UCHAR4, short4, 255, convert_short_sat)
NORMALIZE4(NormalizeAccumPyramidBlockWise_USHORT4, int4, 65535, convert_int_sat)

// One collapse step: value = highpass + expand(lowpass). Above level 0 the highpass level
// takes the value; at level 0 the output gets it clamped to 0 .. full where the output mask
// is set, with the mask value as its fourth channel, and 0 elsewhere.
#define RECONSTRUCT4(NAME, T4, T, ACC4, ACC, EXPAND, FULL)                                      \
  __kernel void NAME(__global const ACC4* restrict lowpassImg, __global ACC4* highpassImg,      \
                     __global T4* recons_img, __global const T* restrict recons_mask,           \
                     const uint src_w, const uint src_h, const uint des_w, const uint des_h,    \
                     const uint lowpass_width, const uint highpass_width,                       \
                     const uint recons_width, const uint level, const uint lowpass_top,         \
                     const uint highpass_top, const int wrap) {                                 \
    const int i = (int)get_global_id(0);                                                        \
    const int j = (int)get_global_id(1);                                                        \
    if (i >= (int)des_w || j >= (int)des_h) return;                                             \
    long sum[3];                                                                                \
    const int weight = EXPAND(lowpassImg, i, j + (int)highpass_top, src_w, src_h, lowpass_top,  \
                              lowpass_width, wrap, sum);                                        \
    __global ACC4* h = highpassImg + (size_t)j * highpass_width + i;                            \
    ACC4 v = *h;                                                                                \
    v.x = (ACC)((long)v.x + (weight ? DivRoundHalfAway(sum[0], weight) : 0));                   \
    v.y = (ACC)((long)v.y + (weight ? DivRoundHalfAway(sum[1], weight) : 0));                   \
    v.z = (ACC)((long)v.z + (weight ? DivRoundHalfAway(sum[2], weight) : 0));                   \
    if (level > 0) {                                                                            \
      *h = v;                                                                                   \
      return;                                                                                   \
    }                                                                                           \
    const size_t o = (size_t)j * recons_width + i;                                              \
    const T m = recons_mask[o];                                                                 \
    T4 out = (T4)(0);                                                                           \
    if (m != 0) {                                                                               \
      out.x = (T)clamp((int)v.x, 0, FULL);                                                      \
      out.y = (T)clamp((int)v.y, 0, FULL);                                                      \
      out.z = (T)clamp((int)v.z, 0, FULL);                                                      \
      out.w = m;                                                                                \
    }                                                                                           \
    recons_img[o] = out;                                                                        \
  }

RECONSTRUCT4(ReconstructUpperLayerBlockWise_UCHAR4, uchar4, uchar, short4, short, ExpandShort4,
             255)
RECONSTRUCT4(ReconstructUpperLayerBlockWise_USHORT4, ushort4, ushort, int4, int, ExpandInt4,
             65535)

// Feather sums over the rectangle (l, t) .. (r, b) of a w x h image: where the projected
// image covers a pixel (fourth channel set), the sums gain colour x weight and the weight sum
// the weight (at least 1 where it covers fully), each stopping at its type's maximum.
#define FEATHER_ACCUM(NAME, T4, T, S4, S, FULL, TOP)                                            \
  __kernel void NAME(__global const T4* restrict proj_img, __global const T* restrict blend,    \
                     __global S4* accum, int w, int h, int l, int t, int r, int b) {            \
    const int x = l + (int)get_global_id(0);                                                    \
    const int y = t + (int)get_global_id(1);                                                    \
    if (x > r || y > b || x < 0 || y < 0 || x >= w || y >= h) return;                           \
    const size_t o = (size_t)y * w + x;                                                         \
    const T4 p = proj_img[o];                                                                   \
    if (p.w == 0) return;                                                                       \
    ulong k = blend[o];                                                                         \
    if (k == 0 && p.w == FULL) k = 1;                                                           \
    S4 a = accum[o];                                                                            \
    a.x = (S)min((ulong)TOP, (ulong)a.x + (ulong)p.x * k);                                      \
    a.y = (S)min((ulong)TOP, (ulong)a.y + (ulong)p.y * k);                                      \
    a.z = (S)min((ulong)TOP, (ulong)a.z + (ulong)p.z * k);                                      \
    a.w = (S)min((ulong)TOP, (ulong)a.w + k);                                                   \
    accum[o] = a;                                                                               \
  }

FEATHER_ACCUM(FeatherBlend_Accum_UCHAR4, uchar4, uchar, ushort4, ushort, 255, 0xFFFFu)
FEATHER_ACCUM(FeatherBlend_Accum_USHORT4, ushort4, ushort, uint4, uint, 65535, 0xFFFFFFFFu)

// The sums over (0, 0) .. (r, b) divided by their weight: colour min(full, sum / weight) and
// fourth channel full; a pixel without weight becomes 0 in all four.
#define FEATHER_NORMALIZE(NAME, S4, T4, T, FULL)                                                \
  __kernel void NAME(__global const S4* restrict accum, __global T4* img, int w, int h, int l,  \
                     int t, int r, int b) {                                                     \
    const int x = l + (int)get_global_id(0);                                                    \
    const int y = t + (int)get_global_id(1);                                                    \
    if (x > r || y > b || x < 0 || y < 0 || x >= w || y >= h) return;                           \
    const size_t o = (size_t)y * w + x;                                                         \
    const S4 a = accum[o];                                                                      \
    T4 out = (T4)(0);                                                                           \
    if (a.w != 0) {                                                                             \
      out.x = (T)min((uint)(a.x / a.w), (uint)FULL);                                                    \
      out.y = (T)min((uint)(a.y / a.w), (uint)FULL);                                                    \
      out.z = (T)min((uint)(a.z / a.w), (uint)FULL);                                                    \
      out.w = FULL;                                                                             \
    }                                                                                           \
    img[o] = out;                                                                               \
  }

FEATHER_NORMALIZE(FeatherBlend_Normalize_UCHAR4, ushort4, uchar4, uchar, 255)
FEATHER_NORMALIZE(FeatherBlend_Normalize_USHORT4, uint4, ushort4, ushort, 65535)
