/*
 * Prepares one photo pair for a graph cut: checks the sizes, settles the box to cut and hands it
 * to the cutter that the seam mode names. Both entry points share CutRegion and CutWithMode. The
 * reduced one first shrinks photos, masks and box together, cuts there and enlarges the labels
 * again. The working-size one writes straight into the caller's labels, so what these held before
 * stays wherever the cut writes nothing.
 */
#include "render/seams/graph_cut_pair.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include <vigra/resizeimage.hxx>

#include "render/seams/graph_cut_c_version.h"
#include "render/seams/graph_cut_h_version.h"
#include "render/seams/seam_masks.h"

namespace VQ::Render {

namespace {

template <class T>
void RequireSize(const vigra::BasicImage<T>& img, int w, int h) {
  if (img.width() != w || img.height() != h)
    throw std::invalid_argument("graph-cut pair: the photos and masks differ in size");
}

// The box to cut in a w x h frame: the given one when it is an overlap, otherwise the box of
// the pixels both masks hold; grown by 3 pixels and kept inside the frame. False when there
// is nothing to cut.
template <class T>
bool CutRegion(const vigra::BasicImage<T>& maskA, const vigra::BasicImage<T>& maskB,
               IntRect given, int w, int h, IntRect& r) {
  // A box only one pixel wide or high, such as x0 = x1 = 5, does not count as given and is
  // replaced by the box found from the masks.
  if (given.y0 < given.y1 && given.x0 < given.x1) {
    r = given;
  } else {
    r = IntRect{w, h, 0, 0};
    if (!FindMaskOverlapRect<T>(maskA.upperLeft(), maskB.upperLeft(), w, h, r)) return false;
  }
  // The corners are inclusive, so the upper limits are w - 1 and h - 1: in a frame 600 wide, x
  // from 2 to 598 grows to 0 to 599.
  r.x0 = std::max(r.x0 - 3, 0);
  r.y0 = std::max(r.y0 - 3, 0);
  r.x1 = std::min(r.x1 + 3, w - 1);
  r.y1 = std::min(r.y1 + 3, h - 1);
  // Fails for a given box that lies outside the frame: x0 = 700 in a width of 600 becomes 697,
  // while x1 is held at 599.
  return r.x0 <= r.x1 && r.y0 <= r.y1;
}

template <class T>
void CutWithMode(const vigra::BasicImage<vigra::RGBValue<T>>& a,
               const vigra::BasicImage<vigra::RGBValue<T>>& b, const vigra::BasicImage<T>& maskA,
               const vigra::BasicImage<T>& maskB, const IntRect& r, vigra::BasicImage<T>& labels,
               int seamMode, int graphCutOption, int panoWidth) {
  if (seamMode == 1) {
    GraphCutSeamCVersion<T>(a, b, maskA, maskB, labels, r.x0, r.y0, r.x1, r.y1);
  } else if (seamMode == 2) {
    // The C version takes inclusive corners, the H version a half-open range, hence the + 1: x
    // from 10 to 20 is 11 columns. Every iterator is moved by the same ul, so region pixel (0, 0)
    // is the same frame pixel in photos, masks and labels.
    const vigra::Diff2D ul(r.x0, r.y0), lr(r.x1 + 1, r.y1 + 1);
    GraphCutSeamHVersion<T>(a.upperLeft() + ul, a.upperLeft() + lr, b.upperLeft() + ul,
                            maskA.upperLeft() + ul, maskB.upperLeft() + ul,
                            labels.upperLeft() + ul, graphCutOption, panoWidth);
  }
}

template <class T>
void RequirePair(const vigra::BasicImage<vigra::RGBValue<T>>& a,
                 const vigra::BasicImage<vigra::RGBValue<T>>& b,
                 const vigra::BasicImage<T>& maskA, const vigra::BasicImage<T>& maskB) {
  const int w = a.width(), h = a.height();
  RequireSize(b, w, h);
  RequireSize(maskA, w, h);
  RequireSize(maskB, w, h);
}

}  // namespace

template <class T>
void GraphCutPairSeam(const vigra::BasicImage<vigra::RGBValue<T>>& a,
                      const vigra::BasicImage<vigra::RGBValue<T>>& b,
                      const vigra::BasicImage<T>& maskA, const vigra::BasicImage<T>& maskB,
                      const IntRect& rect, vigra::BasicImage<T>& labels, int seamMode,
                      int graphCutOption) {
  RequirePair(a, b, maskA, maskB);
  const int w = a.width(), h = a.height();
  // Labels of the right size are not cleared here; a caller that reuses an image must zero it
  // first.
  if (labels.width() != w || labels.height() != h) labels = vigra::BasicImage<T>(w, h, T(0));
  if (w <= 0 || h <= 0) return;
  IntRect r;
  if (!CutRegion(maskA, maskB, rect, w, h, r)) return;
  CutWithMode(a, b, maskA, maskB, r, labels, seamMode, graphCutOption, w);
}

template <class T>
void GraphCutPairSeamReduced(const vigra::BasicImage<vigra::RGBValue<T>>& a,
                             const vigra::BasicImage<vigra::RGBValue<T>>& b,
                             const vigra::BasicImage<T>& maskA, const vigra::BasicImage<T>& maskB,
                             const IntRect& rect, vigra::BasicImage<T>& labels, int seamMode,
                             int graphCutOption) {
  using Rgb = vigra::BasicImage<vigra::RGBValue<T>>;
  using Mask = vigra::BasicImage<T>;
  RequirePair(a, b, maskA, maskB);
  const int W = a.width(), H = a.height();
  if (labels.width() != W || labels.height() != H) labels = Mask(W, H, T(0));
  if (W <= 0 || H <= 0) return;

  // A 2400 x 1200 pair gives s = 0.25 and is cut at 600 x 300. With a longer side of 600 or less s
  // is at least 1 and the copies keep their size.
  const float s = 600.0f / float(std::max(W, H));
  const bool reduced = s < 1.0f;
  const int w = reduced ? std::max(int(float(W) * s), 1) : W;
  const int h = reduced ? std::max(int(float(H) * s), 1) : H;
  Rgb smallA(w, h), smallB(w, h);
  Mask smallMaskA(w, h), smallMaskB(w, h), smallLabels(w, h, T(0));
  if (reduced) {
    // No interpolation, so the small masks hold only values found in the large ones; blending
    // would create values between 0 and full along the mask edges, which the tests against full
    // would miss.
    vigra::resizeImageNoInterpolation(vigra::srcImageRange(a), vigra::destImageRange(smallA));
    vigra::resizeImageNoInterpolation(vigra::srcImageRange(b), vigra::destImageRange(smallB));
    vigra::resizeImageNoInterpolation(vigra::srcImageRange(maskA),
                                      vigra::destImageRange(smallMaskA));
    vigra::resizeImageNoInterpolation(vigra::srcImageRange(maskB),
                                      vigra::destImageRange(smallMaskB));
  } else {
    smallA = a;
    smallB = b;
    smallMaskA = maskA;
    smallMaskB = maskB;
  }

  IntRect given = rect;
  // Only a given box is scaled. Truncation can collapse a narrow one: at s = 0.25, x from 101 to
  // 103 becomes 25 to 25, and CutRegion then searches the small masks instead. The 3-pixel margin
  // is added after scaling, so here it spans about 12 working pixels.
  if (reduced && given.y0 < given.y1 && given.x0 < given.x1) {
    given.x0 = int(float(given.x0) * s);
    given.y0 = int(float(given.y0) * s);
    given.x1 = int(float(given.x1) * s);
    given.y1 = int(float(given.y1) * s);
  }
  IntRect r;
  if (CutRegion(smallMaskA, smallMaskB, given, w, h, r)) {
    if (seamMode == 1) std::printf("\t * C-Version GC * \n");
    if (seamMode == 2) std::printf("\t * H-Version GC * \n");
    CutWithMode(smallA, smallB, smallMaskA, smallMaskB, r, smallLabels, seamMode, graphCutOption,
                w);
  }

  // Overwrites the whole label image, also when nothing was cut: smallLabels is then still all
  // zero, so no old label survives.
  if (reduced)
    vigra::resizeImageNoInterpolation(vigra::srcImageRange(smallLabels),
                                      vigra::destImageRange(labels));
  else
    labels = smallLabels;
}

// Defines the instances that the header declares extern, for the two sample types it lists.
VQ_GRAPH_CUT_PAIR_INSTANCES(, vigra::UInt8)
VQ_GRAPH_CUT_PAIR_INSTANCES(, vigra::UInt16)

}  // namespace VQ::Render
