/*
 * Turns mouse, key and wheel input into small changes of pan, tilt and field of view, and stops
 * those that would leave the permitted view. Navigator holds the input state: events update it,
 * TickDelta converts it into a delta for one timer tick, and Move passes that delta through
 * LimitedDelta or UnlimitedDelta. Neither changes the view itself; the caller applies the result.
 * The other functions derive limits, a start view and resized fields of view, and format the view
 * centre as text.
 */
#include "panoglview/model/navigation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace VQ::PanoGLView {

namespace {

constexpr double kPi = 3.14159265358979323846;

int Sign(double v) { return (v > 0.0) - (v < 0.0); }

// One axis of the drag: ln(2|d| / extent + 1) x fov / 4, with the logarithm's argument in
// single precision.
double DragRate(int d, int extent, double fov) {
  if (d == 0) return 0.0;
  const float arg = 2.0f * static_cast<float>(std::abs(d)) / static_cast<float>(extent) + 1.0f;
  return Sign(d) * std::log(static_cast<double>(arg)) * fov * 0.25;
}

bool BeyondTiltBound(const PanoViewLimits& limits, double t) {
  return (limits.tilt.HasMax() && t > limits.tilt.max) ||
         (limits.tilt.HasMin() && t < limits.tilt.min);
}

}  // namespace

NavCursor DragCursor(int dx, int dy, NavCursor current) {
  if (dx > 0) return dy > 0 ? NavCursor::DownRight : dy < 0 ? NavCursor::UpRight : NavCursor::Right;
  if (dx < 0) return dy > 0 ? NavCursor::DownLeft : dy < 0 ? NavCursor::UpLeft : NavCursor::Left;
  if (dy < 0) return NavCursor::Up;
  if (dy > 0) return NavCursor::Down;
  return current;
}

PanoViewAngles DragDelta(int dx, int dy, int w, int h, double fov) {
  PanoViewAngles d;
  d.tilt = DragRate(dy, w, fov);
  // The smaller of the two offsets has its rate doubled; equal offsets leave both alone. With dx =
  // 40 and dy = 10 the tilt doubles and the pan does not.
  if (std::abs(dy) < std::abs(dx)) d.tilt *= 2.0;
  d.pan = DragRate(dx, h, fov);
  if (std::abs(dx) < std::abs(dy)) d.pan *= 2.0;
  return d;
}

// Steps scale with the current field of view, so movement slows down when zoomed in. At fov 80 and
// aspect 1.5 the immersive rates give 1.2 degrees of zoom and 0.6 of pan a tick. Opposite
// movements held together cancel out.
PanoViewAngles AddHeldMovements(PanoViewAngles d, const HeldMovements& held, double fov,
                                double aspect, const NavigationRates& rates) {
  if (held.zoomIn) d.fov += -rates.zoom * fov;
  if (held.zoomOut) d.fov += rates.zoom * fov;
  if (held.panLeft) d.pan = WrapPan(d.pan - rates.pan * fov * aspect);
  if (held.panRight) d.pan = WrapPan(d.pan + rates.pan * fov * aspect);
  if (held.tiltUp) d.tilt += -rates.tilt * fov;
  if (held.tiltDown) d.tilt += rates.tilt * fov;
  return d;
}

std::vector<int> SampleColumns(int width) {
  std::vector<int> columns;
  // The minimum of 1 keeps the loop advancing for widths 1 and 2. A width of 801 samples 0, 400
  // and 800; a width of 0 samples nothing, and LimitedDelta then returns its delta unchanged.
  const int step = std::max(1, (width - 1) / 2);
  for (int x = 0; x < width; x += step) columns.push_back(x);
  return columns;
}

std::vector<int> SampleRows(int height) {
  if (height <= 1) return {0};
  return {0, height - 1};
}

