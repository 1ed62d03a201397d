/*
 * Projects a camera image into a reduced crop image and its mask, cuts offset squares out of
 * frames and resizes RGBA images. The projection works backwards from its output: two tables from
 * LastOnto turn a working pixel into a crop pixel, the lens mapping turns that into a source
 * position, and SampleRgb blends the neighbours there. The tables are finished before the parallel
 * loop starts and are only read in it.
 */
#include "render/video2/working_images.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace VQ::Video {

namespace {

// Counts pixels, so RGBA callers multiply by 4. Widening before the product keeps large images
// from overflowing int; x and y must not be negative.
std::size_t At(int x, int y, int width) { return std::size_t(y) * std::size_t(width) + x; }

// For each working coordinate, the last crop coordinate in [from, to) that rounds onto it, or
// -1 outside the range they reach. When the working image is larger than the crop some
// coordinates inside that range get none: they take the nearest crop coordinate, so the
// working image has no holes.
std::vector<int> LastOnto(int from, int to, double scale, int size) {
  std::vector<int> last(std::size_t(std::max(size, 0)), -1);
  int lo = size, hi = -1;
  for (int c = from; c < to; ++c) {
    const int w = std::clamp(static_cast<int>(std::floor(c * scale + 0.5)), 0, size - 1);
    // c ascends, so a later coordinate overwrites an earlier one: at scale 0.5, crop 0 to 3 round
    // to 0, 1, 1, 2 and the entries become 0, 2, 3.
    last[std::size_t(w)] = c;
    lo = std::min(lo, w);
    hi = std::max(hi, w);
  }
  // At scale 2.5, crop 0, 1, 2 reach only 0, 3 and 5; entry 1 takes lround(0.4) = 0 and entry 2
  // takes lround(0.8) = 1.
  for (int w = lo; w <= hi; ++w)
    if (last[std::size_t(w)] < 0)
      last[std::size_t(w)] = std::clamp(static_cast<int>(std::lround(w / scale)), from, to - 1);
  return last;
}

// The colour between four neighbours at fractions (fx, fy), times `gain`, clamped to 255 and
// truncated.
void Blend4(const std::uint8_t* p00, const std::uint8_t* p10, const std::uint8_t* p01,
            const std::uint8_t* p11, float fx, float fy, float gain, std::uint8_t* out) {
  for (int c = 0; c < 3; ++c) {
    const float top = p00[c] + (p10[c] - p00[c]) * fx;
    const float bottom = p01[c] + (p11[c] - p01[c]) * fx;
    // The limit must come before the cast, as converting a float beyond the byte range is
    // undefined. Only three channels are written; callers set alpha themselves.
    out[c] = static_cast<std::uint8_t>(std::min((top + (bottom - top) * fy) * gain, 255.0f));
  }
}

// The source's colour at (u, v) inside it; the right and lower neighbours are clamped to the
// last column and row.
void SampleRgb(const WorkingSource& s, double u, double v, std::uint8_t* out) {
  const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
  const int x1 = std::min(x0 + 1, s.width - 1), y1 = std::min(y0 + 1, s.height - 1);
  Blend4(s.rgba + At(x0, y0, s.width) * 4, s.rgba + At(x1, y0, s.width) * 4,
         s.rgba + At(x0, y1, s.width) * 4, s.rgba + At(x1, y1, s.width) * 4,
         static_cast<float>(u - x0), static_cast<float>(v - y0), s.gain, out);
}

}  // namespace

WorkingSize WorkingSizeOf(int cropWidth, int cropHeight) {
  WorkingSize z;
  const int s = std::min(cropWidth, cropHeight);
  if (s < 1) return z;
  // A shorter side up to 2000 gives 400, one from 10000 on gives 2000. A 2000 x 1000 crop becomes
  // 800 x 400 with scale 399 / 999.
  const int t = std::min(std::max(400, static_cast<int>(std::ceil(0.2f * static_cast<float>(s)))),
                         2000);
  const float tf = static_cast<float>(t), sf = static_cast<float>(s);
  z.width = static_cast<int>(static_cast<float>(cropWidth) * tf / sf + 0.5f);
  z.height = static_cast<int>(tf / sf * static_cast<float>(cropHeight) + 0.5f);
  // A crop of one pixel has no corners to map: the working image is its copy.
  z.scale = s > 1 ? double(t - 1) / double(s - 1) : 1.0;
  return z;
}

