/*
 * Draws a switch from up to three pictures and reports clicks as events. Create stores the
 * pictures and sizes the window. From then on the look depends on the on state, the hover flag,
 * whether the control is enabled, and the pictures; the setters and mouse handlers that change one
 * of these call Refresh. The repaint then runs through OnPaint into Render, which asks
 * ChooseBitmap for the picture.
 */
#include "vqwidgets/controls/toggle_ctrl.h"

#include <wx/dcclient.h>

#include "vqwidgets/guard.h"

wxDEFINE_EVENT(vqEVT_CUS_TOGGLE, vqCusToggleEvent);

wxIMPLEMENT_DYNAMIC_CLASS(wxCustomToggleCtrl, wxControl);
wxIMPLEMENT_DYNAMIC_CLASS(vqCusToggleEvent, wxCommandEvent);

wxBEGIN_EVENT_TABLE(wxCustomToggleCtrl, wxControl)
  EVT_PAINT(wxCustomToggleCtrl::OnPaint)
  EVT_LEFT_DOWN(wxCustomToggleCtrl::OnLeftDown)
  EVT_ENTER_WINDOW(wxCustomToggleCtrl::OnEnterWindow)
  EVT_LEAVE_WINDOW(wxCustomToggleCtrl::OnLeaveWindow)
wxEND_EVENT_TABLE()

namespace {

// Borderless, plus a bit the original window style carries.
constexpr long kToggleWindowStyle = 0x200002;

}  // namespace

wxCustomToggleCtrl::wxCustomToggleCtrl(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                                       const wxBitmap& disabled_bitmap, const wxPoint& position,
                                       const wxSize& size, long style,
                                       const wxValidator& validator, const wxString& name) {
  Create(parent, id, bitmap, disabled_bitmap, position, size, style, validator, name);
}

wxCustomToggleCtrl::wxCustomToggleCtrl(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                                       const wxBitmap& disabled_bitmap, const wxPoint& position,
                                       const wxSize& size, const wxString& name) {
  Create(parent, id, bitmap, disabled_bitmap, position, size, 0, wxDefaultValidator, name);
}

bool wxCustomToggleCtrl::Create(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                                const wxBitmap& disabled_bitmap, const wxPoint&,
                                const wxSize& size, long, const wxValidator&,
                                const wxString& name) {
  on_ = false;
  hovered_ = false;
  // An invalid picture leaves bitmap_ as it was, possibly empty; Render checks for that before it
  // draws.
  if (bitmap.IsOk()) bitmap_ = bitmap;
  disabled_bitmap_ = disabled_bitmap.IsOk() ? disabled_bitmap : bitmap;
  if (!wxControl::Create(parent, id, wxDefaultPosition, size, kToggleWindowStyle,
                         wxDefaultValidator, name)) {
    return false;
  }
  // Runs after bitmap_ is stored, because DoGetBestSize reads it: a 16 x 16 picture gives a 21 x
  // 21 control. Only a size with both parts at -1 gets here.
  if (size == wxDefaultSize) SetSize(DoGetBestSize());
  SetBackgroundColour(parent->GetBackgroundColour());
  SetForegroundColour(parent->GetForegroundColour());
  return true;
}

void wxCustomToggleCtrl::SetValue(bool on) {
  on_ = on;
  Refresh(true);
}

void wxCustomToggleCtrl::SetHoverBitmap(const wxBitmap& bitmap) {
  hover_bitmap_ = bitmap;
  Refresh(true);
}

bool wxCustomToggleCtrl::Enable(bool enable) {
  const bool changed = wxControl::Enable(enable);
  Refresh(true);
  return changed;
}

wxSize wxCustomToggleCtrl::DoGetBestSize() const {
  if (!bitmap_.IsOk()) return {0, 0};
  return {bitmap_.GetWidth() + 5, bitmap_.GetHeight() + 5};
}

