/*
 * The constructor settles the entries and the spin's first state; Picked and ResultType only read
 * them, so they can be called in any order.
 */
#include "velquin/stitchsettings/model/pano_settings_rules.h"

#include <algorithm>

namespace velquin {

// `maximum_` is computed from `type_`, so `type_` must stay declared before it.
PanoSettingsRules::PanoSettingsRules(int type, int pan_fov)
    : type_(type >= 0 && type <= 3 ? type : 0), maximum_(type_ == 3 ? 180 : 360) {
  // Cubic gives {1, 2}; cylindrical and little planet give just {2}.
  if (type_ == 0 || type_ == 1) entries_.push_back(type_);
  entries_.push_back(2);
  spin_.maximum = maximum_;
  spin_.value = type_ == 3 ? 180 : std::clamp(pan_fov, 1, maximum_);
  spin_.enabled = type_ >= 2;
}

PanSpinState PanoSettingsRules::Picked(int entry) const {
  PanSpinState state;
  state.maximum = maximum_;
  state.value = maximum_;
  state.enabled = entry >= 0 && entry < static_cast<int>(entries_.size()) &&
                  IsCylindrical(entries_[entry]);
  return state;
}

int PanoSettingsRules::ResultType(int entry) const {
  const bool cylindrical = entry >= 0 && entry < static_cast<int>(entries_.size()) &&
                           IsCylindrical(entries_[entry]);
  return cylindrical ? 2 : type_;
}

}  // namespace velquin
