/*
 * Resamples a cylinder source into a cube strip, either in one go or band by band. Run settles the
 * sizes, tries the whole-image pass when the limit allows it, and falls through to RunBandWise
 * when that pass is too large or throws. Both passes end in CylinderSample, which works in
 * coordinates of the full source and subtracts the block's origin last. Cached images are read
 * before and written after the parallel loops, never inside them.
 */
#pragma once
// Member bodies of CylinderToCubic; included by one instantiation file per pixel type.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>

#include "scubicsphere/cylinder/cylinder2cubic.h"
#include "scubicsphere/image_blocks.h"
#include "scubicsphere/pass_control.h"

namespace VQ::SCubicSphere::detail {

// The strip pixel (x, y): the bicubic sample where its source position lies inside the
// source, black elsewhere. (ox, oy) is the top-left of the source block the view holds.
template <class Pixel>
inline Pixel CylinderSample(const BicubicView<Pixel>& view, std::int64_t x, std::int64_t y,
                            std::int64_t F, std::int64_t width360, int W, int H, double ox,
                            double oy) {
  double sx = 0, sy = 0;
  CylinderToCubicGeometry::CubeStripPixelToCylinder(x, y, F, width360, H, sx, sy);
  // The negated test also turns away NaN and infinite positions, for which a comparison is false.
  // It must use the full source's W and H, not the block's size, because sx and sy are still
  // source coordinates here.
  if (!(sy >= 0 && sy < H && sx >= 0 && sx < W)) return Pixel(0, 0, 0);
  return SampleBicubic(view, sx - ox, sy - oy);
}

}  // namespace VQ::SCubicSphere::detail

// Only the addresses of the two images are kept, so both must outlive the object. The angle is
// stored in radians, as Width360 needs it.
template <class Pixel>
CylinderToCubic<Pixel>::CylinderToCubic(const Image& source, Image& destination,
                                        zedadudazev::handler::IProgressListener* listener,
                                        double fovDegrees, const vigra::Rect2D& region)
    : source(&source),
      destination(&destination),
      hfov(FovRadians(fovDegrees)),
      region(region),
      listener(listener) {}

template <class Pixel>
bool CylinderToCubic<Pixel>::Run() {
  using namespace VQ::SCubicSphere::detail;
  const int W = source->width(), H = source->height();
  if (W == 0 || H == 0) {
    std::fputs("No image input.", stdout);
    return false;
  }
  const std::int64_t width360 = Width360(hfov, W);
  // A source of 1000 columns over 360 degrees gives F = 318 and a strip of 1908 x 318.
  const int F = faceSize >= 1 ? faceSize : DerivedFaceSize(width360);
  if (F < 1) {
    std::fputs("Error, when block wise transformation!\n", stdout);
    return false;
  }
  // The constructor's default region counts as empty and becomes the full strip here, before
  // RunBandWise intersects its rectangles with it. The whole-image pass ignores the region.
  if (Empty(region)) region = vigra::Rect2D(0, 0, 6 * F, F);
  std::printf("Source image height and width are %d and %d\n", W, H);
  std::printf("Destination image height and width are %d and %d\n", 6 * F, F);
  if (destination->width() != 6 * F || destination->height() != F)
    destination->Resize(6 * F, F, Pixel(0, 0, 0));

  const VQ::SCubicSphere::WholePassLimits limits = VQ::SCubicSphere::CurrentWholePassLimits();
  // The full circle's width counts, not W: a 90 degree source of 2000 columns is weighed as 8000.
  // The doubles keep the product from overflowing.
  if (double(H) * double(width360) <= limits.cylinderToCubic) {
    try {
      std::fputs("Start the entire Cylinder to Cubic transformation\n", stdout);
      // With overcommit a too large allocation does not fail but gets the process killed
      // later: ask first, and let a refusal take the band pass like a failed allocation.
      if (!VQ::SCubicSphere::WholePassFits((double(W) * H + 6.0 * F * F) * sizeof(Pixel)))
        throw std::bad_alloc();
      MemImage src(W, H);
      CopyRectToMemory(*source, vigra::Rect2D(0, 0, W, H), src);
      MemImage dst(6 * F, F, Pixel(0, 0, 0));
      RunEntire(src, dst, width360);
      // The source copy is no longer needed, so its memory goes before the cached destination is
      // written.
      Free(src);
      CopyMemoryToRect(dst, 0, 0, *destination, vigra::Rect2D(0, 0, 6 * F, F));
      std::fputs("Done!\n", stdout);
      return true;
    } catch (const std::exception& e) {
      // The exception ends here, the refusal thrown above included, and control goes on to the
      // band pass, which reads the cached source afresh.
      std::printf("exception: %s\n", e.what());
    } catch (...) {
      std::fputs("Unkown exception, when entire transformation!", stdout);
    }
  }
  return RunBandWise(width360, F, W, H);
}

template <class Pixel>
bool CylinderToCubic<Pixel>::RunEntire(const MemImage& src, MemImage& dst,
                                       std::int64_t width360) {
  const int W = src.width(), H = src.height();
  const std::int64_t F = dst.height();
  const Sampler view = VQ::SCubicSphere::MakeBicubicView(src.upperLeft(), src.lowerRight());
  VQ::SCubicSphere::detail::FirstError errors;
#pragma omp parallel for schedule(static)
  for (int y = 0; y < dst.height(); ++y) {
    try {
      // An exception must not leave the body of an OpenMP loop, and neither may a break. So a
      // failure is captured per row, the rows still to come are skipped, and Rethrow raises it on
      // the calling thread once the loop has joined.
      if (errors.Failed()) continue;
      Pixel* row = &dst(0, y);
      for (int x = 0; x < dst.width(); ++x)
        row[x] = VQ::SCubicSphere::detail::CylinderSample(view, x, y, F, width360, W, H, 0, 0);
    } catch (...) {
      errors.Capture();
    }
  }
  errors.Rethrow();
  return true;
}

