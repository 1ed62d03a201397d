/*
 * Blends the layers of a panorama through a cached pyramid while holding just strips of rows in
 * memory. initialize sizes the strips and level images and must have succeeded before execute,
 * which sends the layers one after another through BlendLayer. There a layer is copied into
 * temporaries, the box of its set alpha is found, and its blend mask is built and cut inside that
 * box before the pyramid takes it in. The strips are shared scratch, and the steps here reload
 * them from the cached images. What lasts across layers sits in the pyramid, its weights and
 * panoAlpha, which the final collapse reads.
 */
#pragma once
// Bodies of cpu_bw_layers_executor.h; included only by cpu_bw_layers_executor_rgb8.cpp and
// _rgb16.cpp.
#include <algorithm>
#include <cstdio>

#include <vigra/error.hxx>

#include "render/executors/cpu/executor_steps.h"
#include "render/executors/cpu/cpu_bw_executor.h"
#include "render/executors/cpu/executor_buffers.h"
#include "render/executors/cpu/layers/cpu_bw_layers_executor.h"
#include "render/executors/cpu/layers/layer_steps.h"
#include "render/layered/layers_engine.h"
#include "render/pixels/band_copy.h"
#include "render/pixels/region_copy.h"
#include "render/pyramid/band_reconstruct.h"
#include "render/pyramid/strip_update.h"
#include "render/records/console_text.h"
#include "render/records/render_records.h"

