#pragma once
// The panorama settings dialog apart from its windows: the type entries offered for the
// imported panorama's type, the pan spin's range, value and state, and the answer on OK.
// A panorama may only be kept as it is or declared cylindrical. GUI thread only.
#include <vector>

namespace velquin {

struct PanSpinState {
  int maximum = 360;  // the minimum is always 1
  int value = 360;
  bool enabled = false;
};

class PanoSettingsRules {
 public:
  // The document's type (0 spherical, 1 cubic, 2 cylindrical, 3 little planet; another value
  // is taken as spherical) and pan field of view.
  PanoSettingsRules(int type, int pan_fov);

  // The type of each entry of the type choice, in order; the first is selected.
  const std::vector<int>& entries() const { return entries_; }
  const PanSpinState& spin() const { return spin_; }

  // The entry picked: the spin is usable only for "Cylindrical Panorama", and goes back to
  // its largest value.
  PanSpinState Picked(int entry) const;
  // The type that OK hands back; the pan field of view is the spin's value, also while the
  // spin is disabled.
  int ResultType(int entry) const;

  static bool IsCylindrical(int entry_type) { return entry_type == 2; }

 private:
  int type_;
  int maximum_;
  std::vector<int> entries_;
  PanSpinState spin_;
};

}  // namespace velquin