// Centres with integer division, then moves one pixel right and down. A 16 pixel picture in a 21
// pixel control starts at 5 / 2 + 1 = 3, leaving 3 pixels before it and 2 after.
wxPoint wxCustomToggleCtrl::PicturePosition(const wxSize& size, const wxSize& picture) {
  return {(size.x - picture.x) / 2 + 1, (size.y - picture.y) / 2 + 1};
}

// Disabled wins over hovered, so a hover picture never shows on a disabled control. The result
// refers to a member and may be an invalid bitmap.
const wxBitmap& wxCustomToggleCtrl::ChooseBitmap() const {
  if (!IsEnabled()) return disabled_bitmap_.IsOk() ? disabled_bitmap_ : bitmap_;
  if (hovered_ && hover_bitmap_.IsOk()) return hover_bitmap_;
  return bitmap_;
}

void wxCustomToggleCtrl::Render(wxDC& dc, const wxSize& size) {
  const int w = size.x, h = size.y;
  // A solid brush: clearing with a transparent-style brush would fill nothing here.
  dc.SetBackground(wxBrush(on_ ? *wxWHITE : GetBackgroundColour()));
  dc.Clear();
  // The place comes from the normal picture even when another one is shown, so a hover or disabled
  // picture of a different size keeps the same top left corner.
  const wxSize picture = bitmap_.IsOk() ? bitmap_.GetSize() : wxSize(0, 0);
  const wxPoint at = PicturePosition(size, picture);
  if (hovered_ && IsEnabled()) {
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const wxPoint light[] = {{2, h - 1}, {0, h - 2}, {0, 2}, {2, 0}, {w - 2, 0}};
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawLines(5, light);
    const wxPoint dark[] = {{w - 2, 0}, {w - 1, 3}, {w - 1, h - 2}, {w - 2, h - 1}, {2, h - 1}};
    dc.SetPen(wxPen(wxColour(128, 128, 128), 1));
    dc.DrawLines(5, dark);
  }
  // Drawn after the hover frame, so these lines cover it along the edges where both apply.
  // DrawLine leaves out its end point, which is why each line starts where the one before it
  // ended.
  if (on_) {
    dc.SetPen(*wxGREY_PEN);
    dc.DrawLine(0, h - 1, 0, 0);
    dc.DrawLine(0, 0, w, 0);
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawLine(w - 1, 1, w - 1, h - 1);
    dc.DrawLine(w - 1, h - 1, 0, h - 1);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLine(1, h - 2, 1, 1);
    dc.DrawLine(1, 1, w - 1, 1);
  }
  const wxBitmap& shown = ChooseBitmap();
  if (shown.IsOk()) dc.DrawBitmap(shown, at, true);
}

void wxCustomToggleCtrl::OnPaint(wxPaintEvent&) {
  // Created outside the guarded call: a paint handler must construct a wxPaintDC even if nothing
  // gets drawn, or the window may be asked to paint again without end.
  wxPaintDC dc(this);
  VQ::Widgets::Guarded("wxCustomToggleCtrl::OnPaint", [&] { Render(dc, GetSize()); });
}

void wxCustomToggleCtrl::OnLeftDown(wxMouseEvent&) {
  // Consumed; a disabled control ignores the click.
  if (!IsEnabled()) return;
  VQ::Widgets::Guarded("wxCustomToggleCtrl::OnLeftDown", [&] {
    // Flipped before the event goes out, so a handler that calls GetValue already sees the new
    // state. ProcessEvent runs the handlers before this click returns.
    on_ = !on_;
    Refresh(true);
    vqCusToggleEvent event(vqEVT_CUS_TOGGLE, GetId());
    event.SetEventObject(this);
    event.SetInt(on_ ? 1 : 0);
    GetEventHandler()->ProcessEvent(event);
  });
}

void wxCustomToggleCtrl::OnEnterWindow(wxMouseEvent& event) {
  hovered_ = true;
  Refresh(true);
  event.Skip();
}

void wxCustomToggleCtrl::OnLeaveWindow(wxMouseEvent& event) {
  hovered_ = false;
  Refresh(true);
  event.Skip();
}
