/*
 * Connects the point-picking model to a real window: mouse and character input goes to the model,
 * which answers with effects that Apply turns into a cursor, an event to the owner and a repaint.
 * Zoom and offset also live in the model; after they change, SyncScrollbars copies them to the
 * scroll bars, which only mirror the view. Painting asks the model what is visible and the source
 * view for the matching pixels. The model's image size must follow the source, so both are set and
 * cleared together.
 */
#include "vqwidgets/imageview/scrolled_image_ctrl.h"

#include <wx/dcbuffer.h>
#include <wx/pen.h>

#include "vqwidgets/guard.h"
#include "vqwidgets/imageview/image_pixels.h"
#include "vqwidgets/imageview/view_input.h"
#include "vqwidgets/imageview/view_painting.h"

namespace VQ::Widgets {

wxBEGIN_EVENT_TABLE(ScrolledImageCtrl, wxScrolledWindow)
  EVT_PAINT(ScrolledImageCtrl::OnPaint)
  EVT_LEFT_DOWN(ScrolledImageCtrl::OnLeftDown)
  EVT_LEFT_UP(ScrolledImageCtrl::OnLeftUp)
  EVT_MOTION(ScrolledImageCtrl::OnMotion)
  EVT_MOUSEWHEEL(ScrolledImageCtrl::OnWheel)
  EVT_ENTER_WINDOW(ScrolledImageCtrl::OnEnter)
  EVT_LEAVE_WINDOW(ScrolledImageCtrl::OnLeave)
  EVT_MOUSE_CAPTURE_LOST(ScrolledImageCtrl::OnCaptureLost)
  EVT_KEY_DOWN(ScrolledImageCtrl::OnKeyDown)
  EVT_CHAR(ScrolledImageCtrl::OnChar)
  EVT_SCROLLWIN_THUMBTRACK(ScrolledImageCtrl::OnThumbTrack)
  EVT_SCROLLWIN_THUMBRELEASE(ScrolledImageCtrl::OnThumbTrack)
  EVT_SCROLLWIN_LINEUP(ScrolledImageCtrl::OnScrollStep)
  EVT_SCROLLWIN_LINEDOWN(ScrolledImageCtrl::OnScrollStep)
  EVT_SCROLLWIN_PAGEUP(ScrolledImageCtrl::OnScrollStep)
  EVT_SCROLLWIN_PAGEDOWN(ScrolledImageCtrl::OnScrollStep)
  EVT_SCROLLWIN_TOP(ScrolledImageCtrl::OnScrollStep)
  EVT_SCROLLWIN_BOTTOM(ScrolledImageCtrl::OnScrollStep)
wxEND_EVENT_TABLE()

namespace {

// The model layer has its own colour type; this is where it becomes a wx colour.
wxColour ToWx(Rgb c) { return wxColour(c.red, c.green, c.blue); }

// Inverts one pixel of an RGB image, as an inverting pen would: a pixel drawn twice comes back.
void InvertPixel(wxImage& image, int x, int y) {
  // Positions off the image are ignored, so callers may draw lines without clipping them.
  if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) return;
  unsigned char* p = image.GetData() + (static_cast<std::size_t>(y) * image.GetWidth() + x) * 3;
  p[0] = 255 - p[0];
  p[1] = 255 - p[1];
  p[2] = 255 - p[2];
}

}  // namespace

// The model gets a callback instead of a size, so it can read the client area as it is at that
// moment and no size handler has to keep a copy up to date. The window itself exists only once
// Create has run in the body.
ScrolledImageCtrl::ScrolledImageCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                     const wxSize&, long, const wxString& name)
    : model_([this] {
        const wxSize s = GetClientSize();
        return ClientSize{s.x, s.y};
      }),
      label_font_(9, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false,
                  "Times New Roman") {
  // Needed by the buffered paint DC in OnPaint, and it stops a separate background erase that
  // would flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Create(parent, id, position, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxWANTS_CHARS, name);
  SetScrollRate(1, 1);
  // The paint handler draws from the view offset; the window's pixels are never moved.
  EnableScrolling(false, false);
}

// Clears the source and the model's image size together, so the geometry never describes an image
// that is gone. It asks for no repaint; ClearImage does that itself.
void ScrolledImageCtrl::Release() {
  source_.Release();
  model_.SetImageSize(0, 0);
}

