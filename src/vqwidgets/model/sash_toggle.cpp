/*
 * Tracks whether the pane is open and computes the splitter settings, hit area and drag line for
 * the caller to apply.
 */
#include "vqwidgets/model/sash_toggle.h"

#include <algorithm>
#include <cstdint>

namespace VQ::Widgets {

SashToggle::Request SashToggle::Toggle(int minimum_pane_size, int window_width) {
  expanded_ = !expanded_;
  if (!expanded_) {
    // Must be kept before the minimum becomes 1. With minimum 200 and width 800, collapsing asks
    // for (1, 799) and the next toggle for (200, 600).
    saved_minimum_ = minimum_pane_size;
    return {1, window_width - 1};
  }
  return {saved_minimum_, window_width - saved_minimum_};
}

bool SashToggle::InToggleRect(int x, int y, int sash_position, int client_height,
                              int bitmap_width, int bitmap_height) {
  const int top = (client_height - bitmap_height) / 2;
  return x >= sash_position && x < sash_position + bitmap_width && y >= top &&
         y < top + bitmap_height;
}

int SashToggle::ClampTrackerCoordinate(int value) {
  // Only the low 16 bits decide: 65,531 reads as -5 and becomes 0.
  return static_cast<std::int16_t>(value) < 0 ? 0 : value;
}

SashToggle::Line SashToggle::TrackerLine(bool vertical, int x, int y, int client_width,
                                         int client_height) {
  if (vertical) {
    const int cx = std::clamp(x, 0, std::max(0, client_width));
    return {cx, 2, cx, client_height - 2};
  }
  const int cy = std::clamp(y, 0, std::max(0, client_height));
  return {2, cy, client_width - 2, cy};
}

}  // namespace VQ::Widgets
