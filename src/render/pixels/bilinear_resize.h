#pragma once
// Bilinear resize of interleaved 8-bit buffers whose corner pixels map onto each other, as the
// colour sampling of projected frames and the video engines use it: the weights and the
// interpolation in single precision, results truncated toward zero (255 above 255).
//
// Threads: shares the destination rows of a large resize among OpenMP threads; nested inside a
// parallel loop it runs on the calling thread.
#include <cstdint>

namespace VQ::Render {

// dst (dstWidth x dstHeight x channels bytes, row-major) from src (srcWidth x srcHeight).
// Destination sides below 2 have no corner-to-corner mapping: std::invalid_argument, as for
// empty or missing buffers. Returns true.
bool ResizeBilinear8u(std::uint8_t* dst, const std::uint8_t* src, int srcWidth, int srcHeight,
                      int dstWidth, int dstHeight, int channels);

}  // namespace VQ::Render