void ScrolledImageCtrl::SetImageAgent(const vqImageAgent* agent, bool fit) {
  // The source view clones `agent` before letting the old clone go.
  source_.Set(agent);
  // Reset first, so that a null or unusable agent leaves the model without an image when the next
  // line returns.
  model_.SetImageSize(0, 0);
  if (!source_.IsOk()) return;
  const wxSize size = source_.Size();
  model_.SetImageSize(size.x, size.y);
  const ViewPoint o = model_.ViewOffset();
  SetViewOffset(o.x, o.y);  // within the new image's limits
  if (fit) ZoomToFit(true);
}

void ScrolledImageCtrl::DropImageSource() { Release(); }

void ScrolledImageCtrl::ClearImage() {
  Release();
  model_.ResetView();
  Refresh();
}

// Copies the model's view to the bars and never the other way round. Units are single pixels, so
// range and position go in unchanged. The final `true` stops SetScrollbars from repainting;
// callers that change the picture call Refresh themselves.
void ScrolledImageCtrl::SyncScrollbars() {
  if (!IsImageOk()) return;
  const ViewGeometry g = model_.Geometry();
  const PixelPoint range = g.ScrollRange(), position = g.ScrollPosition();
  SetScrollbars(1, 1, range.x, range.y, position.x, position.y, true);
}

// Queued, so the owner's handler runs later from the event loop and finds the zoom change
// finished. Point events in Apply are sent at once instead. AddPendingEvent stores a clone, so the
// local event may go out of scope.
void ScrolledImageCtrl::PostZoom() {
  vqScrollZoomEvent event(GetId(), model_.ZoomEventValue());
  event.SetEventObject(this);
  GetEventHandler()->AddPendingEvent(event);
}

void ScrolledImageCtrl::SetZoom(double zoom, bool send_event) {
  // When the model returns false there is no event, no repaint and no change to the bars.
  if (!IsImageOk() || !model_.SetZoom(zoom)) return;
  SyncScrollbars();
  if (send_event) PostZoom();
  Refresh();
}

void ScrolledImageCtrl::ZoomToFit(bool send_event) {
  if (!IsImageOk() || !model_.ZoomToFit()) return;
  SyncScrollbars();
  if (send_event) PostZoom();
  Refresh();
}

void ScrolledImageCtrl::ZoomIn() {
  if (IsImageOk()) SetZoom(ZoomLevelAbove(GetZoom()), true);
}

void ScrolledImageCtrl::ZoomOut() {
  if (IsImageOk()) SetZoom(ZoomLevelBelow(GetZoom()), true);
}

bool ScrolledImageCtrl::GetZoomPercent(int& percent) const {
  if (IsFitMode()) return true;
  // Truncated, not rounded: a zoom of 0.125 gives 12.
  percent = static_cast<int>(GetZoom() * 100);
  return false;
}

// Does not repaint; a caller that moves a visible picture follows it with Refresh, as OnThumbTrack
// does.
void ScrolledImageCtrl::SetViewOffset(double dx, double dy) {
  model_.SetViewOffset(dx, dy);
  SyncScrollbars();
}

wxRealPoint ScrolledImageCtrl::GetViewOffset() const {
  const ViewPoint o = model_.ViewOffset();
  return {o.x, o.y};
}

void ScrolledImageCtrl::ToggleOverview() {
  model_.ToggleOverview();
  Refresh();
}

void ScrolledImageCtrl::SetPoints(const std::vector<PickPoint>& points) {
  model_.SetPoints(points);
  Refresh();
}

void ScrolledImageCtrl::AddCurrentPoint() { model_.AddCurrentPoint(); }

void ScrolledImageCtrl::SelectPoint(unsigned index) {
  if (!model_.SelectPoint(index)) return;
  SyncScrollbars();
  Refresh();
}

void ScrolledImageCtrl::SetSelectedPoint(int x, int y) {
  if (model_.SetSelectedPoint(x, y)) Refresh();
}

void ScrolledImageCtrl::Deselect() { model_.Deselect(); }

void ScrolledImageCtrl::ResetPickState() {
  if (!IsImageOk()) return;
  model_.ResetPickState();
  Refresh();
}

void ScrolledImageCtrl::SetCurrentPoint(const wxRealPoint& point) {
  model_.SetCurrentPoint(point.x, point.y);
  if (IsImageOk()) {
    SyncScrollbars();
    // The pointer goes where the point was asked for, even when it was clamped.
    const ViewPoint c = model_.Geometry().ImageToClient(point.x, point.y);
    WarpPointer(static_cast<int>(c.x), static_cast<int>(c.y));
  }
  Refresh();
}

