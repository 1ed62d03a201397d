/*
 * Runs the seam stage for a set of photos: it finds the common box of each pair, cuts the
 * overlapping pairs in parallel, then clears the losers' pixels in the blend masks one pair after
 * another. CutPair leaves its result in a PairCut, and the blend masks are not touched until all
 * cuts have succeeded. The cut masks stay unchanged throughout, so every pair is judged on the
 * full coverage and not on what earlier pairs left. Pixels that end up without an owner are dealt
 * with last.
 */
#include "render/seams/graph_cut_seams.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include <vigra/numerictraits.hxx>

#include "render/records/console_text.h"
#include "render/seams/blend_mask_repair.h"
#include "render/seams/graph_cut_pair.h"

namespace VQ::Render {

namespace {

// Also rejects the empty marker, whose left edge W + 1 lies right of -1. A common area one pixel
// wide or high is rejected too and never cut.
inline bool IsOverlap(const IntRect& r) { return r.x0 < r.x1 && r.y0 < r.y1; }

template <class Image>
void RequireSize(const std::vector<Image>& images, std::size_t n, int w, int h) {
  // The number is checked as well as the sizes, because photos, cut masks and blend masks are
  // later indexed by the same photo number.
  if (images.size() != n)
    throw std::invalid_argument("graph-cut seams: photos and masks differ in number");
  for (const Image& img : images)
    if (img.width() != w || img.height() != h)
      throw std::invalid_argument("graph-cut seams: the photos and masks differ in size");
}

// What one pair's cut leaves for the serial part of the stage.
template <class T>
struct PairCut {
  int i = 0, k = 0;
  IntRect area;
  bool shifted = false;
  // Kept for the box only, since the labels of all pairs stay in memory until the parallel loop
  // has ended.
  vigra::BasicImage<T> labels;  // cut to `area`
};

template <class T>
void CutOnePair(const vigra::BasicImage<vigra::RGBValue<T>>& a,
                const vigra::BasicImage<vigra::RGBValue<T>>& b, const vigra::BasicImage<T>& maskA,
                const vigra::BasicImage<T>& maskB, const IntRect& rect,
                vigra::BasicImage<T>& labels, int seamMode, int graphCutOption,
                PairCutScale scale) {
  if (scale == PairCutScale::kReduced)
    GraphCutPairSeamReduced<T>(a, b, maskA, maskB, rect, labels, seamMode, graphCutOption);
  else
    GraphCutPairSeam<T>(a, b, maskA, maskB, rect, labels, seamMode, graphCutOption);
}

// Cuts one pair at full frame size, cuts it again on turned copies if the overlap runs across the
// join, and stores the labels of pair.area. It writes nothing but `pair`, which lets pairs run
// side by side.
template <class T>
void CutPair(const std::vector<vigra::BasicImage<vigra::RGBValue<T>>>& photos,
             const std::vector<vigra::BasicImage<T>>& cut, int seamMode, int graphCutOption,
             PairCutScale scale, PairCut<T>& pair) {
  using Rgb = vigra::BasicImage<vigra::RGBValue<T>>;
  using Mask = vigra::BasicImage<T>;
  const int W = photos[0].width(), H = photos[0].height();
  const std::size_t i = std::size_t(pair.i), k = std::size_t(pair.k);
  // Starts at zero because the working-size cut writes only the pixels the first photo keeps.
  Mask labels(W, H, T(0));
  CutOnePair<T>(photos[i], photos[k], cut[i], cut[k], pair.area, labels, seamMode,
                graphCutOption, scale);

  if (NeedsWrapShift(labels)) {
    pair.shifted = true;
    // With W = 2000, d is 200: column 1999 moves to 199 and column 0 to 200, so the two sides of
    // the join become neighbours inside the frame.
    const int d = static_cast<int>(W * 0.1);
    Rgb a(W, H), b(W, H);
    Mask maskA(W, H), maskB(W, H);
    ShiftRowsWrapped(photos[i], a, d);
    ShiftRowsWrapped(photos[k], b, d);
    ShiftRowsWrapped(cut[i], maskA, d);
    ShiftRowsWrapped(cut[k], maskB, d);
    // pair.area holds unturned coordinates, so the turned masks need a box of their own.
    const IntRect box = FindPairOverlapBox(maskA, maskB);
    Mask shiftedLabels(W, H, T(0));
    CutOnePair<T>(a, b, maskA, maskB, box, shiftedLabels, seamMode, graphCutOption, scale);
    // Turning back by -d replaces the first cut's labels completely and returns them to working
    // coordinates, which the crop below relies on.
    ShiftRowsWrapped(shiftedLabels, labels, -d);
  }

  const IntRect& r = pair.area;
  // Nothing needed is lost by the crop: ApplyPairLabels changes only pixels full in both cut
  // masks, and those all lie inside pair.area. Both corners are inclusive, hence the + 1.
  pair.labels.resize(r.x1 - r.x0 + 1, r.y1 - r.y0 + 1);
  for (int y = r.y0; y <= r.y1; ++y)
    std::copy(labels[y] + r.x0, labels[y] + r.x1 + 1, pair.labels[y - r.y0]);
}

}  // namespace

template <class T>
void ComputePairOverlapRects(const std::vector<vigra::BasicImage<T>>& masks,
                             std::vector<IntRect>& rects) {
  const int n = static_cast<int>(masks.size());
  rects.clear();
  if (n == 0) return;
  const int W = masks[0].width(), H = masks[0].height();
  RequireSize(masks, masks.size(), W, H);
  // Neutral start for minimum and maximum: the first common pixel replaces all four sides, and
  // merging an untouched box changes nothing.
  const IntRect empty{W + 1, H + 1, -1, -1};
  const std::size_t nn = std::size_t(n) * std::size_t(n);
  rects.assign(nn, empty);
  const T full = vigra::NumericTraits<T>::max();

  // Boxes only grow by minimum and maximum, so per-thread boxes merge to the same result in
  // any order.
#pragma omp parallel
  {
    // Each thread collects into boxes of its own, so the lock is taken once per thread and not per
    // pixel.
    std::vector<IntRect> local(nn, empty);
    std::vector<int> in;
    in.reserve(std::size_t(n));
#pragma omp for schedule(static) nowait
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        in.clear();
        for (int m = 0; m < n; ++m)
          if (masks[std::size_t(m)](x, y) == full) in.push_back(m);
        // `in` is in ascending order, so only entries with the smaller index first are filled. A
        // pixel full in masks 0, 2 and 3 widens the boxes (0, 2), (0, 3) and (2, 3).
        for (std::size_t p = 0; p < in.size(); ++p)
          for (std::size_t q = p + 1; q < in.size(); ++q) {
            IntRect& r = local[std::size_t(in[p]) * n + std::size_t(in[q])];
            r.x0 = std::min(r.x0, x);
            r.y0 = std::min(r.y0, y);
            r.x1 = std::max(r.x1, x);
            r.y1 = std::max(r.y1, y);
          }
      }
#pragma omp critical(vq_pair_overlap_rects)
    for (std::size_t e = 0; e < nn; ++e) {
      IntRect& r = rects[e];
      r.x0 = std::min(r.x0, local[e].x0);
      r.y0 = std::min(r.y0, local[e].y0);
      r.x1 = std::max(r.x1, local[e].x1);
      r.y1 = std::max(r.y1, local[e].y1);
    }
  }
  // Copies the filled half to the other one. It has to stand after the parallel region, whose end
  // waits for every thread's merge.
  for (int k = 0; k < n; ++k)
    for (int l = k + 1; l < n; ++l)
      rects[std::size_t(l) * n + std::size_t(k)] = rects[std::size_t(k) * n + std::size_t(l)];
}

