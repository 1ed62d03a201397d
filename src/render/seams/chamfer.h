#pragma once
// Distance of every inside pixel of a two-valued mask to the nearest outside pixel or image
// border, in the 3-4 chamfer metric (3 per straight step, 4 per diagonal step), scaled so that
// the smallest value is 0 and the largest 1. The feather stages turn coverage and seam masks
// into smooth weights with it.
//
// Threads: re-entrant; works on its arguments only.
#include <cstdint>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/sized_int.hxx>

namespace VQ::Render {

// mask: w x h ints, row-major, non-zero = inside. out: w x h floats, every one written.
// Neighbours beyond the image count as outside. When every value is the same (an empty mask,
// or one whose distances are all equal) the map is all 0. Nothing happens when w or h <= 0.
void NormalizedChamferDistance(const int32_t* mask, float* out, int w, int h);

// The two-valued input of the distance: w x h ints, row-major, 1 where the mask holds its full
// value (255 or 65535) and 0 elsewhere.
std::vector<int32_t> MarkFullCoverage(const vigra::BasicImage<vigra::UInt8>& mask);
std::vector<int32_t> MarkFullCoverage(const vigra::BasicImage<vigra::UInt16>& mask);

}  // namespace VQ::Render