template <class Pixel>
bool CylinderToCubic<Pixel>::TransformBlock(const vigra::Rect2D& clipped,
                                            const vigra::Rect2D& sourceRect,
                                            const vigra::Size2D& stripSize,
                                            const vigra::Size2D& sourceSize,
                                            std::int64_t width360, const MemImage& sourceBlock,
                                            MemImage& block) {
  const std::int64_t F = stripSize.height();
  const int W = sourceSize.width(), H = sourceSize.height();
  // The buffer may be larger than sourceRect and hold pixels of an earlier group beyond it, so the
  // view is cut to the rectangle's size instead of ending at lowerRight().
  const Sampler view = VQ::SCubicSphere::MakeBicubicView(
      sourceBlock.upperLeft(),
      sourceBlock.upperLeft() + vigra::Diff2D(sourceRect.width(), sourceRect.height()));
  // With a rectangle starting at column 100, source column 103.5 is sampled at 3.5 in the block.
  const double ox = sourceRect.left(), oy = sourceRect.top();
  VQ::SCubicSphere::detail::FirstError errors;
#pragma omp parallel for schedule(static)
  for (int i = 0; i < clipped.height(); ++i) {
    try {
      if (errors.Failed()) continue;
      Pixel* row = &block(0, i);
      // Block row i holds strip row clipped.top() + i; the mapping needs the strip's row, the
      // buffer its own.
      const std::int64_t y = clipped.top() + i;
      for (int j = 0; j < clipped.width(); ++j)
        row[j] = VQ::SCubicSphere::detail::CylinderSample(view, clipped.left() + j, y, F,
                                                           width360, W, H, ox, oy);
    } catch (...) {
      errors.Capture();
    }
  }
  errors.Rethrow();
  return true;
}

template <class Pixel>
bool CylinderToCubic<Pixel>::RunBandWise(std::int64_t width360, int F, int W, int H) {
  using namespace VQ::SCubicSphere::detail;
  std::fputs("Start the block wise Cylinder to Cubic transformation\n", stdout);
  const std::int64_t bandPixels = VQ::SCubicSphere::CurrentWholePassLimits().cylinderToCubicBand;
  // A band holds at most bandPixels pixels of the 6F wide strip, but between 1 and 1000 rows: if
  // bandPixels were 6000000, F = 2000 would give 500 rows. The lower bound keeps the loop below
  // advancing when a single row exceeds the budget.
  const int B = static_cast<int>(
      std::max<std::int64_t>(1, std::min<std::int64_t>(1000, bandPixels / (6 * std::int64_t(F)))));
  const vigra::Size2D stripSize(6 * F, F), sourceSize(W, H);
  MemImage sourceBlock, block;
  bool transformed = false;
  int remaining = F;
  for (int r0 = 0; remaining > 0; r0 += B, remaining -= B) {
    // The last band may be shorter: F = 2500 with B = 1000 gives rows 0 to 1000, 1000 to 2000 and
    // 2000 to 2500.
    const int r1 = std::min(F, r0 + B);
    std::printf("Block height is %d\n", B);
    std::printf("Current image_height: %d\n", remaining);
    // Side, top and bottom faces read different parts of the source in the same band, so each
    // group gets its own source rectangle instead of one box around all three.
    const vigra::Rect2D rects[3] = {vigra::Rect2D(0, r0, 4 * F, r1),
                                    vigra::Rect2D(4 * F, r0, 5 * F, r1),
                                    vigra::Rect2D(5 * F, r0, 6 * F, r1)};
    vigra::Rect2D sources[3];
    // The bounds come from the unclipped groups, so a small region still gets the source rectangle
    // of its whole group.
    ComputeBlockSourceRects(W, H, F, rects, width360, sources);
    for (int g = 0; g < 3; ++g) {
      const vigra::Rect2D clipped = Intersect(rects[g], region);
      const vigra::Rect2D& s = sources[g];
      if (Empty(clipped)) continue;
      // A group that looks entirely past the source has its rectangle clamped to an edge, such as
      // top = bottom = 0, and there is nothing to sample.
      if (!(s.right() > 0 && s.left() < W && s.bottom() > 0 && s.top() < H)) continue;
      // The pole bands read whole source rows: the block of the side faces goes first.
      if (sourceBlock.width() < s.width() || sourceBlock.height() < s.height())
        DropIfLarger(block, clipped.width(), clipped.height());
      // Buffers only grow here and keep old pixels, so the copy must fill all of s before
      // TransformBlock samples it.
      EnsureAtLeast(sourceBlock, s.width(), s.height());
      CopyRectToMemory(*source, s, sourceBlock);
      EnsureAtLeast(block, clipped.width(), clipped.height());
      TransformBlock(clipped, s, stripSize, sourceSize, width360, sourceBlock, block);
      CopyMemoryToRect(block, 0, 0, *destination, clipped);
      // One written group is enough for success.
      transformed = true;
    }
    // The 64-bit product cannot overflow for a large F; with F = 2500 and B = 1000 the reports are
    // 40, 80 and 100.
    if (listener) listener->OnProgress(static_cast<int>(std::int64_t(r1) * 100 / F));
  }
  std::fputs(transformed ? "Cynlinder to Cubic transformation is done successfully\n"
                         : "Error, when block wise transformation!\n",
             stdout);
  return transformed;
}
