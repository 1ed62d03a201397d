// The video engines' frame formats: 8-bit RGBA (four bytes a pixel, rows packed) and I420 YUV
// 4:2:0 (the Y plane of w x h bytes, then the U and then the V plane of w/2 x h/2 bytes each;
// w and h even), with the BT.601 limited-range matrix in 16-bit fixed point. The CPU reference
// (render/video/yuv_frames.cpp) computes the same integers.
//
// RGBA to YUV: U and V of a 2 x 2 block come from the sums of its four pixels, rounded; each
// pixel's Y is the rounded luma or its neighbour above or below, whichever the decoder turns
// back into the colour nearest the pixel's (squared error; the rounded luma on ties), so a
// block of one colour comes back within one level in every channel. YUV to RGBA writes alpha
// 255. One work item per pixel; the item of a block's top-left pixel writes its chroma. The
// work size may be rounded up: items beyond the image do nothing.

inline int YuvClamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// One decoded channel: a 16-bit fixed-point value, rounded, within 0 .. 255.
inline int YuvChannel(int v) { return v < 0 ? 0 : YuvClamp(v >> 16, 0, 255); }

inline int3 YuvDecode(int y, int u, int v) {
  const int c = y - 16, d = u - 128, e = v - 128;
  return (int3)(YuvChannel(76309 * c + 104597 * e + 32768),
                YuvChannel(76309 * c - 25675 * d - 53279 * e + 32768),
                YuvChannel(76309 * c + 132201 * d + 32768));
}

inline int YuvError(int y, int u, int v, int3 rgb) {
  const int3 d = YuvDecode(y, u, v) - rgb;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

__kernel void RGBA_2_YUV_8bit(__global const uchar4* restrict src_rgba,
                              __global uchar* dst_yuv, const uint img_w, const uint img_h) {
  const int x = (int)get_global_id(0);
  const int y = (int)get_global_id(1);
  const int w = (int)img_w, h = (int)img_h;
  if (x >= w || y >= h) return;
  const int bx = x & ~1, by = y & ~1;
  const int bx1 = min(bx + 1, w - 1), by1 = min(by + 1, h - 1);
  const int4 q = convert_int4(src_rgba[(size_t)by * w + bx]) +
                 convert_int4(src_rgba[(size_t)by * w + bx1]) +
                 convert_int4(src_rgba[(size_t)by1 * w + bx]) +
                 convert_int4(src_rgba[(size_t)by1 * w + bx1]);
  const int u = YuvClamp((-9714 * q.x - 19070 * q.y + 28784 * q.z + 131072 + (128 << 18)) >> 18,
                         16, 240);
  const int v = YuvClamp((28784 * q.x - 24103 * q.y - 4681 * q.z + 131072 + (128 << 18)) >> 18,
                         16, 240);
  const int3 p = convert_int3(src_rgba[(size_t)y * w + x].xyz);
  const int y0 = ((16829 * p.x + 33039 * p.y + 6416 * p.z + 32768) >> 16) + 16;
  int best = y0;
  int cost = YuvError(y0, u, v, p);
  const int below = YuvClamp(y0 - 1, 16, 235), above = YuvClamp(y0 + 1, 16, 235);
  const int cb = YuvError(below, u, v, p);
  if (cb < cost) {
    cost = cb;
    best = below;
  }
  if (YuvError(above, u, v, p) < cost) best = above;
  dst_yuv[(size_t)y * w + x] = (uchar)best;
  if (x == bx && y == by) {
    const size_t plane = (size_t)w * h, quarter = (size_t)(w / 2) * (h / 2);
    const size_t o = (size_t)(by / 2) * (w / 2) + bx / 2;
    if (bx / 2 < w / 2 && by / 2 < h / 2) {
      dst_yuv[plane + o] = (uchar)u;
      dst_yuv[plane + quarter + o] = (uchar)v;
    }
  }
}

__kernel void YUV_2_RGBA_8bit(__global const uchar* restrict src_yuv, __global uchar4* dst_rgba,
                              const uint img_w, const uint img_h) {
  const int x = (int)get_global_id(0);
  const int y = (int)get_global_id(1);
  const int w = (int)img_w, h = (int)img_h;
  if (x >= w || y >= h) return;
  const size_t plane = (size_t)w * h, quarter = (size_t)(w / 2) * (h / 2);
  const int cx = min(x / 2, max(w / 2 - 1, 0)), cy = min(y / 2, max(h / 2 - 1, 0));
  const size_t o = (size_t)cy * (w / 2) + cx;
  int u = 128, v = 128;
  if (quarter > 0) {
    u = src_yuv[plane + o];
    v = src_yuv[plane + quarter + o];
  }
  const int3 c = YuvDecode(src_yuv[(size_t)y * w + x], u, v);
  dst_rgba[(size_t)y * w + x] = (uchar4)((uchar)c.x, (uchar)c.y, (uchar)c.z, (uchar)255);
}
