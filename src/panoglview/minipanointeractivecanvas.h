#pragma once
// VQ::MiniPanoGLView::panoInteractiveCanvas: the panorama preview inside dialogs. Without
// EnableInteraction it only shows what its owner sets (MoveView then takes a target, kept within
// the limits); with it, it navigates like the immersive preview at slower key rates. After each
// timer tick and wheel step, and when the owner asks, it posts vqMiniPanoctrlDragEvent with the
// pan, tilt and horizontal field of its view centre to its parent. GUI thread only.
#include <wx/timer.h>

#include <string>

#include "panoglview/core/nav_cursors.h"
#include "panoglview/core/navigation_input.h"
#include "panoglview/minipanocanvas.h"
#include "panoglview/minipanoctrldragevent.h"
#include "panoglview/model/navigation.h"

namespace VQ::MiniPanoGLView {

using PanoGLView::HeldMovements;
using PanoGLView::PanoViewLimits;

class panoInteractiveCanvas : public panoCanvas, private PanoGLView::NavigationHost {
 public:
  panoInteractiveCanvas(wxWindow* parent, wxWindowID id, const wxSize& size);
  ~panoInteractiveCanvas() override;

  // Mouse and keys are handled from now on; the cursors are built.
  void EnableInteraction();
  bool IsInteractive() const { return interactive_; }

  // Limits by type, then viewport and aspect; the view itself is the owner's to set.
  void ResetView();
  // The view from panorama angles: pan from the image centre, tilt positive upwards.
  void SetViewFromPanorama(PanoGLType type, double pan, double tilt, double fov);
  // Interactive: a delta. Otherwise a target, whose distance from the view goes through the
  // limit test (unset bounds let every point pass).
  void MoveView(double pan, double tilt, double fov);
  bool IsViewAllowed(double pan, double tilt, double fov) const;
  void EnableViewLimits(bool on);
  void SetViewLimits(const PanoViewLimits& limits);
  void SetViewLimits(double pan_max, double pan_min, double tilt_max, double tilt_min,
                     double fov_max, double fov_min);

  // Takes the view centre's shown angles and posts them to the parent.
  void NotifyViewChanged();
  // "PAN:%.0f, Tilt:%.0f, Fov:%.0f" of the shown angles.
  wxString FormatAngles() const;
  double GetShownPan() const { return shown_.pan; }
  double GetShownTilt() const { return shown_.tilt; }
  double GetShownFov() const { return shown_.fov; }

  // Open to the owner's direction pad.
  HeldMovements& Held() { return nav_.held(); }
  wxTimer& MoveTimer() { return moveTimer_; }
  int MoveInterval() const { return moveInterval_; }
  bool IsDragging() const { return nav_.dragging(); }
  bool LimitsEnabled() const { return nav_.limitsEnabled(); }
  const PanoViewLimits& GetViewLimits() const { return nav_.limits(); }
  PanoGLView::NavCursor CurrentCursor() const { return input_.cursor(); }

 private:
  // NavigationHost
  bool AcceptsInput() const override { return interactive_ && texturesReady_; }
  PanoGLView::ViewGeometry NavigationGeometry() const override { return Geometry(); }
  void MoveByDelta(const PanoGLView::PanoViewAngles& d) override { MoveView(d.pan, d.tilt, d.fov); }
  void AfterWheelStep() override;

  void OnTimer(wxTimerEvent& event);
  void OnMouse(wxMouseEvent& event) { input_.OnMouse(event); }
  void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
  void OnKeyDown(wxKeyEvent& event) { input_.OnKeyDown(event); }
  void OnKeyUp(wxKeyEvent& event) { input_.OnKeyUp(event); }
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);

  wxTimer moveTimer_;
  bool interactive_ = false;
  PanoGLView::Navigator nav_{PanoGLView::kSmallPreviewRates};
  int moveInterval_ = 20;
  PanoGLView::ShownView shown_;
  PanoGLView::NavCursorSet cursors_;
  PanoGLView::NavigationInput input_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace VQ::MiniPanoGLView