// Components are zeroed in place, so later samples test what earlier ones left over. Pan is
// decided first, then tilt, then zoom; the first two are tested with a zoom of 0, so a zoom that
// does not fit cannot cost them.
PanoViewAngles LimitedDelta(const ViewGeometry& view, const PanoViewLimits& limits,
                            PanoViewAngles delta, LimitMemory& memory) {
  for (int x : SampleColumns(view.clientWidth)) {
    for (int y : SampleRows(view.clientHeight)) {
      // Pan: a point outside, or inside while still moving the way a limit stopped, drops it.
      const PanoViewAngles moved{delta.pan, delta.tilt, 0.0};
      double p = DisplayedPan(ScreenToAngles(view, x, y, moved).lon);
      if (limits.ContainsPan(p) && Sign(delta.pan) != memory.lastPanSign) {
        memory.lastPanSign = 0;
      } else {
        memory.lastPanSign = Sign(delta.pan);
        delta.pan = 0.0;
      }
      // Tilt, with what is left of the pan.
      const PanoAngles a = ScreenToAngles(view, x, y, {delta.pan, delta.tilt, 0.0});
      p = DisplayedPan(a.lon);
      // Pan is checked again because a tilt that carries this pixel past a pan bound must be
      // dropped too.
      const bool outside = BeyondTiltBound(limits, LimitTilt(a.colat)) || !limits.ContainsPan(p);
      if (!outside && Sign(delta.tilt) != memory.lastTiltSign) {
        memory.lastTiltSign = 0;
      } else {
        memory.lastTiltSign = Sign(delta.tilt);
        delta.tilt = 0.0;
      }
      // Field of view.
      const PanoAngles f = ScreenToAngles(view, x, y, delta);
      if (!limits.ContainsPan(DisplayedPan(f.lon)) || BeyondTiltBound(limits, LimitTilt(f.colat))) {
        delta.fov = 0.0;
      }
    }
  }
  return delta;
}

PanoViewAngles UnlimitedDelta(const ViewGeometry& view, PanoViewAngles delta) {
  const double t = view.tilt + delta.tilt;
  // A step that would reach the pole is dropped whole, not shortened: at tilt 89 a delta of 2
  // leaves the view at 89.
  if (t <= -90.0 || t >= 90.0) delta.tilt = 0.0;
  const double f = view.fov + delta.fov;
  // Both sides are tested because an aspect below 1 makes the horizontal field the smaller one. At
  // aspect 1.5 a vertical field of 120 already means 180 across and is refused.
  const double small = std::min(f, f * view.aspect);
  const double large = std::max(f, f * view.aspect);
  if (small <= 1.0 || large >= 180.0) delta.fov = 0.0;
  return delta;
}

StartView ViewWithinLimits(const PanoViewLimits& limits, double fov, double aspect) {
  StartView v;
  double f = fov;
  if (limits.pan.IsSet()) {
    const double min = limits.pan.min;
    const double max = limits.pan.max;
    // A minimum above the maximum means the range crosses 180. From 170 to -170 the width is 20
    // and the centre -180; at aspect 2 that allows a vertical field of 10, so fov becomes 8.
    const double width = (min > max ? max + 360.0 : max) - min;
    v.pan = (min > max ? max + min - 360.0 : max + min) / 2.0;
    f = std::min(f, width / aspect);
  }
  if (limits.tilt.IsSet()) {
    v.tilt = (limits.tilt.max + limits.tilt.min) / 2.0;
    f = std::min(f, limits.tilt.max - limits.tilt.min);
  }
  v.fov = 0.8 * f;
  return v;
}

PanoViewLimits CylinderLimits(double half_vfov, double hfov) {
  const float h = static_cast<float>(hfov);
  // For hfov = 200 this gives -100 - 80 = -180, and the upper bound is 100 - 80 = 20.
  const float lower = -h / 2.f - (360.f - h) / 2.f;
  const float upper = h / 2.f - (360.f - h) / 2.f;
  return PanoViewLimits({lower, upper}, {-half_vfov, half_vfov}, {1.0, 179.0});
}

PanoViewLimits HalfSphereLimits() {
  return PanoViewLimits({-180.0, 0.0}, {-90.0, 90.0}, {1.0, 179.0});
}

double FovWithinMinimum(double fov, const PanoViewLimits& limits) {
  if (limits.fov.HasMin() && limits.fov.min > fov) return limits.fov.min;
  if (fov < 1.0) return 1.0;
  return fov;
}

double SmallPreviewFovAfterResize(double fov, double old_aspect, double new_aspect,
                                  const PanoViewLimits& limits) {
  // For positive aspects the factor is at most 1, so resizing back does not restore the field: 60
  // becomes 45 going from aspect 1.5 to 2, and 33.75 on return, unless the minimum applies.
  fov = new_aspect > old_aspect ? fov * old_aspect / new_aspect : fov * new_aspect / old_aspect;
  return FovWithinMinimum(fov, limits);
}

int WheelAccumulator::Feed(int rotation, int wheel_delta) {
  accumulated_ += rotation;
  const int step = wheel_delta == 0 ? 120 : std::abs(wheel_delta);
  // The remainder is kept for later events. With a step of 120, three rotations of 50 give 0, 0
  // and -1 and leave 30; a single 360 gives one step and leaves 240.
  if (std::abs(accumulated_) < step) return 0;
  if (accumulated_ < 0) {
    accumulated_ += step;
    return 1;
  }
  accumulated_ -= step;
  return -1;
}

