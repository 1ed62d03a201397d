#pragma once
// How many rows of a CPU strip fit a strip budget: the memory plan estimates the strip-wise
// mode with it and the strip-wise executors size their strips by it, so both see the same
// figure. Pure functions.
#include <cstdint>

namespace VQ::Render {

// Rows of `width` pixels at three bytes a pixel that `bytes` holds, at most `limit`: the
// quotient is taken in single precision and rounded down. 0 rows for a budget below one row;
// `limit` for a width of 0.
uint64_t StripRowsForBudget(uint64_t bytes, uint64_t width, uint64_t limit);

// The most rows the memory plan gives a strip: taller strips hold more without making the
// strip-wise render faster, so the plan stops growing the strip budget there. The up-line
// strips hold about twice as many rows of five images, so a 40000-wide render holds some
// 150 MB of strips beside the cached images' budget.
constexpr uint64_t kMaxPlannedStripRows = 128;

// Bytes of a strip budget of `blockMB` MiB for samples of `bytesPerSample` bytes: the 16-bit
// strips get half, so they hold half the rows of the 8-bit ones. 64-bit throughout; a negative
// budget is none.
uint64_t StripBudgetBytes(int64_t blockMB, unsigned bytesPerSample);

}  // namespace VQ::Render
