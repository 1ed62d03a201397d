/*
 * Counts finished rows in an atomic and redraws the text under a mutex only when the percentage
 * has grown, so most rows of a tall panorama print nothing.
 */
#include "velquin/yprrotator/rotation_progress.h"

#include <cstdint>
#include <cstdio>

#include "render/records/console_text.h"

namespace vq {

namespace {
constexpr int kTextWidth = 4;  // "%3d%%"
}  // namespace

// At least 1, because RowDone divides by it.
RotationProgress::RotationProgress(int rows) : rows_(rows > 0 ? rows : 1) {}

RotationProgress::~RotationProgress() {
  if (shown_ >= 0) VQ::Render::EraseConsoleText(kTextWidth);
  VQ::Render::EraseConsoleText(kTextWidth);
}

void RotationProgress::RowDone() {
  const int done = done_.fetch_add(1, std::memory_order_relaxed) + 1;
  // Widened before the multiplication, which would overflow int from 21,474,837 rows on; 3 of 8
  // rows give 37.
  const int percent = static_cast<int>(std::int64_t(done) * 100 / rows_);
  // Rows finish out of order on several threads; the text only ever grows.
  std::lock_guard<std::mutex> lock(mutex_);
  if (percent <= shown_) return;
  if (shown_ >= 0) VQ::Render::EraseConsoleText(kTextWidth);
  VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightYellow);
  std::printf("%3d%%", percent);
  VQ::Render::SetConsoleColour(VQ::Render::ConsoleColour::kBrightWhite);
  shown_ = percent;
}

}  // namespace vq
