/*
 * Divides the layers in three steps: shrink every layer and its mask to a common working size, run
 * the pair cuts on the small copies, then enlarge the resulting masks to the size of layer 0. One
 * template does this for cached 8-bit and 16-bit images and for in-memory 8-bit ones. All scaling
 * here is nearest neighbour, so masks gain no in-between values, which would count as not covered.
 */
#include "render/layered/mosaic_masks.h"

#include <algorithm>
#include <stdexcept>

#include "render/pixels/band_resize.h"
#include "render/seams/graph_cut_seams.h"

namespace VQ::Render {

namespace {

// The pair cuts of the mosaic masks: "H-Version GC".
constexpr int kMosaicSeamMode = 2;

template <class LayerImage, class MaskImage, class ResultMask>
void MosaicMasks(const std::vector<LayerImage>& layers, const std::vector<MaskImage>& layerMasks,
                 std::vector<ResultMask>& result, int distanceWeighting) {
  using Rgb = typename LayerImage::value_type;
  using T = typename MaskImage::value_type;
  const std::size_t n = layers.size();
  // Without layers `result` stays as it was and the mask count is not checked.
  if (n == 0) return;
  if (layerMasks.size() != n)
    throw std::invalid_argument("mosaic masks: layers and layer masks differ in number");
  const int a = layers[0].width(), b = layers[0].height();
  int w = 0, h = 0;
  MosaicWorkingSize(a, b, w, h);

  std::vector<vigra::BasicImage<Rgb>> small(n);
  std::vector<vigra::BasicImage<T>> cover(n);
  for (std::size_t i = 0; i < n; ++i) {
    small[i].resize(w, h);
    ResizeNoInterpolation(layers[i], a, b, small[i]);
    cover[i].resize(w, h);
    ResizeNoInterpolation(layerMasks[i], a, b, cover[i]);
  }
  // The result starts as a copy of the covers, which are also passed separately.
  std::vector<vigra::BasicImage<T>> mosaic = cover;
  ComputeGraphCutSeams<T>(small, cover, mosaic, kMosaicSeamMode, distanceWeighting,
                          PairCutScale::kReduced);
  // Frees the small copies before the first full-size mask is allocated.
  small.clear();
  cover.clear();

  for (std::size_t i = 0; i < n; ++i) {
    ResultMask full(a, b, T(0));
    ResizeNoInterpolation(mosaic[i], w, h, full);
    mosaic[i] = vigra::BasicImage<T>();
    result.push_back(std::move(full));
  }
}

}  // namespace

void MosaicWorkingSize(int a, int b, int& w, int& h) {
  // The longer side becomes 800 whether that shrinks or enlarges: 1600 x 800 gives s = 0.5 and 800
  // x 400. For 8000 x 5 the height would truncate to 0, hence the floor of 1.
  const float s = 800.0f / static_cast<float>(std::max({a, b, 1}));
  w = std::max(1, static_cast<int>(static_cast<float>(a) * s));
  h = std::max(1, static_cast<int>(static_cast<float>(b) * s));
}

template <class T>
void ComputeMosaicMasks(const std::vector<vigra::CachedFileImage<vigra::RGBValue<T>>>& layers,
                        const std::vector<vigra::CachedFileImage<T>>& layerMasks,
                        std::vector<MaskImageRef<T>>& result) {
  MosaicMasks(layers, layerMasks, result, 0);
}

void ComputeMosaicMasks(const std::vector<vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>>& layers,
                        const std::vector<vigra::BasicImage<vigra::UInt8>>& layerMasks,
                        std::vector<vigra::BasicImage<vigra::UInt8>>& result,
                        int distanceWeighting) {
  MosaicMasks(layers, layerMasks, result, distanceWeighting);
}

template void ComputeMosaicMasks(
    const std::vector<vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>>&,
    const std::vector<vigra::CachedFileImage<vigra::UInt8>>&,
    std::vector<MaskImageRef<vigra::UInt8>>&);
template void ComputeMosaicMasks(
    const std::vector<vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>>>&,
    const std::vector<vigra::CachedFileImage<vigra::UInt16>>&,
    std::vector<MaskImageRef<vigra::UInt16>>&);

}  // namespace VQ::Render
