/*
 * Recounts the fill status, appends front nodes once per position, selects the best node and tests
 * the hole box for unfilled pixels.
 */
#include "velquin/inpaint/inpaint_state.h"

#include <algorithm>

void FillStatusGrid::Recount() {
  holes_ = 0;
  unfilled_ = 0;
  for (int y = 0; y < height(); ++y) {
    const std::uint8_t* row = grid_.Row(y);
    for (int x = 0; x < width(); ++x) {
      holes_ += row[x] == kHole;
      unfilled_ += row[x] >= 128;
    }
  }
}

bool FillFrontList::AppendIfAbsent(int x, int y) {
  std::int32_t& at = nodeAt_[std::size_t(y) * width_ + x];
  if (at != kNone) return false;
  // Taken before push_back, the size is the new node's index.
  at = static_cast<std::int32_t>(nodes_.size());
  nodes_.push_back(FrontPixel{x, y, 0.0});
  return true;
}

std::int64_t FillFrontList::SelectBest() const {
  // Starting at 0.0 excludes unscored and retired nodes: of 0.0, 2.5, -1.0, 2.5, index 1 wins.
  double best = 0.0;
  std::int64_t chosen = kNone;
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].priority > best) {
      best = nodes_[i].priority;
      chosen = static_cast<std::int64_t>(i);
    }
  return chosen;
}

bool HasUnfilledPixels(const HoleBox& box, const FillStatusGrid& status) {
  // The count spans the whole grid, so only zero settles the answer without a scan.
  if (status.UnfilledCount() == 0) return false;
  const int x0 = std::max(box.minX, 0), x1 = std::min(box.maxX, status.width() - 1);
  // An untouched box {W, H, 0, 0} ends here, before any_of could get a reversed range.
  if (x0 > x1) return false;
  for (int y = std::max(box.minY, 0); y <= std::min(box.maxY, status.height() - 1); ++y) {
    const std::uint8_t* row = status.Row(y);
    if (std::any_of(row + x0, row + x1 + 1, [](std::uint8_t v) { return v >= 128; })) return true;
  }
  return false;
}
