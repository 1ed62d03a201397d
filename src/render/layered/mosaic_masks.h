#pragma once
// Mosaic masks: panorama-sized photo layers divided among themselves, one mask per layer, full
// where that layer is shown, so that every pixel some layer covers belongs to exactly one of
// them. The division is made on copies whose longer side is 800 pixels: every overlapping pair
// is cut along an "H-Version GC" seam (on copies reduced further to at most 600 pixels, cut
// again shifted by a tenth of the width when the overlap crosses the 360-degree join), pixels
// no layer kept are handed to a covering one, and the results are enlarged back by nearest
// neighbour. The layered render and the structure deformation use it.
//
// All layers and layer masks are read at the size a x b of layer 0 (from their top-left
// corners); a mask is full (255 or 65535) where its layer has content, and any other value
// counts as not covered. A layer or mask smaller than layer 0 raises vigra::PreconditionViolation
// ("srcImageRange(): ROI rectangle outside image."). Lines printed: the pair cuts' lines
// ("\t[Mosaic_Mask calc] Get smart-seam in [%d,%d]\n", the shift line, the repair's lines).
//
// Threads: the calling thread; the pair cuts run on OpenMP threads and the result does not
// depend on their number.
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>
#include <vigra/sized_int.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "render/records/render_records.h"

namespace VQ::Render {

// The working size of a x b layers: s = 800 / max(a, b) in single precision, w = (int)(a s),
// h = (int)(b s); at least 1 each.
void MosaicWorkingSize(int a, int b, int& w, int& h);

// Appends one a x b mask per layer to `result`, in layer order. The cached instances cut with
// the plain "H-Version GC" (no distance weights).
template <class T>
void ComputeMosaicMasks(const std::vector<vigra::CachedFileImage<vigra::RGBValue<T>>>& layers,
                        const std::vector<vigra::CachedFileImage<T>>& layerMasks,
                        std::vector<MaskImageRef<T>>& result);

// The in-memory form, with the distance-weighting flag of every pair cut.
void ComputeMosaicMasks(const std::vector<vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>>& layers,
                        const std::vector<vigra::BasicImage<vigra::UInt8>>& layerMasks,
                        std::vector<vigra::BasicImage<vigra::UInt8>>& result,
                        int distanceWeighting);

extern template void ComputeMosaicMasks(
    const std::vector<vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>>&,
    const std::vector<vigra::CachedFileImage<vigra::UInt8>>&,
    std::vector<MaskImageRef<vigra::UInt8>>&);
extern template void ComputeMosaicMasks(
    const std::vector<vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>>>&,
    const std::vector<vigra::CachedFileImage<vigra::UInt16>>&,
    std::vector<MaskImageRef<vigra::UInt16>>&);

}  // namespace VQ::Render