wxRealPoint ScrolledImageCtrl::GetCurrentPoint() const {
  const ViewPoint p = model_.current_point();
  return {p.x, p.y};
}

int ScrolledImageCtrl::FindPointAt(const wxPoint& point, int& index) const {
  // Without an image `index` is left as the caller set it.
  if (!IsImageOk()) return kFindOffImage;
  return model_.FindPointAt(point.x, point.y, &index);
}

wxColour ScrolledImageCtrl::GetPointColour(int index) { return ToWx(PointTableColour(index)); }

// Carries out what the model decided, in a fixed order: cursor, event, repaint. The owner's
// handler may call back into this control before Refresh is reached.
void ScrolledImageCtrl::Apply(const PointViewModel::Effects& fx) {
  switch (fx.cursor) {
    case PointViewModel::Cursor::kArrow:
      SetCursor(wxCursor(wxCURSOR_ARROW));
      break;
    case PointViewModel::Cursor::kOpenHand:
      SetCursor(OpenHandCursor());
      break;
    case PointViewModel::Cursor::kClosedHand:
      SetCursor(ClosedHandCursor());
      break;
    case PointViewModel::Cursor::kCrosshair:
      SetCursor(CrosshairCursor());
      break;
    case PointViewModel::Cursor::kKeep:
      break;
  }
  if (fx.action) {
    const PointAction& a = *fx.action;
    const wxRealPoint point(a.x, a.y);
    // The constructor overload chooses what the event carries: a placed point has only its
    // position, a selection or deletion only its index, and the remaining action both index and
    // position.
    vqPointEvent event = a.action == PointAction::kPlaced     ? vqPointEvent(this, point)
                         : a.action == PointAction::kSelected ? vqPointEvent(this, a.index)
                         : a.action == PointAction::kDelete   ? vqPointEvent::Delete(this, a.index)
                                                              : vqPointEvent(this, a.index, point);
    // At once: the owner's handler runs before this input handler returns.
    GetEventHandler()->ProcessEvent(event);
  }
  if (fx.repaint) Refresh();
}

void ScrolledImageCtrl::OnPaint(wxPaintEvent&) {
  // Made outside the guarded call, since a paint handler has to create its DC whatever becomes of
  // the drawing.
  wxAutoBufferedPaintDC dc(this);
  Guarded("point view paint", [&] { Render(dc); });
}

// Draws back to front: background, image, points, magnifier, overview box, each over the ones
// before. Coordinates are client coordinates that already include the view offset, so unlike in a
// usual scrolled window the DC must not be shifted with DoPrepareDC.
void ScrolledImageCtrl::Render(wxDC& dc) {
  const wxSize client = GetClientSize();
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(kViewBackground));
  dc.DrawRectangle(0, 0, client.x, client.y);
  if (!IsImageOk()) return;
  const ViewGeometry g = model_.Geometry();
  const VisibleParts parts = g.VisibleExact();
  if (!parts.IsEmpty()) {
    const wxBitmap bitmap = source_.VisibleBitmap(parts);
    if (bitmap.IsOk()) dc.DrawBitmap(bitmap, parts.client.x, parts.client.y, true);
  }
  dc.SetFont(label_font_);
  for (const PointViewModel::DrawnPoint& p : model_.PointsToDraw()) DrawPoint(dc, p, g);
  if (const auto magnifier = model_.MagnifierNow()) DrawMagnifier(dc, *magnifier);
  if (model_.IsOverviewShown()) {
    DrawOverviewBox(dc, client.x, source_, model_.ViewportOnClient());
  }
}

