#pragma once
// The render inputs of the photo benchmarks: the model's enabled photos at the render's sample
// depth, upright, without alpha.
//
// Threads: call from one thread; the cached images are that thread's.
#include <vector>

#include <vigra/sized_int.hxx>

#include "datamodel/data_model.h"
#include "render/records/render_records.h"

namespace vqbench {

// Every photo at the depth of T (8-bit photos spread over 16 bits and 16-bit photos rounded
// to 8 as needed) with a 1 x 1 alpha. False (printed) when a photo cannot be read.
template <class T>
bool LoadRenderImages(const std::vector<SourceImage>& images, std::vector<RenderImage<T>>& out);

extern template bool LoadRenderImages<vigra::UInt8>(const std::vector<SourceImage>&,
                                                    std::vector<RenderImage<vigra::UInt8>>&);
extern template bool LoadRenderImages<vigra::UInt16>(const std::vector<SourceImage>&,
                                                     std::vector<RenderImage<vigra::UInt16>>&);

}  // namespace vqbench
