#pragma once
// Pieces of the SIFT detector shared by its translation units.
#include <vector>

#include "features/sift.h"

namespace VQ::Features::detail {

// Blur with a caller-owned intermediate image (at least the source's size).
void BlurSiftImage(SiftImage& destination, const SiftImage& source, const std::vector<float>& kernel,
                   SiftImage& work);

// Plain scalar reference convolution with edge replication, same tap order.
void BlurSiftImageReference(SiftImage& destination, const SiftImage& source, float sigma);

}  // namespace VQ::Features::detail
