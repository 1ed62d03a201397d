/*
 * Converts a strip budget in MiB to bytes, and bytes to whole rows: 1048576 bytes at width 1000
 * give 1048576 / 3000, about 349.5, so 349 rows.
 */
#include "render/director/strip_rows.h"

#include <algorithm>
#include <cmath>

namespace VQ::Render {

uint64_t StripRowsForBudget(uint64_t bytes, uint64_t width, uint64_t limit) {
  if (width == 0) return limit;
  const float quotient = static_cast<float>(bytes) / static_cast<float>(3 * width);
  return std::min(limit, static_cast<uint64_t>(std::floor(quotient)));
}

uint64_t StripBudgetBytes(int64_t blockMB, unsigned bytesPerSample) {
  const uint64_t bytes = static_cast<uint64_t>(std::max<int64_t>(blockMB, 0)) << 20;
  return bytesPerSample > 1 ? bytes / 2 : bytes;
}

}  // namespace VQ::Render
