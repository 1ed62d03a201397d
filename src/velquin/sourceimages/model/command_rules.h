#pragma once
// The thumbnail workspace's command rules apart from its windows: what the Enable/Disable and
// Shift buttons send for a selection, when the Shift button may be used and with which look,
// the sort menu's modes, and the fisheye circle a thumbnail draws. A selection is the
// thumbnail control's list of selected items (project indices) in its own order; the first
// selected photo is its first entry. Any thread.
#include <functional>
#include <vector>

namespace velquin {

// The Enable/Disable button: true (enable every selected photo) when the selection is empty
// or its first photo is disabled; false (disable them all) otherwise.
bool EnableCommandValue(const std::vector<int>& selection,
                        const std::function<bool(int index)>& is_disabled);
// The Shift button: true (set the shift mark) when the selection is empty or its first photo
// is not marked; false (clear it) otherwise.
bool ShiftCommandValue(const std::vector<int>& selection,
                       const std::function<bool(int index)>& is_marked);

// What the Shift button's rule needs to know of the project.
struct ShiftQueries {
  // The photo at a project index: whether it is enabled and whether it carries the shift mark.
  std::function<void(int index, bool& enabled, bool& shifted)> photo;
  std::function<int()> enabled_count;
  // The enabled photo with that ordinal: its project index (-1 none) and its shift mark.
  std::function<void(int ordinal, int& index, bool& shifted)> enabled_photo;
};

// The Shift button after a selection change.
struct ShiftButtonState {
  enum Look { kKeepLook, kShiftLook, kUnshiftLook };
  bool enabled = false;
  Look look = kKeepLook;
};
// Usable only with exactly one enabled photo selected that is not the first enabled photo:
// then with the unshift look when it carries the mark, disabled when another enabled photo
// carries it, else with the shift look. A disabled button keeps its look.
ShiftButtonState ShiftButtonRule(const std::vector<int>& selection, const ShiftQueries& queries);

// The sort modes of the thumbnail control and the sort menu's command ids.
inline constexpr int kSortNameAscending = 1;
inline constexpr int kSortNameDescending = 2;
inline constexpr int kSortDateAscending = 11;
inline constexpr int kSortDateDescending = 12;
inline constexpr int kSortMenuByName = 13;
inline constexpr int kSortMenuByDate = 14;
inline constexpr int kSortMenuAscending = 15;
inline constexpr int kSortMenuDescending = 16;

struct SortMenuChecks {
  bool by_name = true;
  bool ascending = true;
};
// The items checked for a mode; std::runtime_error "sort mode error" for any other mode.
SortMenuChecks SortMenuChecksFor(int mode);
// The mode after choosing a menu item in `mode`: the key or the direction changes, the other
// stays. "sort mode error" for a mode or an id outside the menu's.
int SortModeAfter(int mode, int menu_id);

// A thumbnail's circle in pixels of the picture it is made from.
struct ThumbnailCircle {
  int x = 0, y = 0, radius = 0;
};
// The fisheye circle of a photo shown shown_width x shown_height (circle in shown pixels)
// drawn on a picture of it picture_width wide: no circle (all 0) for lens types above 1
// unless `any_type`, otherwise the circle scaled to the picture.
ThumbnailCircle ThumbnailCircleFor(int lens_type, int center_x, int center_y, int radius,
                                   int shown_width, int picture_width, bool any_type);

}  // namespace velquin
