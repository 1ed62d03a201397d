/*
 * Doubles a malloc-family array for callers that keep its capacity in an int, where 0 reports
 * failure.
 */
#include "kdtreematch/utils.h"

#include <cstdio>
#include <cstdlib>

namespace VQ::KdTree {

int array_double(void** array, int n, std::size_t elementSize) {
  void* grown = nullptr;
  // The bound keeps the byte count 2 * n * elementSize from wrapping; n <= 0 takes the failure
  // path too.
  if (n > 0 && static_cast<std::size_t>(n) <= (static_cast<std::size_t>(-1) / 2) / elementSize)
    grown = std::realloc(*array, 2 * static_cast<std::size_t>(n) * elementSize);
  if (!grown) {
    std::fprintf(stderr, "Warning: unable to allocate memory in array_double(), %s line %d\n",
                 "src/kdtreematch/utils", __LINE__);
    std::free(*array);
    *array = nullptr;
    return 0;
  }
  *array = grown;
  return 2 * n;
}

}  // namespace VQ::KdTree
