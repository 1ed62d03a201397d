/*
 * Fills a sphere image by finding each pixel's position in the cube strip and sampling there. Run
 * tries RunEntire on full in-memory copies if they fit, and otherwise, or when that fails, uses
 * RunBlockWise, which lets FindSourceRects compute a block's positions and source rectangles,
 * loads those and calls RunBlock. Positions stay in strip coordinates throughout, so RunBlock
 * subtracts the rectangle's origin before sampling.
 */
#pragma once
// Member bodies of CubicToSphere; included by one instantiation file per pixel type.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include "scubicsphere/cubic2sphere.h"
#include "scubicsphere/image_blocks.h"
#include "scubicsphere/pass_control.h"
#include "scubicsphere/raw_cache.h"

// Keeps the addresses of both images, so they must outlive the object; the source's height serves
// as the face size.
template <class Pixel>
CubicToSphere<Pixel>::CubicToSphere(const Image& source, Image& destination,
                                    zedadudazev::handler::IProgressListener* listener, int height,
                                    const vigra::Rect2D& region)
    : CubicToSphereBase(source.height(), height),
      source(&source),
      destination(&destination),
      region(region),
      listener(listener) {}

template <class Pixel>
bool CubicToSphere<Pixel>::Run() {
  using namespace VQ::SCubicSphere;
  std::puts("Start Cubic to Sphere transformation");
  const int F = source->height();
  if (F <= 0 || source->width() != 6 * F || height <= 0) {
    std::puts("invalid source image size.");
    return false;
  }
  const int h = height;
  if (detail::Empty(region)) region = vigra::Rect2D(0, 0, 2 * h, h);
  std::printf("Source image height and width are %d and %d\n", F, source->width());
  std::printf("Destination image height and width are %d and %d\n", h, 2 * h);
  if (destination->width() != 2 * h || destination->height() != h)
    destination->Resize(2 * h, h, Pixel(0, 0, 0));

  // Computed in double: for F = 20000 the strip has 2.4e9 pixels, more than a 32-bit int holds.
  const double stripPixels = 6.0 * F * F;
  const double workBytes = (stripPixels + 2.0 * h * h) * sizeof(Pixel);
  if (stripPixels < CurrentWholePassLimits().cubicToSphere && WholePassFits(workBytes)) {
    const bool done = detail::TryWholePass(
        [&] {
          MemImage src(6 * F, F);
          detail::CopyRectToMemory(*source, vigra::Rect2D(0, 0, 6 * F, F), src);
          MemImage out(2 * h, h, Pixel(0, 0, 0));
          if (!RunEntire(src, out, F)) return false;
          // The region plays no part in this pass: the whole sphere is written.
          detail::CopyMemoryToRect(out, 0, 0, *destination, vigra::Rect2D(0, 0, 2 * h, h));
          return true;
        },
        "error, when entire transformation! \n");
    if (done) {
      std::puts("Done!");
      return true;
    }
  }
  std::puts("Start Block Wise cubic to sphere transformation!");
  try {
    if (2 * h < 1 || !RunBlockWise(F)) {
      std::puts("Error, when block wise transformation!");
      return false;
    }
  } catch (const zedadudazev::handler::CancelException&) {
    // Passed on separately so that a cancel does not come out as a false result.
    throw;
  } catch (const std::exception& e) {
    std::printf("exception: %s\n", e.what());
    std::puts("Error, when block wise transformation!");
    return false;
  }
  std::puts("Done!");
  return true;
}

template <class Pixel>
bool CubicToSphere<Pixel>::RunEntire(const MemImage& src, MemImage& out, int F) {
  if (src.width() != 6 * src.height() || out.width() != 2 * out.height()) return false;
  const Sampler strip = VQ::SCubicSphere::MakeBicubicView(src.upperLeft(), src.lowerRight(), true);
  const int w = out.width(), h = out.height();
  VQ::SCubicSphere::detail::RowLoop loop(listener);
#pragma omp parallel for schedule(static) if (double(w) * h >= VQ::SCubicSphere::kParallelPixels)
  for (int y = 0; y < h; ++y) {
    try {
      // A parallel for loop cannot be left early, so after a stop the remaining rows skip the
      // sampling but still count as done.
      if (!loop.Stopped()) {
        const double polar = latitudes[static_cast<std::size_t>(y)];
        for (int x = 0; x < w; ++x) {
          double sx = 0, sy = 0;
          SphereToStrip(longitudes[static_cast<std::size_t>(x)], polar, F, sx, sy);
          out(x, y) = SampleBicubic(strip, sx, sy);
        }
        loop.PollCancel();
      }
      const std::int64_t done = loop.RowDone();
      loop.Report(static_cast<int>(100 * done / h));
    } catch (...) {
      // An exception may not leave an OpenMP loop body, so it is captured in its own row; Finish
      // is called once all rows have ended.
      loop.Capture();
    }
  }
  loop.Finish();
  return true;
}

