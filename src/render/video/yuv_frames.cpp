/*
 * Converts between RGBA and planar I420 frames in integer arithmetic. The encoder and the decoder
 * share one decoding formula: RgbaToI420 runs it on trial luma values to pick the one that loses
 * least, and I420ToRgba applies it to the stored bytes. A change to that formula therefore alters
 * both directions.
 */
#include "render/video/yuv_frames.h"

#include <algorithm>

namespace VQ::Video {

namespace {

int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

// A 16-bit fixed-point channel, rounded, within 0 .. 255.
int Channel(int v) { return v < 0 ? 0 : Clamp(v >> 16, 0, 255); }

// The factors are scaled by 65536 and 32768 adds one half for rounding. With neutral chroma, y =
// 235 gives (76309 * 219 + 32768) >> 16 = 255 and y = 16 gives 0.
void Decode(int y, int u, int v, int out[3]) {
  const int c = y - 16, d = u - 128, e = v - 128;
  out[0] = Channel(76309 * c + 104597 * e + 32768);
  out[1] = Channel(76309 * c - 25675 * d - 53279 * e + 32768);
  out[2] = Channel(76309 * c + 132201 * d + 32768);
}

// Squared RGB distance between a pixel and what its luma and chroma would decode to.
int Error(int y, int u, int v, const int p[3]) {
  int c[3];
  Decode(y, u, v, c);
  int e = 0;
  for (int k = 0; k < 3; ++k) e += (c[k] - p[k]) * (c[k] - p[k]);
  return e;
}

}  // namespace

std::size_t I420Bytes(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  // Widened before multiplying so that large frames do not overflow int. Halves round down: 5 x 3
  // needs 15 + 2 * 2 * 1 = 19 bytes.
  const std::size_t w = std::size_t(width), h = std::size_t(height);
  return w * h + 2 * (w / 2) * (h / 2);
}

void DecodeYuv(int y, int u, int v, unsigned char rgb[3]) {
  int c[3];
  Decode(y, u, v, c);
  for (int k = 0; k < 3; ++k) rgb[k] = static_cast<unsigned char>(c[k]);
}

void RgbaToI420(const unsigned char* rgba, int w, int h, unsigned char* yuv) {
  if (w <= 0 || h <= 0) return;
  const std::size_t plane = std::size_t(w) * h, quarter = std::size_t(w / 2) * (h / 2);
#pragma omp parallel for schedule(static)
  for (int y = 0; y < h; ++y) {
    // In an odd last row or column the second index falls back on the first, so those pixels count
    // twice and the sum still holds four samples.
    const int by = y & ~1, by1 = std::min(by + 1, h - 1);
    for (int x = 0; x < w; ++x) {
      const int bx = x & ~1, bx1 = std::min(bx + 1, w - 1);
      int q[3] = {0, 0, 0};
      for (const int yy : {by, by1})
        for (const int xx : {bx, bx1})
          for (int k = 0; k < 3; ++k) q[k] += rgba[(std::size_t(yy) * w + xx) * 4 + k];
      // The shift is 18 rather than 16 because q sums four pixels, and 131072 is the matching
      // half. The factors of each chroma add up to 0, so a grey block gives exactly 128.
      const int u = Clamp((-9714 * q[0] - 19070 * q[1] + 28784 * q[2] + 131072 + (128 << 18)) >> 18,
                          16, 240);
      const int v = Clamp((28784 * q[0] - 24103 * q[1] - 4681 * q[2] + 131072 + (128 << 18)) >> 18,
                          16, 240);
      const unsigned char* s = rgba + (std::size_t(y) * w + x) * 4;
      const int p[3] = {s[0], s[1], s[2]};
      // The factors map 0 to 16 and 255 to 235, so y0 is already within the legal luma range; only
      // its two neighbours need clamping.
      const int y0 = ((16829 * p[0] + 33039 * p[1] + 6416 * p[2] + 32768) >> 16) + 16;
      int best = y0, cost = Error(y0, u, v, p);
      const int below = Clamp(y0 - 1, 16, 235), above = Clamp(y0 + 1, 16, 235);
      const int cb = Error(below, u, v, p);
      // Strict comparisons keep the rounded value on a tie, also when clamping makes a neighbour
      // equal to y0.
      if (cb < cost) {
        cost = cb;
        best = below;
      }
      if (Error(above, u, v, p) < cost) best = above;
      yuv[std::size_t(y) * w + x] = static_cast<unsigned char>(best);
      // Only the block's upper left pixel stores chroma, so no two threads write the same sample.
      // The size tests drop the block of an odd last column or row, which has no place in the
      // planes: for w = 5, bx = 4 and 2 < 2 fails.
      if (x == bx && y == by && bx / 2 < w / 2 && by / 2 < h / 2) {
        const std::size_t o = std::size_t(by / 2) * (w / 2) + bx / 2;
        yuv[plane + o] = static_cast<unsigned char>(u);
        yuv[plane + quarter + o] = static_cast<unsigned char>(v);
      }
    }
  }
}

void I420ToRgba(const unsigned char* yuv, int w, int h, unsigned char* rgba) {
  if (w <= 0 || h <= 0) return;
  const std::size_t plane = std::size_t(w) * h, quarter = std::size_t(w / 2) * (h / 2);
#pragma omp parallel for schedule(static)
  for (int y = 0; y < h; ++y) {
    const int cy = std::min(y / 2, std::max(h / 2 - 1, 0));
    for (int x = 0; x < w; ++x) {
      // For w = 5, column 4 would ask for chroma column 2, but the last one is 1.
      const int cx = std::min(x / 2, std::max(w / 2 - 1, 0));
      const std::size_t o = std::size_t(cy) * (w / 2) + cx;
      // A frame one pixel wide or high has no chroma planes and decodes as grey.
      int u = 128, v = 128;
      if (quarter > 0) {
        u = yuv[plane + o];
        v = yuv[plane + quarter + o];
      }
      unsigned char* d = rgba + (std::size_t(y) * w + x) * 4;
      DecodeYuv(yuv[std::size_t(y) * w + x], u, v, d);
      d[3] = 255;
    }
  }
}

}  // namespace VQ::Video
