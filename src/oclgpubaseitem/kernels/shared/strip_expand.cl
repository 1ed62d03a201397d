// Expansion of a coarse strip at fine level pixel (i, J), shared by the Laplacian
// accumulation and the reconstruction of the strip-wise programs: of the 25 taps (m, n) only
// those with i + m and J + n both even count; the coarse pixel is ((i + m) >> 1,
// (J + n) >> 1). Its column wraps once with wrap 1 (below 0 gains src_w, then at or above
// src_w loses it) and is clamped otherwise; its row minus top is clamped to the strip. The
// weights of the counting taps sum to 64. T is the coarse element type; p the row width.

#define STRIP_EXPAND(NAME, T)                                                              \
  inline int NAME(__global const T* restrict coarse, int i, int J, uint src_w, uint src_h, \
                  uint top, uint p, int wrap, int sum[3]) {                                \
    const int w = (int)src_w;                                                              \
    int weight = 0;                                                                        \
    sum[0] = sum[1] = sum[2] = 0;                                                          \
    _Pragma("unroll 5") for (int n = -2; n <= 2; ++n) {                                    \
      if ((J + n) % 2 != 0) continue;                                                      \
      const int y = clamp(((J + n) >> 1) - (int)top, 0, (int)src_h - 1);                   \
      _Pragma("unroll 5") for (int m = -2; m <= 2; ++m) {                                  \
        if ((i + m) % 2 != 0) continue;                                                    \
        int x = (i + m) >> 1;                                                              \
        if (wrap == 1) {                                                                   \
          if (x < 0) x += w;                                                               \
          if (x >= w) x -= w;                                                              \
        }                                                                                  \
        x = clamp(x, 0, w - 1);                                                            \
        const int k = kGaussTaps[(n + 2) * 5 + m + 2];                                     \
        const size_t s = 3 * ((size_t)y * p + x);                                          \
        sum[0] += k * coarse[s];                                                           \
        sum[1] += k * coarse[s + 1];                                                       \
        sum[2] += k * coarse[s + 2];                                                       \
        weight += k;                                                                       \
      }                                                                                    \
    }                                                                                      \
    return weight;                                                                         \
  }

