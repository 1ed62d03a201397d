#pragma once
// Output sizes the stitch document and the stitch job propose for a projection type (0
// spherical, 1 cube strip, 2 cylindrical, 3 little planet).
//
// GetBestSize keeps the first photo's resolution: a full circle of w0 x 360 / hfov pixels
// (rounded up to a multiple of 10) for the sphere (W x W/2), the cube strip (faces of
// W/2 x 2 / pi) and the little planet (W/2 x W/2); for the cylinder the optimiser's range
// (sph_roi_hfov wide, sph_pano_vfov_top to sph_pano_vfov_bottom, at most 80 degrees from the
// horizon) at that resolution. It throws std::runtime_error "GetBestSize error" for photo and
// parameter lists of different or no length, a width, field of view or range of 0 or less, or
// a size beyond the int range, and "pano type is not support" for a type outside 0..3.
//
// GetDefaultPanoSize: 6144 x 1024 for the cube strip, 2048 x 2048 for the little planet,
// 4096 x 2048 for any other type but the cylinder, which keeps its aspect ratio at about eight
// million pixels (a cylinder without pixels keeps its size).
//
// Threads: any; no state.
#include <vector>

#include "datamodel/records.h"
#include "velquin/optimize/optimizer_params.h"

namespace velquin {

void GetBestSize(const std::vector<SourceImage>& images, const std::vector<ImageParam>& params,
                 const OptimizerParams& optimizer, int type, int& width, int& height);

void GetDefaultPanoSize(int type, int currentWidth, int currentHeight, int& width, int& height);

}  // namespace velquin
