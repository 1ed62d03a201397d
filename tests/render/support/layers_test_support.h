#pragma once
// Layers for the layered-render tests: panorama-sized layers of the smooth test scene, each
// covering a band of columns (wrapping over the join when it reaches past an edge) and rows,
// built a band of rows at a time so that large ones stay cheap; a listener of the layered
// render; and the slow, obvious layered blend the executors are held to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/resizeimage.hxx>

#include "render/pixels/region_copy.h"
#include "render/pixels/render_pixels.h"
#include "render/pyramid/pyramid.h"
#include "render/pyramid/pyramid_levels.h"
#include "render/records/render_listeners.h"
#include "render/records/render_records.h"
#include "tests/render/support/exec_test_support.h"

namespace VQ::Test::Layers {

// Where a layer has content: columns [x0, x1] taken modulo the width (so x1 may pass the right
// edge, x0 may be negative) of the rows [y0, y1].
struct Footprint {
  int x0, x1, y0, y1;
  bool Covers(int x, int y, int w) const {
    if (y < y0 || y > y1) return false;
    for (int k = -1; k <= 1; ++k)
      if (x + k * w >= x0 && x + k * w <= x1) return true;
    return false;
  }
};

// A w x h layer of the scene (times `gain`) with full alpha inside the footprint; outside it
// both are 0.
template <class T>
RenderImage<T> SceneLayer(int w, int h, const Footprint& f, double gain = 1.0) {
  RenderImage<T> layer;
  const vigra::RGBValue<T> black(T(0), T(0), T(0));
  layer.image.Resize(w, h, black);
  layer.alpha.Resize(w, h, T(0));
  const int band = std::max(1, (1 << 20) / std::max(w, 1));
  vigra::BasicImage<vigra::RGBValue<T>> img(w, band);
  vigra::BasicImage<T> alpha(w, band);
  for (int y0 = 0; y0 < h; y0 += band) {
    const int n = std::min(band, h - y0);
#pragma omp parallel for schedule(static)
    for (int r = 0; r < n; ++r)
      for (int x = 0; x < w; ++x) {
        const bool in = f.Covers(x, y0 + r, w);
        double lon, lat;
        VQ::Test::Exec::PanoPixelToLonLat(x, y0 + r, w, h, lon, lat);
        img(x, r) = in ? VQ::Test::Exec::SceneColour<T>(lon, lat, gain) : black;
        alpha(x, r) = in ? VQ::Render::FullValue<T>() : T(0);
      }
    const IntRect band{0, 0, w - 1, n - 1}, rows{0, y0, w - 1, y0 + n - 1};
    CopyImageRectToCached(img, layer.image, band, rows);
    CopyImageRectToCached(alpha, layer.alpha, band, rows);
  }
  return layer;
}

// Two layers over overlapping bands of columns (the left two thirds, the right two thirds), the
// second 10 % brighter.
template <class T>
std::vector<RenderImage<T>> TwoOverlappingLayers(int w, int h) {
  std::vector<RenderImage<T>> layers;
  layers.push_back(SceneLayer<T>(w, h, {0, w * 2 / 3, 0, h - 1}));
  layers.push_back(SceneLayer<T>(w, h, {w / 3, w - 1, 0, h - 1}, 1.1));
  return layers;
}

// Records every report of a layered render; cancels from the query `cancelAt` on (never when
// negative).
class LayersListener : public zedadudazev::PanoRender::LayersPanoRenderProgressListener {
 public:
  explicit LayersListener(int cancelAt = -1) : cancelAt_(cancelAt) {}
  void OnProgress(int percent) override { reports.push_back(percent); }
  bool IsCancelled() override {
    ++queries;
    return cancelAt_ >= 0 && queries > cancelAt_;
  }
  std::vector<int> reports;
  int queries = 0;

 private:
  int cancelAt_;
};

template <class T>
vigra::BasicImage<T> MemoryCopy(const vigra::CachedFileImage<T>& c) {
  vigra::BasicImage<T> m(c.width(), c.height());
  const IntRect all{0, 0, c.width() - 1, c.height() - 1};
  CopyCachedRectToImage(c, m, all, all);
  return m;
}

// The layered blend written out step by step on whole in-memory images: each layer's blend
// mask is its mosaic mask resized linearly by VIGRA, cleared where the layer's alpha is 0; the
// coverage is full where a blend mask is set over a full alpha; the layers' pyramids are added,
// normalised and collapsed with wrap-around under the coverage.
template <class T>
void ReferenceLayerBlend(const std::vector<RenderImage<T>>& layers,
                         const std::vector<MaskImageRef<T>>& mosaic,
                         vigra::BasicImage<vigra::RGBValue<T>>& image,
                         vigra::BasicImage<T>& alpha) {
  using Rgb = vigra::RGBValue<T>;
  const T full = VQ::Render::FullValue<T>();
  const int w = layers[0].image.width(), h = layers[0].image.height();
  const int levels = VQ::Render::PanoramaPyramidLevels(w, h);
  std::vector<uint32_t> lw, lh;
  VQ::Render::PyramidLevelSizes(w, h, levels, lw, lh);
  std::vector<vigra::BasicImage<VQ::Render::AccumRgbOf<T>>> acc(levels);
  std::vector<vigra::BasicImage<VQ::Render::WeightOf<T>>> wgt(levels);
  for (int k = 0; k < levels; ++k) {
    acc[k].resize(lw[k], lh[k], VQ::Render::AccumRgbOf<T>(0, 0, 0));
    wgt[k].resize(lw[k], lh[k], VQ::Render::WeightOf<T>(0));
  }
  alpha.resize(w, h, T(0));
  for (std::size_t i = 0; i < layers.size(); ++i) {
    vigra::BasicImage<Rgb> img = MemoryCopy(layers[i].image);
    vigra::BasicImage<T> a = MemoryCopy(layers[i].alpha);
    const vigra::BasicImage<T> m = MemoryCopy(mosaic[i]);
    vigra::BasicImage<T> blend(w, h);
    if (m.width() == w && m.height() == h)
      blend = m;
    else
      vigra::resizeImageLinearInterpolation(vigra::srcImageRange(m), vigra::destImageRange(blend));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (a(x, y) == 0) blend(x, y) = 0;
        if (blend(x, y) != 0 && a(x, y) == full) alpha(x, y) = full;
      }
    vigra::BasicImage<Rgb> img2((w + 1) / 2, (h + 1) / 2);
    vigra::BasicImage<T> a2((w + 1) / 2, (h + 1) / 2), b2((w + 1) / 2, (h + 1) / 2);
    AccumulatePhotoPyramid(img, img2, a, a2, blend, b2, acc, wgt, levels, lw.data(), lh.data(),
                           true);
  }
  NormalizeAccumulatedPyramid(acc, wgt, levels, lw.data(), lh.data());
  image.resize(w, h, Rgb(T(0), T(0), T(0)));
  ReconstructPyramid(acc, image, alpha, levels, lw.data(), lh.data(), true);
}

}  // namespace VQ::Test::Layers
