#pragma once
// The reference of the layered-render benchmark: OpenCV's multi-band blender (stitching module)
// given the same layers and the same blend masks as the layer executors (each mosaic mask
// stretched to the layer size and cut to the layer's alpha), with the same number of bands.
#include "bench/render/layers_bench_job.h"

namespace vqbench {

// Prepares every layer's box and blend mask (not timed), then feeds and blends them with
// OpenCV: the seconds of feed and blend, and the peak resident memory meanwhile in peakMiB. -1
// when this build has no OpenCV stitching module.
double OpenCvLayerBlendSeconds(const LayerJob<vigra::UInt8>& job, int bands, double& peakMiB);

}  // namespace vqbench