// Draws a small cross at the point and, for a numbered one, its label box. Render calls it only
// while an image is loaded, which is why the agent is used without a check.
void ScrolledImageCtrl::DrawPoint(wxDC& dc, const PointViewModel::DrawnPoint& p,
                                  const ViewGeometry& g) {
  const ViewPoint m = g.ClientToImage(p.client.x, p.client.y);
  const int ix = static_cast<int>(m.x), iy = static_cast<int>(m.y);
  // The cross takes the complement of the image pixel beneath it: (200, 30, 90) gives (55, 225,
  // 165). Black remains when the point is off the image or the pixel can't be fetched.
  wxColour pen = *wxBLACK;
  if (PixelRect{0, 0, g.image_width, g.image_height}.Contains(ix, iy)) {
    const wxImage pixel = source_.agent()->GetSubImage(wxRect(ix, iy, 1, 1));
    if (pixel.IsOk()) {
      pen = wxColour(255 - pixel.GetRed(0, 0), 255 - pixel.GetGreen(0, 0),
                     255 - pixel.GetBlue(0, 0));
    }
  }
  const double px = p.client.x, py = p.client.y;
  dc.SetPen(wxPen(pen, 1));
  // DrawLine leaves out its end point, so -3 to +4 paints seven pixels: for px = 10, columns 7 to
  // 13 with 10 in the middle.
  dc.DrawLine(static_cast<int>(px - 3), static_cast<int>(py), static_cast<int>(px + 4),
              static_cast<int>(py));
  dc.DrawLine(static_cast<int>(px), static_cast<int>(py - 3), static_cast<int>(px),
              static_cast<int>(py + 4));
  dc.DrawPoint(static_cast<int>(px), static_cast<int>(py));
  // A negative number marks a point drawn as a bare cross, without a label.
  if (p.number < 0) return;
  const PixelRect box = model_.LabelBox(p.client);
  const wxColour fill = p.light_grey ? *wxLIGHT_GREY : ToWx(p.colour);
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(wxBrush(fill));
  dc.DrawRectangle(box.x, box.y, box.width, box.height);
  const wxString text = wxString::Format("%d", p.number);
  wxCoord tw = 0, th = 0;
  dc.GetTextExtent(text, &tw, &th);
  const Rgb f{fill.Red(), fill.Green(), fill.Blue()};
  // Chosen from the fill actually used, so the number also suits a box drawn in light grey.
  dc.SetTextForeground(LabelTextIsBlack(f) ? *wxBLACK : *wxWHITE);
  dc.DrawText(text, box.x + (box.width - tw) / 2, box.y + (box.height - th) / 2);
}

// Builds the picture at one pixel per image pixel on a span x span square, then enlarges the
// square by nearest neighbour, so image pixels show as solid blocks. The grey fill remains visible
// where the square reaches past the image.
void ScrolledImageCtrl::DrawMagnifier(wxDC& dc, const PointViewModel::Magnifier& m) {
  const int span = PointViewModel::kMagnifierSpan, size = PointViewModel::kMagnifierSize;
  wxImage picture(span, span, false);
  picture.SetRGB(wxRect(0, 0, span, span), 218, 218, 218);
  if (!m.source.IsEmpty()) {
    const wxImage part = source_.agent()->GetSubImage(
        wxRect(m.source.x, m.source.y, m.source.width, m.source.height));
    if (part.IsOk()) {
      // The target rectangle has the part's own size, so the pixels are pasted unscaled at `m.at`.
      // The part has to fit into the square from there, as CopyScaledNearest does not clip.
      CopyScaledNearest(part, wxRect(part.GetSize()), picture,
                        wxRect(m.at.x, m.at.y, part.GetWidth(), part.GetHeight()));
    }
  }
  wxImage big = ScaledPart(picture, wxRect(0, 0, span, span), wxSize(size, size));
  big.ClearAlpha();
  // Outline, middle row and middle column, drawn inverting.
  for (int i = 0; i < size; ++i) {
    InvertPixel(big, i, 0);
    InvertPixel(big, i, size - 1);
  }
  // The corners are left out because the loop above has inverted them already; a second pass would
  // turn them back.
  for (int j = 1; j < size - 1; ++j) {
    InvertPixel(big, 0, j);
    InvertPixel(big, size - 1, j);
  }
  for (int i = 0; i < size; ++i) InvertPixel(big, i, size / 2);
  // Crosses the middle row at the centre, which is thus inverted twice and keeps the picture's own
  // colour.
  for (int j = 0; j < size; ++j) InvertPixel(big, size / 2, j);
  dc.DrawBitmap(wxBitmap(big), m.box.x, m.box.y, false);
}

// Skipped at once, so default handling of the click still takes place even without an image.
void ScrolledImageCtrl::OnLeftDown(wxMouseEvent& event) {
  event.Skip();
  if (!IsImageOk()) return;
  Guarded("point view press", [&] {
    Apply(model_.Press(event.GetX(), event.GetY()));
    // The capture keeps motion and the release coming when the pointer leaves the window. The
    // check avoids taking it twice, as OnLeftUp releases it once.
    if (!HasCapture()) CaptureMouse();
  });
}

