// Strip-wise mask reduction: destination pixel (i, j) is level row j + des_top, centred on
// source level pixel (2i, 2(j + des_top)); source strip row r is level row src_top + r. The
// work size is rounded up to 16 x 16, so items outside des_w x des_h return.
// 8-bit: rows clamped to the strip, columns wrapped (wrap 1) or clamped (wrap 0), all 25 taps
// counted (any other wrap value gives 0). 16-bit: columns wrapped with wrap 1, taps outside
// the strip left out and the weight renormalised. Assembled after shared/gauss_taps.cl.

__kernel void GaussianDownSampleMaskBlockWise_UCHAR(
    __global const uchar* restrict src_mask, __global uchar* des_mask, const uint src_w,
    const uint src_h, const uint des_w, const uint des_h, const uint src_mask_w,
    const uint des_mask_w, const uint src_top, const uint des_top, const int wrap) {
  const int i = (int)get_global_id(0);
  const int j = (int)get_global_id(1);
  if (i >= (int)des_w || j >= (int)des_h) return;
  const int w = (int)src_w;
  const int cy = 2 * (j + (int)des_top) - (int)src_top;
  int sum = 0;
  int weight = 0;
  if (wrap == 0 || wrap == 1) {
#pragma unroll 5
    for (int n = -2; n <= 2; ++n) {
      const int y = clamp(cy + n, 0, (int)src_h - 1);
#pragma unroll 5
      for (int m = -2; m <= 2; ++m) {
        int x = 2 * i + m;
        if (wrap == 1) {
          if (x >= w) x -= w;
          else if (x < 0) x += w;
        }
        x = clamp(x, 0, w - 1);  // no-op for wrap 1 unless the strip is one column wide
        const int k = kGaussTaps[(n + 2) * 5 + m + 2];
        sum += k * src_mask[(size_t)y * src_mask_w + x];
        weight += k;
      }
    }
  }
  des_mask[(size_t)j * des_mask_w + i] = weight ? (uchar)(sum / weight) : (uchar)0;
}

__kernel void GaussianDownSampleMaskBlockWise_USHORT(
    __global const ushort* restrict src_mask, __global ushort* des_mask, const uint src_w,
    const uint src_h, const uint des_w, const uint des_h, const uint src_mask_w,
    const uint des_mask_w, const uint src_top, const uint des_top, const int wrap) {
  const int i = (int)get_global_id(0);
  const int j = (int)get_global_id(1);
  if (i >= (int)des_w || j >= (int)des_h) return;
  const int w = (int)src_w;
  const int cy = 2 * (j + (int)des_top) - (int)src_top;
  int sum = 0;
  int weight = 0;
#pragma unroll 5
  for (int n = -2; n <= 2; ++n) {
    const int y = cy + n;
    if (y < 0 || y >= (int)src_h) continue;
#pragma unroll 5
    for (int m = -2; m <= 2; ++m) {
      int x = 2 * i + m;
      if (wrap == 1) {
        if (x >= w) x -= w;
        else if (x < 0) x += w;
      }
      if (x < 0 || x >= w) continue;
      const int k = kGaussTaps[(n + 2) * 5 + m + 2];
      sum += k * src_mask[(size_t)y * src_mask_w + x];
      weight += k;
    }
  }
  des_mask[(size_t)j * des_mask_w + i] = weight ? (ushort)(sum / weight) : (ushort)0;
}