template <class T>
bool NeedsWrapShift(const vigra::BasicImage<T>& labels) {
  const T full = vigra::NumericTraits<T>::max();
  const int W = labels.width(), H = labels.height();
  if (W <= 0 || H <= 0) return false;
  int first = 0, last = 0;
  for (int y = 0; y < H; ++y) {
    first += labels(0, y) == full;
    last += labels(W - 1, y) == full;
  }
  // Half is taken in floating point, so odd heights need no rounding: with H = 5 the limit is 2.5,
  // which means at most 2 full labels in the first column and at least 3 in the last.
  return first <= 0.5 * H && last >= 0.5 * H;
}

template <class T>
void ApplyPairLabels(const vigra::BasicImage<T>& cutI, const vigra::BasicImage<T>& cutK,
                     const vigra::BasicImage<T>& labels, const IntRect& area,
                     vigra::BasicImage<T>& blendI, vigra::BasicImage<T>& blendK) {
  const T full = vigra::NumericTraits<T>::max();
  for (int y = area.y0; y <= area.y1; ++y)
    for (int x = area.x0; x <= area.x1; ++x) {
      // Tests the cut masks and not the blend masks, so a pixel already cleared by another pair is
      // still handled in the same way. Clearing only adds up; no pair gives a pixel back.
      if (cutI(x, y) != full || cutK(x, y) != full) continue;
      if (labels(x - area.x0, y - area.y0) != 0)
        blendK(x, y) = 0;
      else
        blendI(x, y) = 0;
    }
}

