/*
 * Moves the small preview's view and posts the shown angles to the parent window. Mouse and key
 * events go to the NavigationInput member, which runs the timer and calls back through the
 * NavigationHost overrides. Each tick turns the drag and the held movements into one delta for
 * MoveView, which lets the navigator limit it before RotateBy applies it. Until EnableInteraction
 * is called, input is passed on and ticks only report and repaint.
 */
#include "panoglview/minipanointeractivecanvas.h"

#include <wx/dcclient.h>
#include <wx/translation.h>

namespace VQ::MiniPanoGLView {

using namespace VQ::PanoGLView;

// This table is searched before the base class's, and OnSize here does not skip its event, so
// panoCanvas::OnSize does not run for this class.
wxBEGIN_EVENT_TABLE(panoInteractiveCanvas, panoCanvas)
  EVT_TIMER(wxID_ANY, panoInteractiveCanvas::OnTimer)
  EVT_PAINT(panoInteractiveCanvas::OnPaint)
  EVT_SIZE(panoInteractiveCanvas::OnSize)
  EVT_MOUSE_EVENTS(panoInteractiveCanvas::OnMouse)
  EVT_MOUSE_CAPTURE_LOST(panoInteractiveCanvas::OnMouseCaptureLost)
  EVT_KEY_DOWN(panoInteractiveCanvas::OnKeyDown)
  EVT_KEY_UP(panoInteractiveCanvas::OnKeyUp)
wxEND_EVENT_TABLE()

panoInteractiveCanvas::panoInteractiveCanvas(wxWindow* parent, wxWindowID id, const wxSize& size)
    : panoCanvas(parent, id, size),
      moveTimer_(this),
      input_(this, *this, nav_, moveTimer_, moveInterval_) {}

panoInteractiveCanvas::~panoInteractiveCanvas() { moveTimer_.Stop(); }

void panoInteractiveCanvas::EnableInteraction() {
  interactive_ = true;
  cursors_ = MakeNavCursors();
  // The input keeps a pointer to the member, so the set must live as long as the input. Showing a
  // cursor before this call would only record it.
  input_.SetCursors(&cursors_);
  input_.ShowCursor(NavCursor::Rest);
}

void panoInteractiveCanvas::ResetView() {
  StartViewLimits(nav_);
  StoreClientSize();
}

void panoInteractiveCanvas::SetViewFromPanorama(PanoGLType type, double pan, double tilt,
                                                double fov) {
  // Shifts pan from the picture's centre to the view's zero. A half sphere moves by a fixed 90
  // degrees; a cylinder of 180 degrees moves by (360 - 180) / 2 = 90, and one of 360 by nothing.
  // hfov_ must already belong to the shown cylinder.
  if (type == PanoGLType::HalfSphere) pan -= 90.0;
  if (type == PanoGLType::Cylinder) pan -= (360.0 - hfov_) / 2.0;
  StoreClientSize();
  // Panorama tilt is positive upwards, the view's downwards.
  SetView(pan, -tilt, fov);
  NotifyViewChanged();
}

void panoInteractiveCanvas::MoveView(double pan, double tilt, double fov) {
  PanoViewAngles d;
  if (interactive_) {
    d = nav_.Move(Geometry(), {pan, tilt, fov});
  } else {
    // Turns the target into a distance from the present view: from pan 30 to a target of 50 the
    // navigator is asked for 20.
    d = nav_.Move(Geometry(), {pan - pan_, tilt - tilt_, fov - fov_}, /*always_test=*/true);
  }
  RotateBy(d.pan, d.tilt, d.fov);
}

bool panoInteractiveCanvas::IsViewAllowed(double, double tilt, double fov) const {
  // With limits on, MoveView's navigator does the bounding, so this test applies only without
  // them. Pan is not tested in either case.
  if (nav_.limitsEnabled()) return true;
  // The horizontal field is taken as simply fov times aspect: 60 at aspect 1.5 gives 90 and
  // passes, 100 at aspect 2 gives 200 and is refused.
  const double wide = fov * aspect_;
  return tilt > -90.0 && tilt < 90.0 && fov > 1.0 && fov < 180.0 && wide > 1.0 && wide < 180.0;
}

void panoInteractiveCanvas::EnableViewLimits(bool on) { SwitchViewLimits(nav_, on); }

void panoInteractiveCanvas::SetViewLimits(const PanoViewLimits& limits) { nav_.SetLimits(limits); }

void panoInteractiveCanvas::SetViewLimits(double pan_max, double pan_min, double tilt_max,
                                          double tilt_min, double fov_max, double fov_min) {
  nav_.SetLimits(pan_max, pan_min, tilt_max, tilt_min, fov_max, fov_min);
}

void panoInteractiveCanvas::NotifyViewChanged() {
  // Refreshed first because FormatAngles and the GetShown getters read this copy, and kept up to
  // date even without a parent.
  shown_ = ShownViewOf(Geometry());
  wxWindow* parent = GetParent();
  if (!parent) return;
  vqMiniPanoctrlDragEvent event(vqEVT_MINIPANOCTRL_DRAG, 0);
  event.SetEventObject(this);
  event.SetText(FormatAngles());
  // Queues a clone of the event, so the local one may go out of scope; the parent handles it
  // later, not inside this call.
  parent->GetEventHandler()->AddPendingEvent(event);
}

wxString panoInteractiveCanvas::FormatAngles() const {
  return wxString::FromUTF8(FormatShownView(shown_, _("PAN:%s, Tilt:%s, Fov:%s").utf8_string()));
}

void panoInteractiveCanvas::AfterWheelStep() {
  NotifyViewChanged();
  Refresh();
}

void panoInteractiveCanvas::OnTimer(wxTimerEvent&) {
  if (interactive_) {
    PanoViewAngles d;
    if (nav_.dragging()) {
      d = DragDelta(nav_.dragDx(), nav_.dragDy(), clientWidth_, clientHeight_, fov_);
    }
    // Held movements are added to the drag's delta, so MoveView limits the combined movement in
    // one go.
    d = AddHeldMovements(d, nav_.held(), fov_, aspect_, kSmallPreviewRates);
    MoveView(d.pan, d.tilt, d.fov);
  }
  NotifyViewChanged();
  Refresh();
}

void panoInteractiveCanvas::OnMouseCaptureLost(wxMouseCaptureLostEvent& event) {
  if (!interactive_) {
    event.Skip();
    return;
  }
  input_.CaptureLost();
}

void panoInteractiveCanvas::OnPaint(wxPaintEvent&) {
  // A paint handler must create this object even if nothing is drawn through it; otherwise Windows
  // keeps the area invalid and goes on sending paint events.
  wxPaintDC dc(this);
  Render();
  BuildPendingSoon();
}

void panoInteractiveCanvas::OnSize(wxSizeEvent&) {
  const wxSize size = GetClientSize();
  // An empty client area would make the division below fail or give an aspect of 0, so the last
  // good values stay.
  if (size.x <= 0 || size.y <= 0) return;
  if (GetParent() && GetParent()->IsShown() && MakeCurrent()) glViewport(0, 0, size.x, size.y);
  const double new_aspect = double(size.x) / size.y;
  // Needs both the old and the new aspect, so aspect_ may be overwritten only afterwards.
  fov_ = SmallPreviewFovAfterResize(fov_, aspect_, new_aspect, nav_.limits());
  clientWidth_ = size.x;
  clientHeight_ = size.y;
  aspect_ = new_aspect;
}

}  // namespace VQ::MiniPanoGLView
