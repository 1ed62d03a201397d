#pragma once
// Pieces of the SIFT detector shared by its translation units.
#include <algorithm>
#include <vector>

#include "features/sift.h"

namespace VQ::Features::detail {

// Rows per chunk of the detector's loops (VQ::Platform::ForChunks): a few dozen chunks per
// image, each tens of microseconds of work or more.
inline int RowChunk(int rows) { return std::max(8, rows / 64); }

// Blur with a caller-owned intermediate image (at least the source's size).
void BlurSiftImage(SiftImage& destination, const SiftImage& source, const std::vector<float>& kernel,
                   SiftImage& work);

// Plain scalar reference convolution with edge replication, same tap order.
void BlurSiftImageReference(SiftImage& destination, const SiftImage& source, float sigma);

}  // namespace VQ::Features::detail
