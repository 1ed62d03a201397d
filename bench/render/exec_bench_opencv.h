#pragma once
// The reference of the render executor benchmark: OpenCV's multi-band blender (stitching
// module) on the photos as this renderer projects them, with the same number of bands.
#include <vigra/sized_int.hxx>

#include "render/director/pano_director.h"

namespace vqbench {

// Projects every photo of the initialised director into its box with its seam mask (not timed),
// then feeds and blends them with OpenCV: the seconds of feed and blend, and the peak resident
// memory meanwhile in peakMiB. -1 when this build has no OpenCV stitching module.
double OpenCvMultiBandSeconds(PanoDirector<vigra::UInt8>& director, int bands, double& peakMiB);

}  // namespace vqbench