void ScrolledImageCtrl::OnMotion(wxMouseEvent& event) {
  if (!IsImageOk()) return;
  Guarded("point view motion", [&] {
    if (event.Dragging()) {
      // A drag may move a point or the whole view. Comparing the offset before and after limits
      // the scroll bar update to drags that moved the view.
      const ViewPoint before = model_.ViewOffset();
      Apply(model_.Drag(event.GetX(), event.GetY()));
      if (!(model_.ViewOffset() == before)) SyncScrollbars();
    } else {
      Apply(model_.Hover(event.GetX(), event.GetY()));
    }
  });
}

void ScrolledImageCtrl::OnLeftUp(wxMouseEvent&) {
  // Done before the image check: an owner's handler may have dropped the image during the press,
  // and the mouse must be freed all the same.
  if (HasCapture()) ReleaseMouse();
  if (!IsImageOk()) return;
  Guarded("point view release", [&] { Apply(model_.Release()); });
}

// wxWidgets expects a window that captures the mouse to handle this event. The capture is already
// gone here, so ReleaseMouse must not be called.
void ScrolledImageCtrl::OnCaptureLost(wxMouseCaptureLostEvent&) {
  // The release will not come: end the press as a release would.
  if (!IsImageOk()) return;
  Guarded("point view capture lost", [&] { Apply(model_.Release()); });
}

void ScrolledImageCtrl::OnWheel(wxMouseEvent& event) {
  if (!IsImageOk()) return;
  // One event is one zoom step, however large the rotation.
  if (event.GetWheelRotation() > 0) {
    ZoomIn();
  } else {
    ZoomOut();
  }
}

// Takes the focus on entry, so zoom and arrow keys work without a click first.
void ScrolledImageCtrl::OnEnter(wxMouseEvent&) { SetFocus(); }

void ScrolledImageCtrl::OnLeave(wxMouseEvent&) {
  // While a press holds the capture, leaving the window is part of the drag: focus and the model's
  // hover state stay until a later leave.
  if (HasCapture()) return;
  FocusGrandparent(this);
  Apply(model_.Leave());
}

void ScrolledImageCtrl::OnKeyDown(wxKeyEvent& event) {
  // Passed on in every case, so that character events follow.
  event.Skip();
  switch (ZoomKeyOf(event)) {
    case ZoomKey::kIn:
      ZoomIn();
      break;
    case ZoomKey::kOut:
      ZoomOut();
      break;
    case ZoomKey::kFit:
      ZoomToFit(true);
      break;
    case ZoomKey::kNone:
      break;
  }
}

void ScrolledImageCtrl::OnChar(wxKeyEvent& event) {
  using Key = PointViewModel::Key;
  // Keys without a case below still reach the model, as kOther; what a key does, with or without
  // Ctrl, is decided there.
  Key key = Key::kOther;
  switch (event.GetKeyCode()) {
    case WXK_DELETE:
      key = Key::kDelete;
      break;
    case WXK_LEFT:
      key = Key::kLeft;
      break;
    case WXK_RIGHT:
      key = Key::kRight;
      break;
    case WXK_UP:
      key = Key::kUp;
      break;
    case WXK_DOWN:
      key = Key::kDown;
      break;
    default:
      break;
  }
  Guarded("point view key", [&] { Apply(model_.Char(key, event.ControlDown())); });
}

void ScrolledImageCtrl::OnThumbTrack(wxScrollWinEvent& event) {
  if (!IsImageOk()) return;
  // Counted in scroll units, which are pixels here. The view offset runs against the bar: moving
  // the thumb 30 to the right takes an offset of -10 to -40.
  const int increment = CalcScrollInc(event);
  const ViewPoint o = model_.ViewOffset();
  if (event.GetOrientation() == wxHORIZONTAL) {
    SetViewOffset(o.x - increment, o.y);
  } else {
    SetViewOffset(o.x, o.y - increment);
  }
  Refresh();
  // The scrolled window's own handling runs after this one; put the bars back where the view is.
  CallAfter(&ScrolledImageCtrl::SyncScrollbars);
}

// Line, page and end steps leave the view offset alone. The sync is queued so that it runs after
// the scrolled window has handled the step, and returns the bars to the unchanged view.
void ScrolledImageCtrl::OnScrollStep(wxScrollWinEvent&) {
  Refresh();
  CallAfter(&ScrolledImageCtrl::SyncScrollbars);
}

}  // namespace VQ::Widgets
