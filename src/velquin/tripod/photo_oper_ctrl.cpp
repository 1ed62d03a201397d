/*
 * Shows the picture with the outline over it and turns mouse and key input into calls on zoom_ and
 * outline_, which hold the state that OnPaint draws. A pointer position is first mapped to the
 * drawing frame, then passed to the outline together with a callback that maps frame points to
 * image pixels. Each recorded zoom step is passed on to the outline, so that it stays with the
 * picture. Changes made by the user are reported through queued events.
 */
#include "velquin/tripod/photo_oper_ctrl.h"

#include <wx/dcbuffer.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <memory>

#include "velquin/tripod/model/tripod_rules.h"
#include "velquin/tripod/tripod_ids.h"

wxDEFINE_EVENT(vqEVT_ZOOM_POLYGON, vqZoomPolygonEvent);
wxDEFINE_EVENT(vqEVT_DIABLE_BUTTON, vqDiableButtonEvent);

wxBEGIN_EVENT_TABLE(PhotoOperCtrl, wxScrolledWindow)
  EVT_KEY_DOWN(PhotoOperCtrl::OnKeyDown)
  EVT_MOTION(PhotoOperCtrl::OnMotion)
  EVT_MOUSEWHEEL(PhotoOperCtrl::OnMouseWheel)
  EVT_LEFT_DOWN(PhotoOperCtrl::OnLeftDown)
  EVT_LEFT_UP(PhotoOperCtrl::OnLeftUp)
  EVT_LEFT_DCLICK(PhotoOperCtrl::OnLeftDClick)
  EVT_PAINT(PhotoOperCtrl::OnPaint)
  EVT_SIZE(PhotoOperCtrl::OnSize)
  EVT_ERASE_BACKGROUND(PhotoOperCtrl::OnEraseBackground)
wxEND_EVENT_TABLE()

namespace {

using velquin::MarkCursor;
using velquin::MarkPoint;

// The move cursor: a white arrow with a black outline pointing up-left and a small dashed
// rectangle to its lower right ('X' black, 'o' white, '.' transparent); hot spot top-left.
const char* const kMoveCursorRows[24] = {
    "X.......................",
    "XX......................",
    "XoX.....................",
    "XooX....................",
    "XoooX...................",
    "XooooX..................",
    "XoooooX.................",
    "XooooooX................",
    "XoooooooX...............",
    "XooooooooX..............",
    "XoooooXXXXX.............",
    "XooXooX.................",
    "XoX.XooX................",
    "XX..XooX................",
    "X....XooX...............",
    ".....XooX...............",
    "......XX..X.X.X.X.X.....",
    "........................",
    "..........X.........X...",
    "........................",
    "..........X.........X...",
    "........................",
    "..........X.X.X.X.X.X...",
    "........................",
};

wxCursor MakeMoveCursor() {
  wxImage image(24, 24);
  const unsigned char kKey[3] = {255, 0, 255};
  for (int y = 0; y < 24; ++y) {
    const char* row = kMoveCursorRows[y];
    for (int x = 0; x < 24; ++x) {
      const char c = row[x];
      if (c == 'X') {
        image.SetRGB(x, y, 0, 0, 0);
      } else if (c == 'o') {
        image.SetRGB(x, y, 255, 255, 255);
      } else {
        image.SetRGB(x, y, kKey[0], kKey[1], kKey[2]);
      }
    }
  }
  // Pixels of this colour become transparent. The drawing itself uses just black and white, so
  // none of it is lost.
  image.SetMaskColour(kKey[0], kKey[1], kKey[2]);
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 0);
  image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 0);
  return wxCursor(image);
}

// Appends the points as one figure. An empty list leaves the path as it was, so front() is not
// reached without a point.
void AddPoints(wxGraphicsPath& path, const std::vector<MarkPoint>& points, bool closed) {
  if (points.empty()) return;
  path.MoveToPoint(points.front().x, points.front().y);
  for (std::size_t i = 1; i < points.size(); ++i) path.AddLineToPoint(points[i].x, points[i].y);
  if (closed) path.AddLineToPoint(points.front().x, points.front().y);
}

}  // namespace

PhotoOperCtrl::PhotoOperCtrl(wxWindow* parent, const wxBitmap& bitmap)
    : bitmap_(bitmap),
      zoom_(bitmap.IsOk() ? bitmap.GetWidth() : 0, bitmap.IsOk() ? bitmap.GetHeight() : 0),
      arrowCursor_(wxCURSOR_ARROW),
      moveCursor_(MakeMoveCursor()) {
  // wxAutoBufferedPaintDC in OnPaint requires this style.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Create(parent, velquin::TripodIds::kView, wxDefaultPosition, wxDefaultSize,
         wxVSCROLL | wxHSCROLL | wxBORDER_STATIC, "panel");
  const wxSize client = GetClientSize();
  // Sets the origin at once, so a zoom or a paint does not depend on a size event having come
  // first.
  zoom_.OnClientSize(client.x, client.y);
  SetVirtualToClient();
}

