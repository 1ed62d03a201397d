#pragma once
// The job of the layered-render benchmark: panorama-sized layers of the procedural world, each
// a band of longitudes around the horizon (the first one reaching over the join), with full
// alpha where the layer has content, and their mosaic masks.
#include <vector>

#include <vigra/sized_int.hxx>

#include "render/records/render_records.h"

namespace vqbench {

template <class T>
struct LayerJob {
  std::vector<RenderImage<T>> layers;
  std::vector<MaskImageRef<T>> masks;  // filled by ComputeLayerMasks
  int width = 0, height = 0;
};

// `count` layers of width x width / 2, each 80 degrees wide and 110 degrees high, their centres
// evenly spaced around the horizon. Cached images of the sample depth.
template <class T>
LayerJob<T> MakeLayerJob(int width, int count);

// The job's mosaic masks, as the layered engine computes them; the seconds it took.
template <class T>
double ComputeLayerMasks(LayerJob<T>& job);

extern template LayerJob<vigra::UInt8> MakeLayerJob(int, int);
extern template double ComputeLayerMasks(LayerJob<vigra::UInt8>&);

}  // namespace vqbench