template <class T>
void ComputeGraphCutSeams(const std::vector<vigra::BasicImage<vigra::RGBValue<T>>>& photos,
                          const std::vector<vigra::BasicImage<T>>& cutMasks,
                          std::vector<vigra::BasicImage<T>>& blendMasks, int seamMode,
                          int graphCutOption, PairCutScale scale) {
  const std::size_t count = photos.size();
  if (count == 0) return;
  const int W = photos[0].width(), H = photos[0].height();
  RequireSize(photos, count, W, H);
  RequireSize(cutMasks, count, W, H);
  RequireSize(blendMasks, count, W, H);
  const int n = static_cast<int>(count);

  std::vector<IntRect> rects;
  ComputePairOverlapRects(cutMasks, rects);
  std::vector<PairCut<T>> pairs;
  for (int i = 0; i < n; ++i)
    for (int k = i + 1; k < n; ++k) {
      // Reads the mirrored entry (k, i), which holds the same box as (i, k).
      const IntRect& r = rects[std::size_t(i) + std::size_t(k) * n];
      if (!IsOverlap(r)) continue;
      PairCut<T> p;
      p.i = i;
      p.k = k;
      p.area = r;
      pairs.push_back(std::move(p));
    }

  // Each cut reads only the photos, the cut masks and its own labels.
  std::exception_ptr failure;
  const int pairCount = static_cast<int>(pairs.size());
#pragma omp parallel for schedule(dynamic)
  // Scheduled dynamically because the pairs' areas, and so their run times, differ. An exception
  // must not leave an OpenMP loop body, so the first one is kept, the other pairs still run, and
  // it is thrown again afterwards, before any blend mask has changed.
  for (int p = 0; p < pairCount; ++p) {
    try {
      CutPair(photos, cutMasks, seamMode, graphCutOption, scale, pairs[std::size_t(p)]);
    } catch (...) {
#pragma omp critical(vq_graph_cut_failure)
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);

  // Serial and in pair order, since several pairs may clear pixels in the same photo's blend mask.
  for (const PairCut<T>& p : pairs) {
    if (scale == PairCutScale::kReduced)
      std::printf("\t[Mosaic_Mask calc] Get smart-seam in [%d,%d]\n", p.i, p.k);
    else
      std::printf("\t[Mosaic_Mask calc] Get smart-seam in [%d, %d]\n", p.i, p.k);
    if (p.shifted) {
      SetConsoleColour(ConsoleColour::kBrightMagenta);
      std::printf("\t\t *** shift graph-cut correct in [%d,%d]***\n", p.i, p.k);
      SetConsoleColour(ConsoleColour::kBrightWhite);
    }
    const std::size_t i = std::size_t(p.i), k = std::size_t(p.k);
    ApplyPairLabels(cutMasks[i], cutMasks[k], p.labels, p.area, blendMasks[i], blendMasks[k]);
  }

  // Pairwise decisions can leave a pixel with no owner: where three photos overlap, 0 may lose to
  // 1, 1 to 2 and 2 to 0, which clears all three blend masks. This check must therefore follow the
  // last pair.
  vigra::BasicImage<T> badMap(W, H, T(0));
  if (CheckBlendMasks(cutMasks, blendMasks, badMap)) {
    std::printf("\t\t *Fill for redundant slice*\n");
    FillMissedFromMasks(cutMasks, badMap, blendMasks);
  }
}

// Defines the instances declared extern in the header; ShiftRowsWrapped and FindPairOverlapBox are
// not among them because their bodies are in the header.
VQ_GRAPH_CUT_SEAMS_INSTANCES(, vigra::UInt8)
VQ_GRAPH_CUT_SEAMS_INSTANCES(, vigra::UInt16)

}  // namespace VQ::Render
