/*
 * Finds where two masks overlap, and moves or clears mask pixels. A seam arrives in one of two
 * forms: as a SeamPath, which the two cut functions compare with each pixel's position, or as a
 * label image, which PasteSeamLabels places in a mask's frame and MergeMaskLabels turns into
 * cleared pixels. Cuts and merges write nothing but 0, so repeating them can shrink a mask but not
 * grow it.
 */
#include "render/seams/seam_masks.h"

#include <algorithm>

#include "render/pixels/region_copy.h"

namespace VQ::Render {

template <class T>
bool FindMaskOverlapRect(ConstMemIter<T> a, ConstMemIter<T> b, int width, int height,
                         IntRect& rect) {
  const T full = FullValue<T>();
  bool found = false;
  for (int y = 0; y < height; ++y) {
    const T* ra = a[y];
    const T* rb = b[y];
    for (int x = 0; x < width; ++x) {
      if (ra[x] != full || rb[x] != full) continue;
      found = true;
      // The box only widens from what the caller put in, so x0 and y0 must start high and x1 and
      // y1 low: a box of zeros would keep x0 = 0 even if the overlap began at column 40.
      rect.x0 = std::min(rect.x0, x);
      rect.x1 = std::max(rect.x1, x);
      rect.y0 = std::min(rect.y0, y);
      rect.y1 = std::max(rect.y1, y);
    }
  }
  return found;
}

template <class T>
void WrapShiftMask(ConstMemIter<T> src, MemIter<T> dst, int width, int height, int shift) {
  if (width <= 0) return;
  // A true modulo, so a negative or oversized shift reads inside the row and shifting back by
  // -shift restores the mask.
  int s = shift % width;
  if (s < 0) s += width;
#pragma omp parallel for schedule(static)
  for (int y = 0; y < height; ++y) {
    const T* in = src[y];
    T* out = dst[y];
    for (int x = 0; x < width; ++x) {
      // With width 10 and shift -3, s is 7, so column 0 gets k = -7 + 10 = 3.
      int k = x - s;
      if (k < 0) k += width;
      out[x] = in[k];
    }
  }
}

template <class T>
void MergeMaskLabels(ConstMemIter<T> labels, ConstMemIter<T> mask, MemIter<T> dst, int width,
                     int height, bool keep) {
  // Half labels equal neither value, so dst stays as it was where the labels do not reach.
  const T cleared = keep ? T(0) : FullValue<T>();
#pragma omp parallel for schedule(static)
  for (int y = 0; y < height; ++y) {
    const T* p = labels[y];
    const T* m = mask[y];
    T* d = dst[y];
    for (int x = 0; x < width; ++x)
      if (m[x] != 0 && p[x] == cleared) d[x] = 0;
  }
}

namespace {

// Truncated toward zero, then wrapped once into [0, width].
int WrappedColumn(double v, int width) {
  int a = static_cast<int>(v);
  if (a < 0) a += width;
  if (a > width) a -= width;
  return a;
}

}  // namespace

template <class T>
bool CutMaskByVerticalSeamPath(ConstMemIter<T> reference, MemIter<T> target, int x0, int y0,
                               int x1, int y1, int width, double shift, bool firstSide,
                               const SeamPath& path) {
  const int n = static_cast<int>(path.xs.size());
  if (n == 0) return true;
  const T full = FullValue<T>();
  for (int x = x0; x <= x1; ++x) {
    const int a = WrappedColumn(x - shift, width);
    for (int y = y0; y <= y1; ++y) {
      if (reference(x, y) != full) continue;
      const int q = std::clamp(y - path.startY, 0, n - 1);
      const int b = WrappedColumn(path.xs[q] - shift, width);
      // Both columns are compared after the shift, so the order holds across the panorama's edge:
      // with width 100 and shift 80, pixel column 10 becomes 30 and path column 95 becomes 15,
      // which puts the pixel right of the path. A pixel on the path goes with firstSide and stays
      // without it, so two opposite cuts leave it in one mask.
      if (firstSide ? a >= b : a < b) target(x, y) = 0;
    }
  }
  return true;
}

template <class T>
bool CutMaskByHorizontalSeamPath(ConstMemIter<T> reference, MemIter<T> target, int x0, int y0,
                                 int x1, int y1, bool firstSide, const SeamPath& path) {
  const int n = static_cast<int>(path.ys.size());
  if (n == 0) return true;
  const T full = FullValue<T>();
  for (int x = x0; x <= x1; ++x) {
    const int sy = path.ys[std::clamp(x - path.startX, 0, n - 1)];
    for (int y = y0; y <= y1; ++y) {
      if (reference(x, y) != full) continue;
      if (firstSide ? y >= sy : y < sy) target(x, y) = 0;
    }
  }
  return true;
}

template <class T>
void PasteSeamLabels(ConstMemIter<T> labels, MemIter<T> mask, int left, int top, int w, int h,
                     int shift, int width, int height, int direction) {
  PasteMaskWithShift<T>(labels, mask, left, top, w, h, shift, width, height, direction == 1);
  if (direction == 1) return;
  // Clamped columns lose the part of the labels that a vertical seam's frame turns past its
  // edge; the counts tell which whole turn brings the labels back in.
  int32_t zeros = 0, fulls = 0;
  CountMaskExtremes<T>(ConstMemIter<T>(mask), width, height, zeros, fulls);
  int again;
  // For 40 x 30 labels, 0 fulls and 600 zeros mean the full side is missing, so the paste moves a
  // turn right; 600 fulls and 10 zeros move it a turn left; 300 and 200 show both sides, and the
  // first paste stands.
  if (fulls <= h && zeros > w)
    again = shift + width;
  else if (zeros > h)
    return;
  else if (fulls > w)
    again = shift - width;
  else if (fulls > h)
    return;
  else
    again = shift > 0 ? shift - width : shift + width;
  PasteMaskWithShift<T>(labels, mask, left, top, w, h, again, width, height, false);
}

VQ_SEAM_MASK_INSTANCES(, vigra::UInt8)
VQ_SEAM_MASK_INSTANCES(, vigra::UInt16)
template void WrapShiftMask<vigra::RGBValue<vigra::UInt8>>(
    ConstMemIter<vigra::RGBValue<vigra::UInt8>>, MemIter<vigra::RGBValue<vigra::UInt8>>, int,
    int, int);
template void WrapShiftMask<vigra::RGBValue<vigra::UInt16>>(
    ConstMemIter<vigra::RGBValue<vigra::UInt16>>, MemIter<vigra::RGBValue<vigra::UInt16>>, int,
    int, int);

}  // namespace VQ::Render
