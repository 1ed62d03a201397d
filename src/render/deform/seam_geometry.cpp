/*
 * Works out where two RGBA images of equal size overlap and where the seam between their masks
 * runs, then prepares the data around it. FindSeamLineAndOverlap yields the seam, the overlap and
 * a padded rectangle; ComputeSeamBuffer turns the first two masks into a band along the seam, and
 * the crop functions cut images and masks to such a rectangle. The functions share no state and
 * write into buffers the caller has sized, apart from the band, which is returned.
 */
#include "render/deform/seam_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zedadudazev::PanoStructDeform {

namespace {

// Bounding box with inclusive corners. The coordinates mean nothing until any is true, as the
// first Add overwrites them.
struct Bounds {
  int x0, y0, x1, y1;
  bool any = false;
  void Add(int x, int y) {
    if (!any) {
      x0 = x1 = x;
      y0 = y1 = y;
      any = true;
      return;
    }
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
};

Bounds CommonBounds(const uint8_t* rgbaA, const uint8_t* rgbaB, int width, int height) {
  Bounds b{0, 0, 0, 0};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t i = (std::size_t(y) * width + x) * 4 + 3;
      if (rgbaA[i] != 0 && rgbaB[i] != 0) b.Add(x, y);
    }
  return b;
}

}  // namespace

// Needs a common box at least 3 pixels wide and high. Only the box counts, not the area: three
// common pixels on a diagonal pass.
bool HasOverlap(const uint8_t* rgbaA, const uint8_t* rgbaB, int width, int height) {
  const Bounds b = CommonBounds(rgbaA, rgbaB, width, height);
  return b.any && b.x1 - b.x0 >= 2 && b.y1 - b.y0 >= 2;
}

// Only ever writes 255 into seamLine and overlap, so both must arrive zeroed.
bool FindSeamLineAndOverlap(const uint8_t* rgbaA, const uint8_t* rgbaB, const uint8_t* maskA,
                            const uint8_t* maskB, int width, int height, uint8_t* seamLine,
                            uint8_t* overlap, PairRoi& roi) {
  Bounds b{0, 0, 0, 0};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t i = std::size_t(y) * width + x;
      if (maskA[i] != 0) {
        bool nextToB = false;
        for (int dy = -1; dy <= 1 && !nextToB; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            // At the image border the clamp can fold a neighbour back onto the pixel itself, so
            // there maskB at the same position counts too.
            const int nx = std::clamp(x + dx, 0, width - 1);
            const int ny = std::clamp(y + dy, 0, height - 1);
            if (maskB[std::size_t(ny) * width + nx] != 0) {
              nextToB = true;
              break;
            }
          }
        if (nextToB) seamLine[i] = 255;
      }
      if (rgbaA[i * 4 + 3] != 0 && rgbaB[i * 4 + 3] != 0) {
        overlap[i] = 255;
        b.Add(x, y);
      }
    }
  // A pair always has an overlap; without one the rectangle stays a 11 x 11 block at 0.
  roi.xMin = (b.any ? b.x0 : 0) - 5;
  // Padding may push the rectangle outside the image: a box starting at 0 begins at -5. Both crop
  // functions accept that.
  roi.xMax = (b.any ? b.x1 : 0) + 5;
  roi.yMin = (b.any ? b.y0 : 0) - 5;
  roi.yMax = (b.any ? b.y1 : 0) + 5;
  return true;
}

// Two-pass chamfer distance from the seam pixels inside the overlap: a straight step costs 3, a
// diagonal one 4. The first pass reads only neighbours above and to the left, the second those
// below and to the right, so the scan orders must stay as they are.
ByteBuffer ComputeSeamBuffer(const uint8_t* overlap, const uint8_t* seamLine, int width, int height,
                             int bufferWidth) {
  const std::size_t n = std::size_t(width) * height;
  ByteBuffer out(n, 0);
  std::vector<float> d(n, 0.0f);
  std::vector<uint8_t> seed(n, 0);
  for (std::size_t i = 0; i < n; ++i) seed[i] = overlap[i] != 0 && seamLine[i] != 0;
  const float outside = static_cast<float>(
      static_cast<int>(std::sqrt(double(width) * width + double(height) * height)));
  auto at = [&](int x, int y) {
    return x < 0 || y < 0 || x >= width || y >= height ? outside : d[std::size_t(y) * width + x];
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t i = std::size_t(y) * width + x;
      if (seed[i]) continue;
      d[i] = std::min({at(x - 1, y) + 3.0f, at(x + 1, y - 1) + 4.0f, at(x, y - 1) + 3.0f,
                       at(x - 1, y - 1) + 4.0f});
    }
  // The range is gathered in the second pass because each distance is final once that pass has
  // visited it.
  float dMin = 2000000000.0f, dMax = -20000000.0f;
  for (int y = height - 1; y >= 0; --y)
    for (int x = width - 1; x >= 0; --x) {
      const std::size_t i = std::size_t(y) * width + x;
      if (!seed[i])
        d[i] = std::min({d[i], at(x + 1, y) + 3.0f, at(x + 1, y + 1) + 4.0f, at(x, y + 1) + 3.0f,
                         at(x - 1, y + 1) + 4.0f});
      dMin = std::min(dMin, d[i]);
      dMax = std::max(dMax, d[i]);
    }
  if (dMax == dMin) return out;
  // With a seam pixel present dMin is 0 and the test reduces to d <= bufferWidth, in chamfer
  // units: a bufferWidth of 30 reaches 10 pixels straight out, since 10 * 3 = 30.
  const float limit = static_cast<float>(bufferWidth) / dMax;
  for (std::size_t i = 0; i < n; ++i) {
    const float norm = (d[i] - dMin) / (dMax - dMin);
    if (overlap[i] != 0 && norm <= limit) out[i] = 255;
  }
  return out;
}

// Pixels of the rectangle outside the image become transparent black and are marked 0 in valid,
// which separates them from real transparent pixels.
bool CropPairRoi(const uint8_t* rgbaA, const uint8_t* rgbaB, const PairRoi& roi, int width,
                 int height, uint8_t* cropA, uint8_t* cropB, uint8_t* valid) {
  const int w = roi.Width(), h = roi.Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int X = roi.xMin + x, Y = roi.yMin + y;
      const std::size_t o = std::size_t(y) * w + x;
      if (X >= 0 && X < width && Y >= 0 && Y < height) {
        const std::size_t i = (std::size_t(Y) * width + X) * 4;
        std::memcpy(cropA + o * 4, rgbaA + i, 4);
        std::memcpy(cropB + o * 4, rgbaB + i, 4);
        valid[o] = 255;
      } else {
        std::memset(cropA + o * 4, 0, 4);
        std::memset(cropB + o * 4, 0, 4);
        valid[o] = 0;
      }
    }
  return true;
}

// Unlike CropPairRoi, repeats the nearest edge value outside the image: with xMin = -5, crop
// columns 0 to 5 all read mask column 0.
void CropMaskClamped(const uint8_t* mask, int width, int height, const PairRoi& roi,
                     uint8_t* crop) {
  const int w = roi.Width(), h = roi.Height();
  for (int y = 0; y < h; ++y) {
    const int Y = std::clamp(roi.yMin + y, 0, height - 1);
    for (int x = 0; x < w; ++x) {
      const int X = std::clamp(roi.xMin + x, 0, width - 1);
      crop[std::size_t(y) * w + x] = mask[std::size_t(Y) * width + X];
    }
  }
}

}  // namespace zedadudazev::PanoStructDeform
