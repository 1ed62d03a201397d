// Region copies of two threads at once, each on cached images of its own, under a budget far
// below what they hold: tiles move between the threads' images all the time and every copy
// must still read what was written. A read that meets the other thread's eviction hiding its
// tile for a moment must not take that modified tile for a clean one.
#include <gtest/gtest.h>

#include <exception>
#include <thread>
#include <vector>

#include "render/pixels/region_copy.h"
#include "tests/render/support/render_fixtures.h"

namespace {

using namespace VQ::Test::RenderCpu;
using Rgb8 = vigra::RGBValue<vigra::UInt8>;
using CachedRgb = vigra::CachedFileImage<Rgb8>;
using CachedMask = vigra::CachedFileImage<vigra::UInt8>;

Rgb8 Colour(int x, int y, int seed) {
  return Rgb8(vigra::UInt8(x * 7 + seed), vigra::UInt8(y * 3 + seed * 5),
              vigra::UInt8(x ^ y ^ seed));
}

// One worker, as the strip-wise render projects a photo: the photo copied band by band into
// fresh targets in column runs, the photo swapped out, the target handed over by a move, and
// both targets read back and checked.
long long Worker(int seed, int rounds) {
  const int w = 1800, h = 900, bandRows = 64;
  long long bad = 0;
  CachedRgb photo(w, h, Rgb8(0, 0, 0));
  {
    vigra::BasicImage<Rgb8> band(w, bandRows);
    for (int y0 = 0; y0 < h; y0 += bandRows) {
      const int rows = std::min(bandRows, h - y0);
      for (int r = 0; r < rows; ++r)
        for (int x = 0; x < w; ++x) band(x, r) = Colour(x, y0 + r, seed);
      CopyImageRectToCached(band, photo, IntRect{0, 0, w - 1, rows - 1},
                            IntRect{0, y0, w - 1, y0 + rows - 1});
    }
  }
  for (int round = 0; round < rounds; ++round) {
    CachedRgb target(w, h, Rgb8(0, 0, 0));
    CachedMask mask(w, h, 0);
    vigra::BasicImage<Rgb8> band(w, bandRows);
    vigra::BasicImage<vigra::UInt8> maskBand(w, bandRows, vigra::UInt8(255));
    for (int y0 = 0; y0 < h; y0 += bandRows) {
      const int rows = std::min(bandRows, h - y0);
      CopyCachedRectToImage(photo, band, IntRect{0, y0, w - 1, y0 + rows - 1},
                            IntRect{0, 0, w - 1, rows - 1});
      // Two runs with a gap, as a photo across the wrap seam is pasted.
      for (const auto& run : {IntRect{0, 0, 599, rows - 1}, IntRect{1000, 0, w - 1, rows - 1}}) {
        const IntRect to{run.x0, y0, run.x1, y0 + rows - 1};
        CopyImageRectToCached(band, target, run, to);
        CopyImageRectToCached(maskBand, mask, run, to);
      }
    }
    photo.SwapOut();
    CachedRgb handed = std::move(target);
    for (int y0 = 0; y0 < h; y0 += bandRows) {
      const int rows = std::min(bandRows, h - y0);
      vigra::BasicImage<vigra::UInt8> got(w, rows);
      CopyCachedRectToImage(handed, band, IntRect{0, y0, w - 1, y0 + rows - 1},
                            IntRect{0, 0, w - 1, rows - 1});
      CopyCachedRectToImage(mask, got, IntRect{0, y0, w - 1, y0 + rows - 1},
                            IntRect{0, 0, w - 1, rows - 1});
      for (int r = 0; r < rows; ++r)
        for (int x = 0; x < w; ++x) {
          const bool in = x < 600 || x >= 1000;
          bad += got(x, r) != (in ? 255 : 0);
          bad += band(x, r) != (in ? Colour(x, y0 + r, seed) : Rgb8(0, 0, 0));
        }
    }
  }
  return bad;
}

TEST(RegionCopyThreads, TwoThreadsCopyingUnderASmallBudgetLoseNothing) {
  BudgetScope budget(4 * kMiB);
  std::vector<long long> bad(2, -1);
  std::vector<std::exception_ptr> errors(2);
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i)
    threads.emplace_back([&, i] {
      try {
        bad[i] = Worker(11 * i + 3, 4);
      } catch (...) {
        errors[i] = std::current_exception();
      }
    });
  for (auto& t : threads) t.join();
  for (auto& e : errors)
    if (e) std::rethrow_exception(e);
  EXPECT_EQ(bad[0], 0);
  EXPECT_EQ(bad[1], 0);
}

}  // namespace