namespace VigraPanoRender {

namespace cpu_bw_layers_detail {

// The in-place texts "[CREATE MASK]..." and "[UPDATE MASK]..." are 16 characters wide.
constexpr int kMaskText = 16;

// Bands of fewer pixels stay on one thread.
constexpr long long kParallelPixels = 1 << 16;

// Bands of rows of a box: f(first row, row count).
template <class F>
void ForEachBand(const IntRect& box, int bandRows, F&& f) {
  // Box rows 0 to 9 with bandRows 4 give f(0, 4), f(4, 4) and f(8, 2); a box whose y1 is less than
  // y0 gives no call. bandRows must be at least 1, or y would never advance.
  for (int y = box.y0; y <= box.y1; y += bandRows) f(y, std::min(bandRows, box.y1 - y + 1));
}

}  // namespace cpu_bw_layers_detail

template <class ImageType, class AlphaType>
CPUBWLayersPanoCreationExecutor<ImageType, AlphaType>::CPUBWLayersPanoCreationExecutor(
    Engine* engine, ImageType* panoImage, AlphaType* panoAlpha, Listener* listener)
    : Base(engine, panoImage, panoAlpha), listener(listener) {}

template <class ImageType, class AlphaType>
void CPUBWLayersPanoCreationExecutor<ImageType, AlphaType>::Report(int percent) {
  if (listener) listener->OnProgress(percent);
}

template <class ImageType, class AlphaType>
void CPUBWLayersPanoCreationExecutor<ImageType, AlphaType>::CheckCancel() {
  CheckLayerRenderCancelled(listener);
}

template <class ImageType, class AlphaType>
bool CPUBWLayersPanoCreationExecutor<ImageType, AlphaType>::initialize() {
  using VQ::Render::ConsoleColour;
  const Engine& e = *this->engine;
  progress = 20;
  CheckCancel();
  const int w = e.Width(), h = e.Height();
  const Rgb black(T(0), T(0), T(0));
  // The output alpha collects the coverage, so it starts all 0 even when the size is right.
  this->panoImage->Resize(w, h, black);
  this->panoAlpha->Resize(w, h, T(0));
  progress = 21;
  Report(21);
  CheckCancel();

  // Sets both row counts, from which the strips below take their heights. By the header's formula
  // an 8-bit canvas of 10000 x 5000 gets floor(31457280 / 30000) = 1048 block lines and 2 x 1048 +
  // 5 = 2101 up lines.
  CachedCPUBWPanoCreationExecutor<T>::StripRows(blockMB, w, h, sizeof(T), blockLines, upLines);
  VQ::Render::SetConsoleColour(ConsoleColour::kBrightGreen);
  std::printf("[CPU BLOCK-WISE INFO]:block_lines = %d,up_lines = %d\n", blockLines, upLines);
  VQ::Render::SetConsoleColour(ConsoleColour::kBrightWhite);
  stripImage.resize(w, blockLines, black);
  stripMask.resize(w, blockLines, T(0));
  maskStrip.resize(w, blockLines, T(0));
  // The pyramid update's sum bands hold as many rows as its coarse bands, the block lines.
  SizeStripUsingRows(upStripLevel, w, upLines, blockLines, Accum(0, 0, 0));
  SizeStripUsingRows(upStripWeights, w, upLines, blockLines, Weight(0));
  upStripImage.resize(w, upLines, black);
  upStripMask.resize(w, upLines, T(0));
  blendMask.Resize(w, h, T(0));
  halfBlendMask.Resize(e.HalfWidth(), e.HalfHeight(), T(0));
  halfImage.Resize(e.HalfWidth(), e.HalfHeight(), black);
  halfMask.Resize(e.HalfWidth(), e.HalfHeight(), T(0));
  CheckCancel();
  progress = 23;
  Report(23);
  CheckCancel();

  CopyLevelSizes(e.LevelWidths(), e.LevelHeights(), e.PyramidLevels() + 1, levelWidths,
                 levelHeights);
  SizeAccumulationPyramid(pyramid, pyramidWeights, e.PyramidLevels(), levelWidths, levelHeights);
  CheckCancel();
  // Leaves progress at 25 without reporting it; execute does not reset the value and counts on
  // from here.
  progress += 2;
  CheckCancel();
  return true;
}

template <class ImageType, class AlphaType>
bool CPUBWLayersPanoCreationExecutor<ImageType, AlphaType>::execute() {
  const VQ::Render::ConsoleLineEnd endLine;  // after the in-place progress texts
  const Engine& e = *this->engine;
  const std::size_t n = e.LayerCount();
  // Three layers give ceil(70 / 3) = 24, so progress runs 25, 49, 73 and ends at 97.
  progressStep = LayersProgressStep(n);
  for (std::size_t i = 0; i < n; ++i) {
    CheckCancel();
    Report(LoopReport(progress));
    if (!BlendLayer(static_cast<int>(i))) return false;
    CheckCancel();
    progress += progressStep;
  }
  CheckCancel();
  // The collapse needs only the block-line strips: the others go before it takes its buffers.
  upStripLevel = AccumStrip();
  // UpdateBlendMask and the pyramid update need these strips, so no layer can be added after this
  // point until initialize has sized them again.
  upStripWeights = WeightStrip();
  upStripImage = RgbStrip();
  upStripMask = MaskStrip();
  maskStrip = MaskStrip();
  // The normalisation is done band by band as the collapse reads the levels: one pass over the
  // cached pyramid instead of two, the same pixels.
  Report(std::max(90, LoopReport(progress)));
  // Must follow the last layer, because panoAlpha holds the whole coverage only once all layers
  // have marked it.
  NormalizeAndReconstructPyramidBandwise(pyramid, pyramidWeights, *this->panoImage, stripImage,
                                         *this->panoAlpha, stripMask, e.PyramidLevels(),
                                         levelWidths.data(), levelHeights.data(), true,
                                         blockLines);
  CheckCancel();
  Report(std::max(95, LoopReport(progress)));
  Report(100);
  return true;
}

// Works in two passes: the first reads the whole alpha to find the box, the second copies the
// pixels of that box. Both targets must arrive filled with 0, since nothing outside the box is
// written.
template <class ImageType, class AlphaType>
IntRect CPUBWLayersPanoCreationExecutor<ImageType, AlphaType>::CopyLayer(int i, CachedRgb& image,
                                                                         CachedMask& alpha) {
  using cpu_bw_layers_detail::ForEachBand;
  const Engine& e = *this->engine;
  const RenderImage<T>& layer = e.Layer(static_cast<std::size_t>(i));
  const int w = e.Width(), h = e.Height();
  // A layer may be larger than the canvas, and then its top-left w x h pixels are used; a smaller
  // one throws before any pixel is read.
  vigra_precondition(layer.image.width() >= w && layer.image.height() >= h &&
                         layer.alpha.width() >= w && layer.alpha.height() >= h,
                     "srcImageRange(): ROI rectangle outside image.");
  // Where the alpha is set: outside that box the layer adds nothing to the pyramid.
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  ForEachBand(IntRect{0, 0, w - 1, h - 1}, blockLines, [&](int y, int rows) {
    CopyCachedRectToImage(layer.alpha, stripMask, IntRect{0, y, w - 1, y + rows - 1},
                          IntRect{0, 0, w - 1, rows - 1});
    // These start values lose against any real pixel, so a band without alpha hands on w, h, -1,
    // -1 and leaves the outer box as it was.
    int bx0 = w, by0 = h, bx1 = -1, by1 = -1;
#pragma omp parallel for schedule(static) reduction(min : bx0, by0) reduction(max : bx1, by1) \
    if (static_cast<long long>(rows) * w > cpu_bw_layers_detail::kParallelPixels)
    for (int r = 0; r < rows; ++r) {
      const T* a = stripMask[r];
      int first = -1, last = -1;
      // The row is scanned to its end because last has to be the rightmost set pixel: alpha set at
      // columns 2 and 5 gives first 2 and last 5, and the gap belongs to the box.
      for (int x = 0; x < w; ++x)
        if (a[x] != 0) {
          if (first < 0) first = x;
          last = x;
        }
      if (first < 0) continue;
      bx0 = std::min(bx0, first);
      bx1 = std::max(bx1, last);
      by0 = std::min(by0, y + r);
      by1 = std::max(by1, y + r);
    }
    x0 = std::min(x0, bx0);
    y0 = std::min(y0, by0);
    x1 = std::max(x1, bx1);
    y1 = std::max(y1, by1);
  });
  // x1 is still -1 when no alpha was set.
  if (x1 < x0) return VQ::Render::NoRegion();
  const IntRect box{x0, y0, x1, y1};
  const int bw = x1 - x0 + 1;
  ForEachBand(box, blockLines, [&](int y, int rows) {
    // rect is in layer coordinates, band in strip coordinates with the box moved to column 0: box
    // columns 100 to 299 land in strip columns 0 to 199.
    const IntRect band{0, 0, bw - 1, rows - 1}, rect{x0, y, x1, y + rows - 1};
    // The alpha is read again because the scan left just its last band in stripMask.
    CopyCachedRectToImage(layer.alpha, stripMask, rect, band);
    CopyImageRectToCached(stripMask, alpha, band, rect);
    CopyCachedRectToImage(layer.image, stripImage, rect, band);
    CopyImageRectToCached(stripImage, image, band, rect);
  });
  return box;
}

template <class ImageType, class AlphaType>
void CPUBWLayersPanoCreationExecutor<ImageType, AlphaType>::CreateBlendMask(int i,
                                                                            const IntRect& box) {
  const Engine& e = *this->engine;
  if (VQ::Render::EmptyRect(box)) return;
  const LayerBlendMask<T> source(e.MosaicMaskOf(static_cast<std::size_t>(i)), e.Width(),
                                 e.Height());
  const int bw = box.x1 - box.x0 + 1;
  cpu_bw_layers_detail::ForEachBand(box, blockLines, [&](int y, int rows) {
    // The window is given in canvas coordinates, so the cut into bands does not shift the mask.
    // Outside the box blendMask keeps what an earlier layer left, so UpdateBlendMask must be given
    // the same box.
    source.Window(box.x0, y, bw, rows, stripMask);
    CopyImageRectToCached(stripMask, blendMask, IntRect{0, 0, bw - 1, rows - 1},
                          IntRect{box.x0, y, box.x1, y + rows - 1});
  });
}

template <class ImageType, class AlphaType>
void CPUBWLayersPanoCreationExecutor<ImageType, AlphaType>::UpdateBlendMask(
    const CachedMask& alpha, const IntRect& box) {
  if (VQ::Render::EmptyRect(box)) return;
  const int bw = box.x1 - box.x0 + 1;
  cpu_bw_layers_detail::ForEachBand(box, blockLines, [&](int y, int rows) {
    const IntRect band{0, 0, bw - 1, rows - 1}, rect{box.x0, y, box.x1, y + rows - 1};
    CopyCachedRectToImage(alpha, stripMask, rect, band);
    // upStripMask is borrowed as a second mask band, as the pyramid update that needs it has not
    // begun; it has at least as many rows as a block band.
    CopyCachedRectToImage(blendMask, upStripMask, rect, band);
    // The output alpha is loaded before it is marked, so that coverage from earlier layers
    // survives the write back.
    CopyCachedRectToImage(*this->panoAlpha, maskStrip, rect, band);
#pragma omp parallel for schedule(static) \
    if (static_cast<long long>(rows) * bw > cpu_bw_layers_detail::kParallelPixels)
    for (int r = 0; r < rows; ++r)
      ReconcileLayerRow(stripMask[r], upStripMask[r], maskStrip[r], bw);
    // stripMask is not written back, because the row rule leaves the layer alpha unchanged.
    CopyImageRectToCached(upStripMask, blendMask, band, rect);
    CopyImageRectToCached(maskStrip, *this->panoAlpha, band, rect);
  });
}

template <class ImageType, class AlphaType>
bool CPUBWLayersPanoCreationExecutor<ImageType, AlphaType>::BlendLayer(int i) {
  using cpu_bw_layers_detail::kMaskText;
  const Engine& e = *this->engine;
  CheckCancel();
  std::printf("[CPU BLOCK-WISE] proj and blend img%d\n", i);
  CheckCancel();
  const int w = e.Width(), h = e.Height();
  // Both live for this call, so one layer's copy exists at a time; CopyLayer relies on their 0
  // fill outside the box.
  CachedRgb image(w, h, Rgb(T(0), T(0), T(0)));
  CachedMask alpha(w, h, T(0));
  const IntRect box = CopyLayer(i, image, alpha);
  Report(LoopReport(progress + progressStep));
  CheckCancel();
  std::printf("[CREATE MASK]...");
  // The mask has to be complete before it is cut, and cut before the pyramid update, which would
  // otherwise be given mask values where the layer has no pixels.
  CreateBlendMask(i, box);
  CheckCancel();
  VQ::Render::EraseConsoleText(kMaskText);
  std::printf("[UPDATE MASK]...");
  UpdateBlendMask(alpha, box);
  VQ::Render::EraseConsoleText(kMaskText);
  CheckCancel();
  // Multiplying first loses less in the integer division: a step of 35 gives 70 / 3 = 23, while 35
  // / 3 x 2 would give 22.
  Report(LoopReport(progress + (2 * progressStep) / 3));
  CheckCancel();
  // The pyramid overwrites the level-0 images: they are its working set A.
  UpdatePyramidStripwise(image, halfImage, stripImage, upStripImage, alpha, halfMask, blendMask,
                         halfBlendMask, stripMask, upStripMask, pyramid, pyramidWeights,
                         upStripLevel, upStripWeights, e.PyramidLevels(), levelWidths.data(),
                         levelHeights.data(), true, box, box);
  CheckCancel();
  return true;
}

}  // namespace VigraPanoRender