void Navigator::KeyDown(NavKey key) {
  switch (key) {
    case NavKey::Space: held_.Clear(); break;
    case NavKey::Shift: held_.zoomIn = true; break;
    case NavKey::Ctrl: held_.zoomOut = true; break;
    case NavKey::Left: held_.panLeft = true; break;
    case NavKey::Right: held_.panRight = true; break;
    case NavKey::Up: held_.tiltUp = true; break;
    case NavKey::Down: held_.tiltDown = true; break;
    case NavKey::Other: break;
  }
}

bool Navigator::KeyUp(NavKey key) {
  switch (key) {
    case NavKey::Shift: held_.zoomIn = false; break;
    case NavKey::Ctrl: held_.zoomOut = false; break;
    case NavKey::Left: held_.panLeft = false; break;
    case NavKey::Right: held_.panRight = false; break;
    case NavKey::Up: held_.tiltUp = false; break;
    case NavKey::Down: held_.tiltDown = false; break;
    case NavKey::Space:
    case NavKey::Other: break;
  }
  // A drag in progress keeps the timer running even when the last key is released.
  return !held_.Any() && !dragging_;
}

void Navigator::LeftDown(int x, int y) {
  held_.Clear();
  dragging_ = true;
  drag_x0_ = x;
  drag_y0_ = y;
  // Without this, a tick before the first mouse move would reuse the previous drag's offset.
  drag_dx_ = drag_dy_ = 0;
}

bool Navigator::LeftUp() {
  dragging_ = false;
  return !held_.Any();
}

void Navigator::MouseAt(int x, int y) {
  if (dragging_) {
    // The offset is measured from the press point, not the last position, so holding the mouse
    // still away from it keeps the view turning tick after tick.
    drag_dx_ = x - drag_x0_;
    drag_dy_ = y - drag_y0_;
  }
  last_x_ = x;
  last_y_ = y;
}

PanoViewAngles Navigator::TickDelta(const ViewGeometry& view) const {
  PanoViewAngles d;
  if (dragging_) d = DragDelta(drag_dx_, drag_dy_, view.clientWidth, view.clientHeight, view.fov);
  return AddHeldMovements(d, held_, view.fov, view.aspect, rates_);
}

PanoViewAngles Navigator::Move(const ViewGeometry& view, const PanoViewAngles& delta,
                               bool always_test) {
  if (limits_enabled_ || always_test) return LimitedDelta(view, limits_, delta, memory_);
  return UnlimitedDelta(view, delta);
}

void Navigator::EnableLimits(bool on) {
  limits_enabled_ = on;
  // A direction remembered from an earlier use of the limits would otherwise block the first
  // movement that way.
  if (on) memory_ = LimitMemory();
}

void Navigator::SetLimits(double pan_max, double pan_min, double tilt_max, double tilt_min,
                          double fov_max, double fov_min) {
  limits_ = PanoViewLimits({pan_min, pan_max}, {tilt_min, tilt_max}, {fov_min, fov_max});
}

ShownView ShownViewOf(const ViewGeometry& view) {
  const int w = view.clientWidth;
  const int h = view.clientHeight;
  const PanoAngles a = ScreenToAngles(view, w / 2, h / 2);
  ShownView shown;
  shown.pan = DisplayedPan(a.lon);
  shown.tilt = DisplayedTilt(a.colat);
  // Converts the vertical field to the horizontal one through the tangent: 90 degrees at 1600 x
  // 800 becomes about 126.9, not 180.
  shown.fov = 2.0 * std::atan(std::tan(view.fov / 2.0 * kPi / 180.0) * w / h) * 180.0 / kPi;
  return shown;
}

std::string FormatShownView(const ShownView& shown, const std::string& pattern) {
  const auto text = [](double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return std::string(buf) == "-0" ? std::string("0") : std::string(buf);
  };
  std::string out = pattern;
  std::size_t at = 0;
  for (double v : {shown.pan, shown.tilt, shown.fov}) {
    at = out.find("%s", at);
    if (at == std::string::npos) break;
    const std::string value = text(v);
    out.replace(at, 2, value);
    // The search resumes after the inserted text. A pattern with fewer than three placeholders
    // drops the remaining values, and other percent signs stay as written, since pattern is not
    // used as a format string.
    at += value.size();
  }
  return out;
}

}  // namespace VQ::PanoGLView
