#pragma once
// Seam search through the overlap of two working-scale photos: a cost map of normalised,
// smoothed luminance differences, and the cheapest path through it, one point per row
// (direction 0) or per column (any other direction).
//
// Photos and masks are in-memory images passed as iterators (upper-left, and lower-right for
// the range that gives the size); the cost map is a cached image of doubles. Masks count a
// pixel as shared only where both hold the full value (255, or 65535 for 16-bit photos).
//
// Threads: each call runs on its caller's thread and touches only its arguments; different
// calls may run at once on different images.
#include <array>
#include <cstdint>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>
#include <vigra/utilities.hxx>

#include "cached_file_image/cachedfileimage.h"

namespace VQ::Render {

template <class T>
using RgbConstIterator = vigra::ConstBasicImageIterator<vigra::RGBValue<T>, vigra::RGBValue<T>**>;
template <class T>
using RgbConstAccessor = typename vigra::BasicImage<vigra::RGBValue<T>>::ConstAccessor;
template <class T>
using MaskConstIterator = vigra::ConstBasicImageIterator<T, T**>;
template <class T>
using MaskConstAccessor = typename vigra::BasicImage<T>::ConstAccessor;
using CostMapView = vigra::CachedImageView<double>;
using CostMapAccessor = vigra::CachedImageAccessor<double>;
// Colour-correction gains of one photo: red, green, blue.
using RgbGains = std::array<float, 3>;

// One seam path between two photos at working scale, kept in the lists of both photos.
struct SeamPath {
  int32_t imageIndex = 0;  // the photo whose list holds the record
  int32_t otherIndex = 0;
  std::vector<int32_t> xs;  // one point per line of the searched map
  std::vector<int32_t> ys;
  int32_t seamDirection = 0;  // 0: one point per row; otherwise one point per column
  int32_t startX = 0;
  int32_t startY = 0;
};

// Fills width x height costs (the size of photo A's range) into the map at `cost`: where both
// masks are full, the pair's gain-corrected luminance difference normalised to [0, 1] over the
// shared pixels and averaged over 17 positions across the seam (along rows for direction 0,
// along columns otherwise); 1.0 elsewhere. When every shared pixel has the same difference the
// normalised difference is 0.
template <class T>
void ComputeSeamCostMap(RgbConstIterator<T> aUpperLeft, RgbConstIterator<T> aLowerRight,
                        RgbConstIterator<T> b, MaskConstIterator<T> maskA,
                        MaskConstIterator<T> maskB, CostMapView cost, const RgbGains& gainsA,
                        const RgbGains& gainsB, int direction);

// Tries every start in [firstStart, endStart) (compared unsigned; positions across the path)
// and keeps the cheapest path; its points are map positions plus (xOffset, yOffset). False,
// with empty point lists, when the start range is empty or no start was cheaper than the
// bound. std::out_of_range when a start lies beyond the map.
bool FindMinCostSeamPath(CostMapView cost, int width, int height, int direction, int xOffset,
                         int yOffset, SeamPath& path, int firstStart, int endStart);

extern template void ComputeSeamCostMap<vigra::UInt8>(
    RgbConstIterator<vigra::UInt8>, RgbConstIterator<vigra::UInt8>,
    RgbConstIterator<vigra::UInt8>, MaskConstIterator<vigra::UInt8>,
    MaskConstIterator<vigra::UInt8>, CostMapView, const RgbGains&, const RgbGains&, int);
extern template void ComputeSeamCostMap<vigra::UInt16>(
    RgbConstIterator<vigra::UInt16>, RgbConstIterator<vigra::UInt16>,
    RgbConstIterator<vigra::UInt16>, MaskConstIterator<vigra::UInt16>,
    MaskConstIterator<vigra::UInt16>, CostMapView, const RgbGains&, const RgbGains&, int);

// Argument-object forms: ComputeSeamCostMap(srcImageRange(a, roi), srcImage(b, ul), ...,
// destImage(costMap), ...).
template <class T>
void ComputeSeamCostMap(
    const vigra::triple<RgbConstIterator<T>, RgbConstIterator<T>, RgbConstAccessor<T>>& a,
    const vigra::pair<RgbConstIterator<T>, RgbConstAccessor<T>>& b,
    const vigra::pair<MaskConstIterator<T>, MaskConstAccessor<T>>& maskA,
    const vigra::pair<MaskConstIterator<T>, MaskConstAccessor<T>>& maskB,
    const vigra::pair<CostMapView, CostMapAccessor>& cost, const RgbGains& gainsA,
    const RgbGains& gainsB, int direction) {
  ComputeSeamCostMap<T>(a.first, a.second, b.first, maskA.first, maskB.first, cost.first, gainsA,
                        gainsB, direction);
}

inline bool FindMinCostSeamPath(const vigra::pair<CostMapView, CostMapAccessor>& cost, int width,
                                int height, int direction, int xOffset, int yOffset,
                                SeamPath& path, int firstStart, int endStart) {
  return FindMinCostSeamPath(cost.first, width, height, direction, xOffset, yOffset, path,
                             firstStart, endStart);
}

}  // namespace VQ::Render
