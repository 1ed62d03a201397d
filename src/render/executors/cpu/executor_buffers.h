#pragma once
// Buffers that the CPU multi-band executors size alike: images of either kind, an accumulation
// pyramid of the director's level sizes, and the virtual pole view's images.
//
// Threads: the render job's thread, like the executors; in-memory images are filled by
// ForRowRanges (platform/shared_rows.h).
#include <algorithm>
#include <cstdint>
#include <vector>

#include <vigra/basicimage.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "platform/shared_rows.h"

namespace VigraPanoRender {

// Sizes an in-memory or cached image to w x h, every pixel `fill`. In memory the rows are
// filled a range at a time: the first touch of a large image is most of its cost.
template <class P>
void SizeImage(vigra::BasicImage<P>& img, int w, int h, const P& fill) {
  img.resize(w, h, vigra::SkipInitialization);
  if (w <= 0) return;
  VQ::Platform::ForRowRanges(h, VQ::Platform::RowsPerRange(4 * int64_t(w)), [&](int a, int b) {
    std::fill_n(img[a], static_cast<std::size_t>(b - a) * static_cast<std::size_t>(w), fill);
  });
}
template <class P>
void SizeImage(vigra::CachedFileImage<P>& img, int w, int h, const P& fill) {
  img.Resize(w, h, fill);
}

// Sums that every photo reads and then adds to. Their cached tiles are filled when they come
// in, zero pages included: a page read before it is first written would fault twice.
template <class P>
void MarkAsSums(vigra::BasicImage<P>&) {}
template <class P>
void MarkAsSums(vigra::CachedFileImage<P>& img) {
  img.GetStore()->SetFilledOnFetch(true);
}

// Sizes a strip to w x h of which only the first `used` rows are ever read or written: those
// rows are set to `fill`, the pages of the others are never touched and take no memory.
template <class P>
void SizeStripUsingRows(vigra::BasicImage<P>& strip, int w, int h, int used, const P& fill) {
  strip.resize(w, h, vigra::SkipInitialization);
  const int rows = std::clamp(used, 0, h);
  for (int y = 0; y < rows; ++y) std::fill_n(strip[y], static_cast<std::size_t>(w), fill);
}

// The first `count` entries of the director's level tables, as the pyramid operations take them.
inline void CopyLevelSizes(const int* widths, const int* heights, int count,
                           std::vector<uint32_t>& w, std::vector<uint32_t>& h) {
  w.assign(widths, widths + count);
  h.assign(heights, heights + count);
}

// `levels` accumulator and weight levels of the given sizes, all 0.
template <class AccumLevel, class WeightLevel>
void SizeAccumulationPyramid(std::vector<AccumLevel>& accumulators,
                             std::vector<WeightLevel>& weights, int levels,
                             const std::vector<uint32_t>& widths,
                             const std::vector<uint32_t>& heights) {
  using AccPixel = typename AccumLevel::value_type;
  using Weight = typename WeightLevel::value_type;
  accumulators.clear();
  weights.clear();
  accumulators.resize(levels);
  weights.resize(levels);
  for (int k = 0; k < levels; ++k) {
    const int w = static_cast<int>(widths[k]), h = static_cast<int>(heights[k]);
    SizeImage(accumulators[k], w, h, AccPixel(0, 0, 0));
    SizeImage(weights[k], w, h, Weight(0));
    MarkAsSums(accumulators[k]);
    MarkAsSums(weights[k]);
  }
}

// The images of the virtual pole view, shared by the zenith and the nadir: the view image,
// coverage and blend mask of the photo being added, their half-size partners for the pyramid,
// and each pole's claim mask (its coverage), which keeps the first photo's claims. In memory:
// the view is a few per cent of the panorama's width square.
template <class T>
struct PoleViewImages {
  using Rgb = vigra::RGBValue<T>;
  vigra::BasicImage<Rgb> image, halfImage;
  vigra::BasicImage<T> mask, halfMask, blendMask, halfBlendMask;
  vigra::BasicImage<T> zenithCoverage, nadirCoverage;

  // A v x vh view, all 0.
  void Allocate(int v, int vh) {
    const Rgb black(T(0), T(0), T(0));
    image.resize(v, vh, black);
    halfImage.resize(v / 2, vh / 2, black);
    mask.resize(v, vh, T(0));
    halfMask.resize(v / 2, vh / 2, T(0));
    blendMask.resize(v, vh, T(0));
    halfBlendMask.resize(v / 2, vh / 2, T(0));
    zenithCoverage.resize(v, vh, T(0));
    nadirCoverage.resize(v, vh, T(0));
  }
  vigra::BasicImage<T>& Coverage(bool zenith) { return zenith ? zenithCoverage : nadirCoverage; }
};

}  // namespace VigraPanoRender
