#pragma once
// Growth of the matcher's plain arrays. Any thread.
#include <cstddef>

namespace VQ::KdTree {

// Reallocates *array to 2 x n elements of elementSize bytes and returns 2 x n. On failure
// frees the old array, sets *array to null and returns 0.
int array_double(void** array, int n, std::size_t elementSize);

}  // namespace VQ::KdTree
