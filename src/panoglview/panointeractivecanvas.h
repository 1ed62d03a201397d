#pragma once
// VQ::PanoGLView::panoInteractiveCanvas: the immersive preview of the panorama image panel. It
// paints the main canvas's model and navigates it: left-button drag, the arrow keys with Shift
// and Ctrl for zoom, the wheel, and a 20 ms movement timer that applies held movements, with
// drawn direction cursors. Cylinders and half spheres keep to view limits that hide what lies
// outside the image. The owner may drive the same movements through Held() and MoveTimer().
// GUI thread only.
#include <wx/timer.h>

#include "panoglview/core/nav_cursors.h"
#include "panoglview/core/navigation_input.h"
#include "panoglview/model/navigation.h"
#include "panoglview/panocanvas.h"

namespace VQ::PanoGLView {

class panoInteractiveCanvas : public panoCanvas, private NavigationHost {
 public:
  panoInteractiveCanvas(wxWindow* parent, const wxSize& size);
  ~panoInteractiveCanvas() override;

  // Limits and start view for the loaded type (after loading, and from the reset button).
  void ResetView();
  // Limits on: the view is recentred and narrowed into them.
  void EnableViewLimits(bool on);
  void SetViewLimits(const PanoViewLimits& limits);
  void SetViewLimits(double pan_max, double pan_min, double tilt_max, double tilt_min,
                     double fov_max, double fov_min);
  // Moves by a delta, dropping what would break the limits (or the no-limit stops).
  void MoveView(double d_pan, double d_tilt, double d_fov);

  // Open to the owner's direction pad.
  HeldMovements& Held() { return nav_.held(); }
  wxTimer& MoveTimer() { return moveTimer_; }
  int MoveInterval() const { return moveInterval_; }
  bool IsDragging() const { return nav_.dragging(); }
  void SetDragging(bool on) { nav_.set_dragging(on); }

  bool LimitsEnabled() const { return nav_.limitsEnabled(); }
  const PanoViewLimits& GetViewLimits() const { return nav_.limits(); }
  NavCursor CurrentCursor() const { return input_.cursor(); }

 private:
  // NavigationHost
  bool AcceptsInput() const override { return texturesReady_; }
  ViewGeometry NavigationGeometry() const override { return Geometry(); }
  void MoveByDelta(const PanoViewAngles& d) override { MoveView(d.pan, d.tilt, d.fov); }
  void AfterWheelStep() override { Refresh(); }

  void OnTimer(wxTimerEvent& event);
  void OnMouse(wxMouseEvent& event) { input_.OnMouse(event); }
  void OnMouseCaptureLost(wxMouseCaptureLostEvent&) { input_.CaptureLost(); }
  void OnKeyDown(wxKeyEvent& event) { input_.OnKeyDown(event); }
  void OnKeyUp(wxKeyEvent& event) { input_.OnKeyUp(event); }
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);

  Navigator nav_{kImmersiveRates};
  wxTimer moveTimer_;
  int moveInterval_ = 20;
  NavCursorSet cursors_;
  NavigationInput input_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace VQ::PanoGLView
