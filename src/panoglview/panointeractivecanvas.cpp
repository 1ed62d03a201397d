/*
 * Paints the panorama and turns input into view movement. Each timer tick joins the drag offset
 * and the held movements into one delta, which MoveView passes through nav_ before RotateBy
 * applies what is left. Painting also starts GL when needed and asks for any build that is still
 * pending.
 */
#include "panoglview/panointeractivecanvas.h"

#include <wx/dcclient.h>

namespace VQ::PanoGLView {

wxBEGIN_EVENT_TABLE(panoInteractiveCanvas, panoCanvas)
  EVT_TIMER(wxID_ANY, panoInteractiveCanvas::OnTimer)
  EVT_MOUSE_EVENTS(panoInteractiveCanvas::OnMouse)
  EVT_MOUSE_CAPTURE_LOST(panoInteractiveCanvas::OnMouseCaptureLost)
  EVT_KEY_DOWN(panoInteractiveCanvas::OnKeyDown)
  EVT_KEY_UP(panoInteractiveCanvas::OnKeyUp)
  EVT_PAINT(panoInteractiveCanvas::OnPaint)
  EVT_SIZE(panoInteractiveCanvas::OnSize)
wxEND_EVENT_TABLE()

panoInteractiveCanvas::panoInteractiveCanvas(wxWindow* parent, const wxSize& size)
    : panoCanvas(parent, size),
      moveTimer_(this),
      cursors_(MakeNavCursors()),
      input_(this, *this, nav_, moveTimer_, moveInterval_) {
  // input_ keeps working on nav_, moveTimer_ and cursors_, so these members must stay declared
  // before it: they are then constructed earlier and destroyed later.
  input_.SetCursors(&cursors_);
  input_.ShowCursor(NavCursor::Rest);
}

// Stopped before the members go, because input_ is destroyed while moveTimer_ still exists.
panoInteractiveCanvas::~panoInteractiveCanvas() { moveTimer_.Stop(); }

void panoInteractiveCanvas::ResetView() {
  if (type_ == PanoGLType::None) return;
  StartViewLimits(nav_);
  ResetViewForType(type_);
}

void panoInteractiveCanvas::EnableViewLimits(bool on) { SwitchViewLimits(nav_, on); }

void panoInteractiveCanvas::SetViewLimits(const PanoViewLimits& limits) { nav_.SetLimits(limits); }

void panoInteractiveCanvas::SetViewLimits(double pan_max, double pan_min, double tilt_max,
                                          double tilt_min, double fov_max, double fov_min) {
  nav_.SetLimits(pan_max, pan_min, tilt_max, tilt_min, fov_max, fov_min);
}

void panoInteractiveCanvas::MoveView(double d_pan, double d_tilt, double d_fov) {
  const PanoViewAngles d = nav_.Move(Geometry(), {d_pan, d_tilt, d_fov});
  RotateBy(d.pan, d.tilt, d.fov);
}

void panoInteractiveCanvas::OnTimer(wxTimerEvent&) {
  PanoViewAngles d;
  if (nav_.dragging()) {
    d = DragDelta(nav_.dragDx(), nav_.dragDy(), clientWidth_, clientHeight_, fov_);
  } else {
    input_.ShowCursor(NavCursor::Rest);
  }
  // A hidden view does not keep turning.
  if (!IsShown() || (GetParent() && !GetParent()->IsShown())) nav_.held().Clear();
  d = AddHeldMovements(d, nav_.held(), fov_, aspect_, kImmersiveRates);
  MoveView(d.pan, d.tilt, d.fov);
  Refresh();
}

void panoInteractiveCanvas::OnPaint(wxPaintEvent&) {
  // The paint DC is needed even when no GL context can be used: without it some platforms keep the
  // window invalid and send paint events endlessly.
  wxPaintDC dc(this);
  if (GetContext() && MakeCurrent()) {
    if (!glInitialised_) InitGL();
    Render();
  }
  BuildPendingSoon();
}

void panoInteractiveCanvas::OnSize(wxSizeEvent& event) {
  const wxSize size = GetClientSize();
  if (size.x == 0 || size.y == 0) return;
  if (IsShown()) {
    fov_ = FovWithinMinimum(fov_, nav_.limits());
    Refresh();
  }
  // Skip lets the search go on to the base event table, where panoCanvas::OnSize stores the new
  // client size that dragging relies on.
  event.Skip();
}

}  // namespace VQ::PanoGLView