// zoom_ keeps the size of the bitmap given at construction, so a replacement must have the same
// size; otherwise origin and mask coordinates would be worked out for the old one.
void PhotoOperCtrl::SetBitmap(const wxBitmap& bitmap) {
  bitmap_ = bitmap;
  Refresh();
}

void PhotoOperCtrl::SetVirtualToClient() {
  // One pixel per scroll unit over exactly the client area: no scroll bar, the start stays 0.
  SetScrollRate(1, 1);
  SetVirtualSize(GetClientSize());
}

// Every zoom call of the view has to pass its result through here: without Shift the vertices and
// marks would stay behind while the image origin moves. No step means no movement, so nothing is
// done.
void PhotoOperCtrl::AfterZoom(const std::optional<velquin::ZoomStep>& step) {
  if (!step) return;
  SetVirtualToClient();
  outline_.Shift(step->dx, step->dy);
}

// These six do not repaint; their callers do, as OnKeyDown and OnMouseWheel show. SetZoomPercent
// and BestFit below call Refresh themselves.
void PhotoOperCtrl::ZoomIn() { AfterZoom(zoom_.ZoomIn()); }
void PhotoOperCtrl::ZoomOut() { AfterZoom(zoom_.ZoomOut()); }
void PhotoOperCtrl::ZoomInTo(double scale) { AfterZoom(zoom_.ZoomInTo(scale)); }
void PhotoOperCtrl::ZoomOutTo(double scale) { AfterZoom(zoom_.ZoomOutTo(scale)); }
void PhotoOperCtrl::FitIn(double scale) { AfterZoom(zoom_.FitIn(scale)); }
void PhotoOperCtrl::FitOut(double scale) { AfterZoom(zoom_.FitOut(scale)); }

void PhotoOperCtrl::SetZoomPercent(int percent) {
  AfterZoom(zoom_.SetZoomPercent(percent));
  Refresh();
}

void PhotoOperCtrl::BestFit() {
  // SetVirtualToClient keeps this equal to the client area, so the fit is made to the visible
  // part.
  const wxSize area = GetVirtualSize();
  AfterZoom(zoom_.BestFit(area.x, area.y));
  Refresh();
}

// Call it after the zoom, as it reads the present state. SetZoomPercent and BestFit do not send it
// themselves.
void PhotoOperCtrl::SendZoomEvent() {
  auto* event = new vqZoomPolygonEvent(vqEVT_ZOOM_POLYGON, GetId());
  if (zoom_.IsBestFit()) {
    event->SetBestFit();
  } else {
    event->SetZoom(zoom_.Scale());
  }
  event->SetEventObject(this);
  // QueueEvent takes ownership of the event and delivers it later from the event loop, so the
  // handler sees the value from the time of queueing.
  GetEventHandler()->QueueEvent(event);
}

void PhotoOperCtrl::SendMarkingEvent() {
  auto* event = new vqDiableButtonEvent(vqEVT_DIABLE_BUTTON, GetId());
  // Read now, so the outline must already have taken the press or the deletion.
  event->SetFlag(outline_.IsMarked());
  event->SetEventObject(this);
  GetEventHandler()->QueueEvent(event);
}

wxGraphicsPath PhotoOperCtrl::MaskOutlinePath(wxGraphicsContext& gc) const {
  wxGraphicsPath path = gc.CreatePath();
  AddPoints(path, outline_.MaskOutline(), false);
  return path;
}

void PhotoOperCtrl::ClearOutline() {
  outline_.Clear();
  Refresh();
}

MarkPoint PhotoOperCtrl::FrameToImage(const MarkPoint& frame) const {
  const wxSize client = GetClientSize();
  return zoom_.FrameToImage(frame, client.x, client.y);
}

velquin::MarkPointer PhotoOperCtrl::PointerAt(const wxPoint& position) const {
  const wxPoint logical = CalcUnscrolledPosition(position);
  velquin::MarkPointer p;
  // At scale 2 a pointer at (300, 200) becomes frame point (150, 100).
  p.frame = zoom_.DeviceToFrame(logical.x, logical.y);
  const wxSize client = GetClientSize();
  const int bw = bitmap_.IsOk() ? bitmap_.GetWidth() : 0;
  const int bh = bitmap_.IsOk() ? bitmap_.GetHeight() : 0;
  const wxRect image(client.x / 2 - bw / 2, client.y / 2 - bh / 2, bw, bh);
  p.overImage = image.Contains(static_cast<int>(p.frame.x), static_cast<int>(p.frame.y));
  return p;
}

void PhotoOperCtrl::ShowCursor(MarkCursor cursor) {
  switch (cursor) {
    case MarkCursor::kArrow:
      SetCursor(arrowCursor_);
      break;
    case MarkCursor::kCross:
      SetCursor(wxCursor(wxCURSOR_CROSS));
      break;
    case MarkCursor::kMove:
      SetCursor(moveCursor_);
      break;
    case MarkCursor::kKeep:
      break;
  }
}

