/*
 * Turns pans, picture sizes and panorama types into angles and preview kinds by plain arithmetic
 * without state, answering sizes of zero or less with a fallback value.
 */
#include "velquin/sidepanels/model/north_rules.h"

#include <algorithm>
#include <cmath>

namespace velquin {

namespace {
constexpr double kPi = 3.14159265358979323846;

// std::fmod keeps the sign of its dividend, so a negative remainder is raised by a full turn: -190
// gives -10, then 350, then 170. An angle of 180 becomes -180.
double Wrap180(double angle) {
  double a = std::fmod(angle + 180.0, 360.0);
  if (a < 0) a += 360.0;
  return a - 180.0;
}
}  // namespace

bool NorthPanAllowed(double pan, double hfov) { return pan >= -hfov / 2 && pan <= hfov / 2; }

double ClampNorthPan(double pan, double hfov) {
  return std::clamp(pan, -hfov / 2, hfov / 2);
}

double NorthDialogFov(int type, int width, int height, double hfov) {
  if (type != 2) return 75.0;
  if (width <= 0 || height <= 0) return 75.0;
  return 2.0 * std::atan(height * kPi * hfov / (width * 360.0)) * 180.0 / kPi;
}

int NorthPreviewKind(int type) {
  switch (type) {
    case 0: return 2;
    case 1: return 3;
    case 2: return 1;
    default: return 0;
  }
}

double NorthFromShownPan(int type, double shown_pan, double hfov) {
  // With hfov 180, a shown pan of -90 is turned back by 90 to 0, the image centre.
  if (type == 2) return Wrap180(shown_pan + (360.0 - hfov) / 2.0);
  return Wrap180(shown_pan);
}

double CompassFov(int type, int image_width, int clip_width, double hfov) {
  if (type != 2 || image_width <= 0 || clip_width <= 0) return hfov;
  return hfov * clip_width / image_width;
}

}  // namespace velquin
