#pragma once
// Navigation rules of the interactive previews, free of GL and of the GUI library: held
// movements, drag and key rates, the wheel accumulator, the view limits with their sample test,
// the start views and the field of view after a resize. The canvases feed their input events
// in and apply the deltas that come out. GUI thread of the owning canvas.
#include <string>
#include <vector>

#include "panoglview/model/pano_gl_type.h"
#include "panoglview/model/view_math.h"
#include "panoglview/model/view_types.h"

namespace VQ::PanoGLView {

// The movements a key, or the owner's direction pad, holds.
struct HeldMovements {
  bool zoomIn = false;
  bool zoomOut = false;
  bool panLeft = false;
  bool panRight = false;
  bool tiltUp = false;
  bool tiltDown = false;
  bool Any() const { return zoomIn || zoomOut || panLeft || panRight || tiltUp || tiltDown; }
  void Clear() { *this = HeldMovements(); }
};

// Per-tick rates of the held movements, as fractions of the field of view.
struct NavigationRates {
  double zoom;
  double pan;  // also times the aspect
  double tilt;
};
inline constexpr NavigationRates kImmersiveRates{0.015, 0.005, 0.005};
inline constexpr NavigationRates kSmallPreviewRates{0.003, 0.003, 0.005};

enum class NavKey { Space, Shift, Ctrl, Left, Right, Up, Down, Other };

// The nine cursors, in the order they are kept.
enum class NavCursor { Rest, Down, Left, DownLeft, UpLeft, Right, DownRight, UpRight, Up };
inline constexpr int kNavCursorCount = 9;

// The cursor of a drag by its direction; (0, 0) keeps `current`. Screen y grows downwards.
NavCursor DragCursor(int dx, int dy, NavCursor current);
// The view change of one timer tick while dragging by (dx, dy) in a w x h client.
PanoViewAngles DragDelta(int dx, int dy, int w, int h, double fov);
// `start` plus the held movements of one tick.
PanoViewAngles AddHeldMovements(PanoViewAngles start, const HeldMovements& held, double fov,
                                double aspect, const NavigationRates& rates);

// The client pixels the limit test samples: columns 0, s, 2s, ... below the width with
// s = (width - 1) / 2 (at least 1); rows 0 and height - 1 (once for a height of 1).
std::vector<int> SampleColumns(int width);
std::vector<int> SampleRows(int height);

// Direction of the last pan and tilt movement a limit stopped.
struct LimitMemory {
  int lastPanSign = 0;
  int lastTiltSign = 0;
};
// The part of `delta` that keeps every sample pixel inside the limits.
PanoViewAngles LimitedDelta(const ViewGeometry& view, const PanoViewLimits& limits,
                            PanoViewAngles delta, LimitMemory& memory);
// Without limits: no tilt to +-90 or beyond, no field of view whose smaller side reaches 1
// degree or larger side 180; the pan always moves.
PanoViewAngles UnlimitedDelta(const ViewGeometry& view, PanoViewAngles delta);

// The view limits on: centred in the pan and tilt ranges, narrowed to fit them (fov is 0.8 of
// the largest that fits).
struct StartView {
  double pan = 0.0;
  double tilt = 0.0;
  double fov = 75.0;
};
StartView ViewWithinLimits(const PanoViewLimits& limits, double fov, double aspect);

// The limits a projection starts with: tilt +-half the vertical field of view and pan
// {-180, hfov - 180} for cylinders, the front half for half spheres; fov 1..179.
PanoViewLimits CylinderLimits(double half_vfov, double hfov);
PanoViewLimits HalfSphereLimits();

// Field of view after a resize: raised to the set minimum, else to at least 1.
double FovWithinMinimum(double fov, const PanoViewLimits& limits);
// The small preview's resize: the vertical field shrinks by the ratio of the aspects (either
// way), then the minimum rule.
double SmallPreviewFovAfterResize(double fov, double old_aspect, double new_aspect,
                                  const PanoViewLimits& limits);

// Wheel rotation not yet turned into zoom steps. Feed returns +1 for a zoom-out step, -1 for a
// zoom-in step, 0 for none (at most one step an event); a wheel delta of 0 counts as 120.
class WheelAccumulator {
 public:
  int Feed(int rotation, int wheel_delta);
  int pending() const { return accumulated_; }

 private:
  int accumulated_ = 0;
};
// The field-of-view change of one wheel step.
inline double WheelZoomDelta(int step, double fov) { return step > 0 ? 0.05 * fov : -0.05 * fov; }

// Drag, keys, held movements and the limit state of one interactive canvas.
class Navigator {
 public:
  explicit Navigator(const NavigationRates& rates) : rates_(rates) {}

  HeldMovements& held() { return held_; }
  const HeldMovements& held() const { return held_; }
  bool dragging() const { return dragging_; }
  void set_dragging(bool on) { dragging_ = on; }
  int dragDx() const { return drag_dx_; }
  int dragDy() const { return drag_dy_; }
  int lastMouseX() const { return last_x_; }
  int lastMouseY() const { return last_y_; }

  // A key press sets its movement (Space clears them all); the timer then (re)starts.
  void KeyDown(NavKey key);
  // A key release clears its movement; true when the timer should stop (nothing held, no drag).
  bool KeyUp(NavKey key);
  // Left button down at (x, y): drag starts, held movements clear.
  void LeftDown(int x, int y);
  // Left button up; true when the timer should stop (nothing held).
  bool LeftUp();
  // Any mouse event at (x, y): the drag delta follows while dragging.
  void MouseAt(int x, int y);
  void CaptureLost() { held_.Clear(); }

  // The view change of one tick: the drag's (when dragging) plus the held movements'.
  PanoViewAngles TickDelta(const ViewGeometry& view) const;
  // `delta` as MoveView applies it: through the limit test when the limits are on, else the
  // no-limit stops; `always_test` puts it through the limit test even with the limits off.
  PanoViewAngles Move(const ViewGeometry& view, const PanoViewAngles& delta,
                      bool always_test = false);

  bool limitsEnabled() const { return limits_enabled_; }
  // Switches the limits; switching them on forgets the stopped directions.
  void EnableLimits(bool on);
  const PanoViewLimits& limits() const { return limits_; }
  void SetLimits(const PanoViewLimits& limits) { limits_ = limits; }
  // In the order pan max, pan min, tilt max, tilt min, fov max, fov min.
  void SetLimits(double pan_max, double pan_min, double tilt_max, double tilt_min,
                 double fov_max, double fov_min);
  const LimitMemory& memory() const { return memory_; }
  WheelAccumulator& wheel() { return wheel_; }

 private:
  NavigationRates rates_;
  HeldMovements held_;
  bool dragging_ = false;
  int drag_x0_ = 0, drag_y0_ = 0;
  int drag_dx_ = 0, drag_dy_ = 0;
  int last_x_ = 0, last_y_ = 0;
  bool limits_enabled_ = false;
  PanoViewLimits limits_;
  LimitMemory memory_;
  WheelAccumulator wheel_;
};

// The small preview's report of its view centre.
struct ShownView {
  double pan = 0.0;
  double tilt = 0.0;
  double fov = 0.0;  // horizontal
};
ShownView ShownViewOf(const ViewGeometry& view);
// "PAN:%.0f, Tilt:%.0f, Fov:%.0f"; a value that rounds to zero shows as 0, not -0. `pattern`
// (the same words in another language) has its three "%s" replaced by pan, tilt and fov.
std::string FormatShownView(const ShownView& shown,
                            const std::string& pattern = "PAN:%s, Tilt:%s, Fov:%s");

}  // namespace VQ::PanoGLView