void PhotoOperCtrl::OnKeyDown(wxKeyEvent& event) {
  switch (velquin::ActionForKey(event.GetKeyCode(), wxGetKeyState(WXK_CONTROL))) {
    case velquin::MarkKeyAction::kZoomIn:
      ZoomIn();
      SendZoomEvent();
      break;
    case velquin::MarkKeyAction::kZoomOut:
      ZoomOut();
      SendZoomEvent();
      break;
    case velquin::MarkKeyAction::kBestFit:
      BestFit();
      SendZoomEvent();
      break;
    case velquin::MarkKeyAction::kClear:
      // Delete also works in mid-drag: the outline then ignores further motions, and the release
      // finds no vertices and adds none.
      ShowCursor(outline_.Delete());
      SendMarkingEvent();
      break;
    case velquin::MarkKeyAction::kNone:
      break;
  }
  // Every key is consumed.
  Refresh();
}

void PhotoOperCtrl::OnMouseWheel(wxMouseEvent& event) {
  if (event.GetWheelRotation() > 0) {
    if (CanZoomIn()) ZoomIn();
  } else if (CanZoomOut()) {
    ZoomOut();
  }
  // Sent even when the limit stopped the zoom.
  SendZoomEvent();
  Refresh();
}

void PhotoOperCtrl::OnLeftDown(wxMouseEvent& event) {
  // With the capture, motions and the release still arrive when the drag leaves the window.
  // wxWidgets does not allow a window to capture twice, hence the test.
  if (!HasCapture()) CaptureMouse();
  const velquin::MarkPointer p = PointerAt(event.GetPosition());
  const MarkCursor cursor =
      outline_.Press(p, [this](const MarkPoint& f) { return FrameToImage(f); });
  SendMarkingEvent();
  ShowCursor(cursor);
  Refresh();
  // Lets the default handling give the window the focus, which the key handler depends on.
  event.Skip();
}

void PhotoOperCtrl::OnLeftUp(wxMouseEvent& event) {
  // A release can arrive without a capture of this window, and ReleaseMouse must not be called
  // then.
  if (HasCapture()) ReleaseMouse();
  const velquin::MarkPointer p = PointerAt(event.GetPosition());
  ShowCursor(outline_.Release(p, [this](const MarkPoint& f) { return FrameToImage(f); }));
  Refresh();
  event.Skip();
}

void PhotoOperCtrl::OnMotion(wxMouseEvent& event) {
  const velquin::MarkPointer p = PointerAt(event.GetPosition());
  bool repaint = false;
  ShowCursor(outline_.Motion(p, [this](const MarkPoint& f) { return FrameToImage(f); }, repaint));
  if (repaint) Refresh();
  event.Skip();
}

// Consumes the double click without starting a gesture.
void PhotoOperCtrl::OnLeftDClick(wxMouseEvent&) {}

// Left empty to avoid flicker: OnPaint fills the whole background itself.
void PhotoOperCtrl::OnEraseBackground(wxEraseEvent&) {}

void PhotoOperCtrl::OnSize(wxSizeEvent& event) {
  // Keeps the virtual size in step with the client area, which BestFit reads.
  SetVirtualToClient();
  const wxSize client = GetClientSize();
  zoom_.OnClientSize(client.x, client.y);
  event.Skip();
}

void PhotoOperCtrl::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  DoPrepareDC(dc);
  dc.SetBackground(wxBrush(wxColour(218, 218, 218)));
  dc.Clear();
  // Declared after dc and so destroyed before it: the drawing is finished in the buffer before dc
  // copies that to the screen.
  std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::CreateFromUnknownDC(dc));
  if (!gc) return;
  gc->SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
  const double scale = zoom_.Scale();
  // From here on coordinates are frame units, so origin, outline and marks need no conversion. At
  // scale 2 an 8 x 8 mark covers 16 x 16 pixels.
  gc->Scale(scale, scale);
  if (bitmap_.IsOk()) {
    const MarkPoint origin = zoom_.Origin();
    gc->DrawBitmap(bitmap_, origin.x, origin.y, bitmap_.GetWidth(), bitmap_.GetHeight());
  }
  if (outline_.IsMarked()) {
    wxGraphicsPath path = gc->CreatePath();
    // While the user is still drawing, the outline is open and no line runs back to its start.
    AddPoints(path, outline_.Outline(), outline_.OutlineClosed());
    gc->SetBrush(wxBrush(wxColour(128, 128, 128, 128), wxBRUSHSTYLE_SOLID));
    // The same odd-even rule as OutlineContains, so the shaded area is the one where a press moves
    // the outline.
    gc->FillPath(path, wxODDEVEN_RULE);
    gc->DrawPath(path, wxODDEVEN_RULE);
    gc->SetBrush(wxBrush(wxColour("green"), wxBRUSHSTYLE_SOLID));
    for (const velquin::MarkHandle& h : outline_.Handles())
      gc->DrawRectangle(h.x, h.y, h.width, h.height);
  }
}
