#pragma once
// Steps that both CPU layer executors share, so that the whole-image and the strip-wise one
// give the same pixels: the percent per layer, a layer's blend mask taken from its mosaic mask
// (copied when it has the layer size, else resized linearly as VIGRA does it), and the row rule
// that cuts the blend mask to the layer's alpha and marks the output coverage.
//
// Threads: the render job's thread; LayerBlendMask::Window shares the rows of a large window
// among OpenMP threads, the row rule is a plain function of its rows.
#include <algorithm>
#include <cmath>
#include <optional>

#include <vigra/basicimage.hxx>

#include "render/pixels/band_resize.h"
#include "render/pixels/region_copy.h"
#include "render/pixels/render_pixels.h"
#include "render/records/render_records.h"

namespace VigraPanoRender {

// max(3, ceil(70 / n)) with the division in single precision; 3 without layers.
inline int LayersProgressStep(std::size_t layers) {
  if (layers == 0) return 3;
  return std::max(3, static_cast<int>(std::ceil(70.0f / static_cast<float>(layers))));
}

// A layer's blend mask over any window of the W x H layer.
template <class T>
class LayerBlendMask {
 public:
  LayerBlendMask(const MaskImageRef<T>& mosaic, int width, int height) : mosaic_(mosaic) {
    if (mosaic.width() == width && mosaic.height() == height) return;
    // Mosaic masks are kept at the working size: a small copy in memory.
    vigra::BasicImage<T> small(mosaic.width(), mosaic.height());
    const IntRect all{0, 0, mosaic.width() - 1, mosaic.height() - 1};
    CopyCachedRectToImage(mosaic, small, all, all);
    resizer_.emplace(small, width, height);
  }

  // Pixels [x0, x0 + w) x [y0, y0 + h) into the top-left of dst.
  void Window(int x0, int y0, int w, int h, vigra::BasicImage<T>& dst) const {
    if (w <= 0 || h <= 0) return;
    if (resizer_) {
      resizer_->Window(x0, y0, w, h, dst.upperLeft());
      return;
    }
    CopyCachedRectToImage(mosaic_, dst, IntRect{x0, y0, x0 + w - 1, y0 + h - 1},
                          IntRect{0, 0, w - 1, h - 1});
  }

 private:
  const MaskImageRef<T>& mosaic_;
  std::optional<VQ::Render::LinearMaskResizer<T>> resizer_;
};

// One row: where the layer's alpha a is 0 the blend mask b becomes 0; where b is still set and a
// is full, the coverage c becomes full. Other pixels keep their values.
template <class T>
void ReconcileLayerRow(const T* a, T* b, T* c, int w) {
  const T full = VQ::Render::FullValue<T>();
  for (int x = 0; x < w; ++x) {
    if (a[x] == 0) b[x] = 0;
    if (b[x] != 0 && a[x] == full) c[x] = full;
  }
}

}  // namespace VigraPanoRender
