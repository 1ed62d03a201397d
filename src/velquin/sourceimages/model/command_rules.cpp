/*
 * Decides button states, sort modes and circle sizes without touching a window: project facts come
 * in through callbacks and the results go back as plain values. The two command rules ask about
 * the first selected photo alone, so a mixed selection gets one common value. The sort rules
 * translate between one mode number and two independent menu choices, and both throw on a value
 * they do not know.
 */
#include "velquin/sourceimages/model/command_rules.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <wx/translation.h>

namespace velquin {

// The empty test must come first, since front() on an empty vector is undefined. With {4, 7}
// selected and 4 enabled the result is false, whatever the state of 7.
bool EnableCommandValue(const std::vector<int>& selection,
                        const std::function<bool(int index)>& is_disabled) {
  return selection.empty() || is_disabled(selection.front());
}

bool ShiftCommandValue(const std::vector<int>& selection,
                       const std::function<bool(int index)>& is_marked) {
  return selection.empty() || !is_marked(selection.front());
}

ShiftButtonState ShiftButtonRule(const std::vector<int>& selection, const ShiftQueries& queries) {
  ShiftButtonState state;
  if (selection.size() != 1) return state;
  const int a = selection.front();
  bool a_enabled = false, a_shifted = false;
  queries.photo(a, a_enabled, a_shifted);
  if (!a_enabled) return state;
  const int count = queries.enabled_count();
  if (count == 0) return state;
  int first = -1;
  bool other_shifted = false;
  for (int ordinal = 0; ordinal < count; ++ordinal) {
    int index = -1;
    bool shifted = false;
    queries.enabled_photo(ordinal, index, shifted);
    if (ordinal == 0) first = index;
    if (shifted) {
      other_shifted = true;
      break;
    }
  }
  if (first == -1 || a == first) return state;
  // This has to precede the other_shifted test: the loop above does not skip the selected photo,
  // so its own mark sets other_shifted too.
  if (a_shifted) return {true, ShiftButtonState::kUnshiftLook};
  if (other_shifted) return state;
  return {true, ShiftButtonState::kShiftLook};
}

namespace {

// wxTRANSLATE only marks the text for the catalogue; the exception carries it untranslated.
[[noreturn]] void SortModeError() { throw std::runtime_error(wxTRANSLATE("sort mode error")); }

}  // namespace

SortMenuChecks SortMenuChecksFor(int mode) {
  switch (mode) {
    case kSortNameAscending: return {true, true};
    case kSortNameDescending: return {true, false};
    case kSortDateAscending: return {false, true};
    case kSortDateDescending: return {false, false};
    default: SortModeError();
  }
}

// Choosing "by date" in mode 2 (name, descending) turns {true, false} into {false, false}, which
// is mode 12.
int SortModeAfter(int mode, int menu_id) {
  const SortMenuChecks now = SortMenuChecksFor(mode);
  SortMenuChecks next = now;
  switch (menu_id) {
    case kSortMenuByName: next.by_name = true; break;
    case kSortMenuByDate: next.by_name = false; break;
    case kSortMenuAscending: next.ascending = true; break;
    case kSortMenuDescending: next.ascending = false; break;
    default: SortModeError();
  }
  if (next.by_name) return next.ascending ? kSortNameAscending : kSortNameDescending;
  return next.ascending ? kSortDateAscending : kSortDateDescending;
}

ThumbnailCircle ThumbnailCircleFor(int lens_type, int center_x, int center_y, int radius,
                                   int shown_width, int picture_width, bool any_type) {
  if ((lens_type > 1 && !any_type) || radius == 0 || shown_width <= 0 || picture_width <= 0) {
    return {};
  }
  // One ratio, taken from the widths, also scales y and the radius, so the picture must keep the
  // photo's proportions. A shown width of 1000 on a picture 200 wide gives 0.2: a centre at 500
  // moves to 100, and a radius of 2 rounds to 0 and is raised to 1, because radius 0 means no
  // circle.
  const double s = double(picture_width) / shown_width;
  const auto scaled = [s](int v) { return static_cast<int>(std::lround(v * s)); };
  // A circle that shrinks below a pixel still shows as one.
  const int r = std::max(1, scaled(radius));
  return {scaled(center_x), scaled(center_y), r};
}

}  // namespace velquin