template <class Pixel>
bool CubicToSphere<Pixel>::RunBlockWise(int F) {
  using namespace VQ::SCubicSphere::detail;
  const int h = height, w = 2 * h;
  // At least 1, since a step of 0 would keep the loops below from ending.
  const int edge = std::max(1, VQ::SCubicSphere::CurrentWholePassLimits().cubicToSphereBlock);
  // Block rows of `edge`, cut once more at the middle so that a block sees one pole only.
  std::vector<int> rowCuts;
  for (int y = 0; y < h; y += edge) rowCuts.push_back(y);
  // With h = 1000 and edge 400 the cuts become 0, 400, 500, 800, 1000. An odd h puts the middle
  // row in the upper half; duplicates are removed below because they would form empty blocks.
  rowCuts.push_back((h + 1) / 2);
  rowCuts.push_back(h);
  std::sort(rowCuts.begin(), rowCuts.end());
  rowCuts.erase(std::unique(rowCuts.begin(), rowCuts.end()), rowCuts.end());

  MemImage buffer, side, pole;
  std::vector<double> positions;
  for (int x0 = 0; x0 < w; x0 += edge) {
    const int x1 = std::min(x0 + edge, w);
    for (std::size_t r = 0; r + 1 < rowCuts.size(); ++r) {
      const vigra::Rect2D block(x0, rowCuts[r], x1, rowCuts[r + 1]);
      const vigra::Rect2D part = Intersect(block, region);
      if (Empty(part)) continue;
      vigra::Rect2D r1, r2;
      // Covers the whole block even if the region takes only part of it, because RunBlock fills
      // the whole block and steps through the positions by its width.
      FindSourceRects(F, block, positions, r1, r2);
      EnsureAtLeast(buffer, block.width(), block.height());
      // A view stays null when its rectangle is empty; no position of the block then falls into
      // that face group.
      Sampler s1, s2;
      if (!Empty(r1)) {
        EnsureAtLeast(side, r1.width(), r1.height());
        CopyRectToMemory(*source, r1, side);
        // Bounded by the rectangle, as the reused image may be larger. The strip rule stays off:
        // the rectangle never crosses its face group's border, so edge clamping does the same job.
        s1 = VQ::SCubicSphere::MakeBicubicView(
            side.upperLeft(), side.upperLeft() + vigra::Diff2D(r1.width(), r1.height()));
      }
      if (!Empty(r2)) {
        EnsureAtLeast(pole, r2.width(), r2.height());
        CopyRectToMemory(*source, r2, pole);
        s2 = VQ::SCubicSphere::MakeBicubicView(
            pole.upperLeft(), pole.upperLeft() + vigra::Diff2D(r2.width(), r2.height()));
      }
      RunBlock(buffer, block, positions, r1, s1, r2, s2, F);
      // Only the part inside the region reaches the destination.
      const auto range = vigra::destImageRange(*destination, part);
      CopyBlockToCachedImage(
          buffer.upperLeft() + vigra::Diff2D(part.left() - block.left(), part.top() - block.top()),
          VQ::SCubicSphere::CachedImageRect<Pixel>{part.left(), part.top(), range.first.image,
                                                   part.right(), part.bottom()});
    }
  }
  return true;
}

template <class Pixel>
bool CubicToSphere<Pixel>::RunBlock(MemImage& buffer, const vigra::Rect2D& block,
                                    const std::vector<double>& positions, const vigra::Rect2D& r1,
                                    const Sampler& s1, const vigra::Rect2D& r2, const Sampler& s2,
                                    int F) {
  const int h = height;
  const int x0 = block.left(), y0 = block.top(), w = block.width(), rows = block.height();
  // Sphere pixels in the strips to the left and the blocks above in this strip; percents in
  // integers, so the last row of the last block gives exactly 100.
  const std::int64_t before = std::int64_t(x0) * h + std::int64_t(w) * y0;
  const std::int64_t total = 2 * std::int64_t(h) * h;
  const double sideLimit = 4.0 * F;
  VQ::SCubicSphere::detail::RowLoop loop(listener);
#pragma omp parallel for schedule(static) if (double(w) * rows >= VQ::SCubicSphere::kParallelPixels)
  for (int i = 0; i < rows; ++i) {
    try {
      if (!loop.Stopped()) {
        const double* p =
            positions.data() + 2 * static_cast<std::size_t>(i) * static_cast<std::size_t>(w);
        for (int j = 0; j < w; ++j) {
          const double sx = p[2 * j], sy = p[2 * j + 1];
          // Same limit as in FindSourceRects, so each position is sampled in the rectangle loaded
          // for its group. With F = 100, sx = 450.5 and r2.left() = 447 the pole view is read at
          // 3.5.
          buffer(j, i) = sx < sideLimit ? SampleBicubic(s1, sx - r1.left(), sy - r1.top())
                                        : SampleBicubic(s2, sx - r2.left(), sy - r2.top());
        }
        loop.PollCancel();
      }
      const std::int64_t done = loop.RowDone();
      // For h = 100 and edge 64 the last block starts at (192, 64) and is 8 x 36: before is 19712,
      // and 36 * 8 more gives 20000 of 20000. Blocks outside the region are skipped, so the
      // percentage jumps over them.
      loop.Report(static_cast<int>(100 * (before + done * w) / total));
    } catch (...) {
      loop.Capture();
    }
  }
  loop.Finish();
  return true;
}