void ProjectImageToWorkingRGBA(const ProjParams& toImage, const ImageParams& image,
                               const WorkingSource& source, int cropLeft, int cropTop,
                               int panoWidth, int panoHeight, const IntRect& box,
                               const WorkingTarget& target) {
  const std::vector<int> lastX = LastOnto(box.x0, box.x1, target.scale, target.width);
  const std::vector<int> lastY = LastOnto(box.y0, box.y1, target.scale, target.height);
  const double cx = panoWidth * 0.5 - 0.5, cy = panoHeight * 0.5 - 0.5;
  const bool circle = image.type == VQ::Camera::kCircularFisheye ||
                      image.type == VQ::Camera::kDrumFisheye;
  const double maxU = std::min<double>(image.width, source.width) - 1;
  const double maxV = std::min<double>(image.height, source.height) - 1;
  const IntRect& win = source.window;
#pragma omp parallel for schedule(static)
  for (int wy = 0; wy < target.height; ++wy) {
    const int y = lastY[std::size_t(wy)];
    if (y < 0) continue;
    for (int wx = 0; wx < target.width; ++wx) {
      const int x = lastX[std::size_t(wx)];
      if (x < 0) continue;
      const std::size_t o = At(wx, wy, target.width);
      std::uint8_t* px = target.rgba + o * 4;
      // Cleared first, so each rejection below leaves the pixel uncovered; its colour bytes then
      // keep their old values.
      px[3] = 0;
      target.mask[o] = 0;
      double u = 0, v = 0;
      if (!toImage.PanoToImage(cropLeft + x - cx, cropTop + y - cy, u, v, true)) continue;
      // u and v are still relative to the circle's centre here, so this test has to precede the
      // shift by circle_cx and circle_cy.
      if (circle && u * u + v * v >= image.circle_radius2) continue;
      u += image.circle_cx;
      v += image.circle_cy;
      // Written as a negated acceptance so that NaN is rejected too, before the casts to int that
      // follow.
      if (!(u >= 0 && u <= maxU && v >= 0 && v <= maxV)) continue;
      if (u < win.x0 || u > win.x1 || v < win.y0 || v > win.y1) continue;
      // The mask is read at the truncated position, not blended or rounded: (10.9, 5.2) tests
      // pixel (10, 5).
      if (source.useMask &&
          source.rgba[At(static_cast<int>(u), static_cast<int>(v), source.width) * 4 + 3] == 255)
        continue;
      SampleRgb(source, u, v, px);
      px[3] = 255;
      target.mask[o] = 255;
    }
  }
}

void CutSphereSquare(const zedadudazev::PanoRender::SphereCropRecord& r, const std::uint8_t* frame,
                     std::uint8_t* square) {
  const int d = r.dstWidth;
#pragma omp parallel for schedule(static)
  for (int y = 0; y < d; ++y)
    for (int x = 0; x < d; ++x) {
      std::uint8_t* out = square + At(x, y, d) * 4;
      const int fx = x + r.offsetX, fy = y + r.offsetY;
      // The limits are inclusive and in square coordinates, the other tests in frame coordinates.
      // With offsetX = -10, columns 0 to 9 fall left of the frame.
      const bool inside = fx >= 0 && fx < r.srcWidth && fy >= 0 && fy < r.srcHeight &&
                          x >= r.leftLimit && x <= r.rightLimit && y >= r.topLimit &&
                          y <= r.bottomLimit;
      if (!inside) {
        // Alpha 255 makes a projection with useMask set skip positions that truncate onto this
        // filler.
        out[0] = out[1] = out[2] = 0;
        out[3] = 255;
        continue;
      }
      const std::uint8_t* in = frame + At(fx, fy, r.srcWidth) * 4;
      std::copy(in, in + 4, out);
    }
}

void ResizeRGBAWithAlphaMask(const std::uint8_t* src, std::uint8_t* dst, std::uint8_t* dstMask,
                             int srcWidth, int srcHeight, int dstWidth, int dstHeight) {
  if (!src || !dst || !dstMask || srcWidth < 2 || srcHeight < 2 || dstWidth < 2 || dstHeight < 2)
    throw std::invalid_argument("ResizeRGBAWithAlphaMask: sizes of at least 2 x 2 are needed");
  const float rx = float(srcWidth - 1) / float(dstWidth - 1);
  const float ry = float(srcHeight - 1) / float(dstHeight - 1);
#pragma omp parallel for schedule(static)
  for (int y = 0; y < dstHeight; ++y) {
    const float sy = y * ry;
    // Keeps float rounding from carrying the last position past the edge; on the last row y0 and
    // y1 coincide.
    const int y0 = std::min(static_cast<int>(sy), srcHeight - 1);
    const int y1 = std::min(y0 + 1, srcHeight - 1);
    const float fy = sy - y0;
    for (int x = 0; x < dstWidth; ++x) {
      const float sx = x * rx;
      const int x0 = std::min(static_cast<int>(sx), srcWidth - 1);
      const int x1 = std::min(x0 + 1, srcWidth - 1);
      const float fx = sx - x0;
      const std::uint8_t* p00 = src + At(x0, y0, srcWidth) * 4;
      std::uint8_t* out = dst + At(x, y, dstWidth) * 4;
      Blend4(p00, src + At(x1, y0, srcWidth) * 4, src + At(x0, y1, srcWidth) * 4,
             src + At(x1, y1, srcWidth) * 4, fx, fy, 1.0f, out);
      // Copied rather than blended, so no alpha value arises that the source does not hold; even
      // fx = 0.9 takes the left pixel.
      out[3] = p00[3];
      dstMask[At(x, y, dstWidth)] = p00[3];
    }
  }
}

}  // namespace VQ::Video
