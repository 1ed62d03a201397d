/*
 * Turns mouse, wheel and key input into changes of the view model and draws the result. Presses,
 * drags and releases go to the model, which answers with Effects; Apply carries them out by
 * painting strokes, posting events and asking for a repaint. Strokes collect in an overlay taken
 * from the visible mask, and a commit pastes the touched part back through the agent before
 * dropping the overlay. Render draws the overlay in place of the stored mask as long as the view
 * has not moved since the stroke began. Changing the source resets overlay, dirty area and image
 * size together.
 */
#include "vqwidgets/imageview/image_ctrl.h"

#include <wx/dcbuffer.h>
#include <wx/pen.h>

#include <algorithm>
#include <cmath>

#include "vqwidgets/guard.h"
#include "vqwidgets/imageview/brush_images.h"
#include "vqwidgets/imageview/view_input.h"
#include "vqwidgets/imageview/view_painting.h"
#include "vqwidgets/model/imageview/pixel_ops.h"

namespace VQ::Widgets {

wxBEGIN_EVENT_TABLE(vqImageCtrl, wxScrolledWindow)
  EVT_PAINT(vqImageCtrl::OnPaint)
  EVT_LEFT_DOWN(vqImageCtrl::OnLeftDown)
  EVT_LEFT_UP(vqImageCtrl::OnLeftUp)
  EVT_MOTION(vqImageCtrl::OnMotion)
  EVT_MOUSEWHEEL(vqImageCtrl::OnWheel)
  EVT_ENTER_WINDOW(vqImageCtrl::OnEnter)
  EVT_LEAVE_WINDOW(vqImageCtrl::OnLeave)
  EVT_MOUSE_CAPTURE_LOST(vqImageCtrl::OnCaptureLost)
  EVT_KEY_DOWN(vqImageCtrl::OnKeyDown)
wxEND_EVENT_TABLE()

namespace {

wxRect ToWx(const PixelRect& r) { return wxRect(r.x, r.y, r.width, r.height); }

}  // namespace

vqImageCtrl::vqImageCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position,
                         const wxSize& size)
    : model_([this] {
        const wxSize s = GetClientSize();
        return ClientSize{s.x, s.y};
      }) {
  // The paint handler draws every pixel: the background is never erased.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // The window is created in this second step so that the background style is already set when it
  // comes into being.
  Create(parent, id, position, size, wxHSCROLL | wxVSCROLL, "vqImageCtrl");
  // Builds the first stamp and cursor, so a stroke or a hover over the brush area has them from
  // the start.
  SetBrush(30, 1);
  SetCursor(OpenHandCursor());
}

// Leaves zoom, tools and brush as they are; ResetZoom resets the zoom itself afterwards.
void vqImageCtrl::Release() {
  source_.Release();
  overlay_ = wxImage();
  overlay_bitmap_ = wxBitmap();
  model_.ClearDirty();
  model_.SetImageSize(0, 0);
}

void vqImageCtrl::SetImageAgent(const vqImageAgent* agent, bool fit) {
  // The source view clones `agent` before letting the old clone go.
  source_.Set(agent);
  // The overlay holds the old source's mask; if kept, a later commit could paste it into the new
  // one.
  overlay_ = wxImage();
  overlay_bitmap_ = wxBitmap();
  model_.ClearDirty();
  model_.SetImageSize(0, 0);
  if (!source_.IsOk()) return;
  const wxSize size = source_.Size();
  // The size goes in before the offset and the fit, since both depend on it.
  model_.SetImageSize(size.x, size.y);
  const ViewPoint o = model_.ViewOffset();
  model_.SetViewOffset(o.x, o.y);  // within the new image's limits
  if (fit) ZoomToFit();
}

// The local agent can end with this call because the source view keeps its own clone, and the
// clone shares the pixels.
void vqImageCtrl::SetImage(const wxImage& image) {
  const vqImageAgentImp agent(image);
  SetImageAgent(&agent, true);
}

void vqImageCtrl::SetImage(const wxImage* image) {
  if (image == nullptr || !image->IsOk()) return;
  SetImage(*image);
}

void vqImageCtrl::ResetZoom() {
  Release();
  model_.ResetZoom();
  Refresh();
}

// Reads the value from the model, so callers change the zoom first. AddPendingEvent queues a
// clone, which lets the local event go out of scope.
void vqImageCtrl::PostZoom() {
  vqZoomEvent event(GetId(), model_.ZoomEventValue());
  event.SetEventObject(this);
  GetEventHandler()->AddPendingEvent(event);
}

void vqImageCtrl::SetZoom(double zoom) {
  // When the model returns false, neither an event nor a repaint follows.
  if (!IsImageOk() || !model_.SetZoom(zoom)) return;
  PostZoom();
  Refresh();
}

void vqImageCtrl::ZoomToFit() {
  if (!IsImageOk() || !model_.ZoomToFit()) return;
  PostZoom();
  Refresh();
}

void vqImageCtrl::ZoomIn() {
  if (IsImageOk()) SetZoom(ZoomLevelAbove(GetZoom()));
}

void vqImageCtrl::ZoomOut() {
  if (IsImageOk()) SetZoom(ZoomLevelBelow(GetZoom()));
}

bool vqImageCtrl::GetZoomPercent(int& percent) const {
  if (IsFitMode()) return true;
  // The cast truncates: a zoom of 0.125 is reported as 12.
  percent = static_cast<int>(GetZoom() * 100);
  return false;
}

wxRealPoint vqImageCtrl::GetViewOffset() const {
  const ViewPoint o = model_.ViewOffset();
  return {o.x, o.y};
}

wxRealPoint vqImageCtrl::GetViewOrigin() const {
  const ViewPoint o = model_.ViewOrigin();
  return {o.x, o.y};
}

void vqImageCtrl::SetEditMode(int mode) {
  model_.SetEditMode(mode);
  Refresh();
}

void vqImageCtrl::ShowCircle(bool show) {
  model_.ShowCircle(show);
  Refresh();
}

void vqImageCtrl::SetCircle(int cx, int cy, int radius) {
  // The casts select the double overload; without them this method would call itself without end.
  SetCircle(static_cast<double>(cx), static_cast<double>(cy), static_cast<double>(radius));
}

void vqImageCtrl::SetCircle(double cx, double cy, double radius) {
  model_.SetCircle(cx, cy, radius);
  Refresh();
}

void vqImageCtrl::ShowClipRect(bool show) {
  model_.ShowClipRect(show);
  Refresh();
}

void vqImageCtrl::SetClipRect(double x, double y, double width, double height) {
  model_.SetClipRect({x, y, width, height});
  Refresh();
}

// Keeps the model's size and both images in step: strokes take their width from the stamp image,
// while the commit plan takes it from the model. A size below 1 still gives images of one pixel.
void vqImageCtrl::SetBrush(int size, int type) {
  model_.SetBrushSize(size);
  brush_type_ = type;
  brush_cursor_image_ = MakeBrushCursorImage(size, type, true);
  brush_stamp_image_ = MakeBrushStampImage(size, type);
  brush_cursor_ = wxCursor(brush_cursor_image_);
  Refresh();
}

int vqImageCtrl::HitTest(const wxPoint& point) const {
  return IsImageOk() ? model_.HitTest(point.x, point.y) : kHitNone;
}

void vqImageCtrl::ReleaseMaskCopy() {
  source_.MaskChanged();
  Refresh();
}

wxRect vqImageCtrl::GetDirtyRect() const { return ToWx(model_.dirty()); }

// Stores the geometry, the visible parts and their mask as one set. Stamping, committing and
// drawing all refer to this set, so the three must come from the same moment.
void vqImageCtrl::BeginStroke() {
  overlay_bitmap_ = wxBitmap();
  overlay_geometry_ = model_.Geometry();
  overlay_parts_ = overlay_geometry_.Visible();
  overlay_ = source_.VisibleMask(overlay_parts_.image);
  // StampSegment is handed the alpha pointer, which is null for an image without an alpha channel.
  if (overlay_.IsOk() && !overlay_.HasAlpha()) overlay_.SetAlpha();
}

void vqImageCtrl::EndStroke() {
  overlay_ = wxImage();
  overlay_bitmap_ = wxBitmap();
  model_.ClearDirty();
}

void vqImageCtrl::PaintBrushStroke(const wxPoint& from, const wxPoint& to) {
  if (!IsImageOk()) return;
  // A caller may paint without a press; the first segment then opens the stroke.
  if (!overlay_.IsOk()) BeginStroke();
  if (overlay_.IsOk() && !overlay_parts_.IsEmpty()) {
    const PixelRect& rc = overlay_parts_.client;
    // Scale from client to overlay pixels: an overlay 400 wide drawn over 800 client pixels gives
    // 0.5, so client x 100 within the part corresponds to overlay x 50.
    const double sx = static_cast<double>(overlay_.GetWidth()) / rc.width;
    const double sy = static_cast<double>(overlay_.GetHeight()) / rc.height;
    // Relative to where the visible part is drawn.
    const ViewPoint a{static_cast<double>(from.x - rc.x), static_cast<double>(from.y - rc.y)};
    const ViewPoint b{static_cast<double>(to.x - rc.x), static_cast<double>(to.y - rc.y)};
    const RgbaPlanes planes{overlay_.GetData(), overlay_.GetAlpha(), overlay_.GetWidth(),
                            overlay_.GetHeight()};
    StampSegment(planes, sx, sy, a, b, brush_stamp_image_.GetWidth(), BrushTypeColour(brush_type_),
                 BrushStampAlpha(brush_type_));
    // The cached bitmap is now out of date; Render builds a new one when it next needs it.
    overlay_bitmap_ = wxBitmap();
  }
  // Takes the unshifted client points, and runs even when no overlay could be made.
  model_.AddStrokeSegment({from.x, from.y}, {to.x, to.y});
}

// The plan has three outcomes: kKeep returns with the stroke still open, kWrite pastes and
// announces the change, and anything else only discards the overlay.
void vqImageCtrl::CommitBrushStrokes() {
  if (!overlay_.IsOk()) {
    EndStroke();
    return;
  }
  const StrokeCommitPlan plan =
      PlanStrokeCommit(model_.dirty(), model_.brush_size(), overlay_parts_, overlay_geometry_,
                       overlay_.GetWidth(), overlay_.GetHeight());
  if (plan.kind == StrokeCommitPlan::kKeep) return;
  if (plan.kind == StrokeCommitPlan::kWrite && IsImageOk()) {
    wxImage part = overlay_.GetSubImage(ToWx(plan.overlay_part));
    // A part without an alpha channel is pasted as fully transparent.
    if (!part.HasAlpha()) {
      part.SetAlpha();
      std::fill(part.GetAlpha(), part.GetAlpha() + part.GetWidth() * part.GetHeight(), 0);
    }
    // The paste scales the part from overlay resolution to the planned image rectangle, so a
    // stroke painted on a reduced view still covers its full area of the mask.
    source_.agent()->PasteMask(part, ToWx(plan.image_rect));
    // Has to follow the paste, so that the next paint reads the new mask and not an earlier copy.
    source_.MaskChanged();
    vqICMaskChangedEvent event(GetId());
    event.SetEventObject(this);
    GetEventHandler()->AddPendingEvent(event);
  }
  EndStroke();
}

// The order matters. The stroke is opened before its segment is painted, and the segment is
// painted before the commit, so a commit includes the last piece. The repaint comes at the end and
// shows the final state.
void vqImageCtrl::Apply(const ImageViewModel::Effects& fx) {
  if (fx.begin_stroke) BeginStroke();
  if (fx.stroke) {
    PaintBrushStroke({fx.stroke->from.x, fx.stroke->from.y}, {fx.stroke->to.x, fx.stroke->to.y});
  }
  if (fx.circle) {
    const Circle& c = fx.circle->circle;
    vqCircleChangeEvent event(GetId(), c.cx, c.cy, c.radius);
    event.SetEventObject(this);
    event.SetExtraLong(fx.circle->kind);
    GetEventHandler()->AddPendingEvent(event);
  }
  if (fx.clip) {
    vqClipRectEvent event(GetId(), fx.clip->x, fx.clip->y, fx.clip->width, fx.clip->height);
    event.SetEventObject(this);
    GetEventHandler()->AddPendingEvent(event);
  }
  if (fx.commit_stroke) CommitBrushStrokes();
  if (fx.repaint) Refresh();
}

// Opposite edges share a cursor. Codes not listed get the hand, and only there does the pressed
// flag make a difference.
void vqImageCtrl::SetCursorForCode(int code, bool pressed) {
  switch (code) {
    case kHitClipTop:
    case kHitClipBottom:
    case kHitCircleNorthSouth:
      SetCursor(wxCursor(wxCURSOR_SIZENS));
      break;
    case kHitClipRight:
    case kHitClipLeft:
    case kHitCircleEastWest:
      SetCursor(wxCursor(wxCURSOR_SIZEWE));
      break;
    case kHitCircleNwSe:
      SetCursor(wxCursor(wxCURSOR_SIZENWSE));
      break;
    case kHitCircleNeSw:
      SetCursor(wxCursor(wxCURSOR_SIZENESW));
      break;
    case kHitCircleMove:
      SetCursor(wxCursor(wxCURSOR_SIZING));
      break;
    case kHitCaption:
      SetCursor(wxCursor(wxCURSOR_ARROW));
      break;
    case kHitBrush:
      SetCursor(brush_cursor_);
      break;
    default:
      SetCursor(pressed ? ClosedHandCursor() : OpenHandCursor());
      break;
  }
}

void vqImageCtrl::OnPaint(wxPaintEvent&) {
  // Created outside the guard because a paint handler has to make a paint DC each time; otherwise
  // the window can stay invalid and be asked to paint again and again.
  wxAutoBufferedPaintDC dc(this);
  Guarded("image view paint", [&] { Render(dc); });
}

// Paints in layers, later ones on top: background, image, circle, clip rectangle, overview box,
// mask. The background is filled even without an image, since nothing else erases old pixels.
void vqImageCtrl::Render(wxDC& dc) {
  const wxSize client = GetClientSize();
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(kViewBackground));
  dc.DrawRectangle(0, 0, client.x, client.y);
  if (!IsImageOk()) return;
  const ViewGeometry g = model_.Geometry();
  const VisibleParts parts = g.Visible();
  if (parts.IsEmpty()) return;
  const wxBitmap bitmap = source_.VisibleBitmap(parts);
  if (bitmap.IsOk()) dc.DrawBitmap(bitmap, parts.client.x, parts.client.y, true);
  const int mode = GetEditMode();
  if (IsCircleShown() && (mode == kEditView || mode == kEditCircle)) DrawCircle(dc, g);
  if (IsClipRectShown()) DrawClipRect(dc, g);
  if (g.NeedsScrollbars()) DrawOverviewBox(dc, client.x, source_, model_.ViewportOnClient());
  if (mode == kEditView || mode == kEditMask) {
    wxBitmap mask;
    // The overlay fits only the view it was taken for. After a zoom or pan during a stroke the
    // parts differ, and the stored mask is drawn instead.
    if (overlay_.IsOk() && overlay_parts_.image == parts.image &&
        overlay_parts_.client == parts.client) {
      if (!overlay_bitmap_.IsOk()) {
        overlay_bitmap_ = BitmapOfPart(overlay_, wxSize(parts.client.width, parts.client.height));
      }
      mask = overlay_bitmap_;
    } else {
      mask = source_.VisibleMaskBitmap(parts);
    }
    if (mask.IsOk()) dc.DrawBitmap(mask, parts.client.x, parts.client.y, true);
  }
}

void vqImageCtrl::DrawCircle(wxDC& dc, const ViewGeometry& g) const {
  const Circle c = GetCircle();
  // With centre x 100.5, radius 40, zoom 0.5 and origin 10.5, x is 50.25 and rz is 20. The ellipse
  // starts at floor(30 - 10.5) = 19 and is 40 wide; the left handle starts at floor(27 - 10.5) =
  // 16, so its 6 pixels are centred on that edge.
  const double x = c.cx * g.zoom, y = c.cy * g.zoom, rz = c.radius * g.zoom;
  const double ox = g.OriginX(), oy = g.OriginY();
  // Zoomed coordinates truncated toward zero, then shifted by the view origin.
  auto cx = [&](double v) { return static_cast<int>(std::floor(static_cast<int>(v) - ox)); };
  auto cy = [&](double v) { return static_cast<int>(std::floor(static_cast<int>(v) - oy)); };
  const int r = static_cast<int>(rz);
  dc.SetPen(wxPen(wxColour(255, 0, 0), 1, wxPENSTYLE_DOT));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawEllipse(cx(static_cast<int>(x) - r), cy(static_cast<int>(y) - r), 2 * r, 2 * r);
  // The handles appear only while the circle is edited, and keep their 6 pixel size at any zoom.
  if (GetEditMode() != kEditCircle) return;
  dc.SetPen(wxPen(wxColour(255, 0, 0), 1));
  dc.SetBrush(wxBrush(wxColour(255, 0, 0)));
  dc.DrawRectangle(cx(x - rz - 3), cy(y - 3), 6, 6);
  dc.DrawRectangle(cx(x - 3), cy(y - rz - 3), 6, 6);
  dc.DrawRectangle(cx(x + rz - 3), cy(y - 3), 6, 6);
  dc.DrawRectangle(cx(x - 3), cy(y + rz - 3), 6, 6);
}

void vqImageCtrl::DrawClipRect(wxDC& dc, const ViewGeometry& g) const {
  const ClipRect r = GetClipRect();
  const double z = g.zoom;
  dc.SetPen(wxPen(wxColour(255, 0, 0), 1));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  // The corner is rounded as for the circle: x 10.7 at zoom 2 with origin 5.5 gives floor(21 -
  // 5.5) = 15. Width and height are truncated on their own, without the origin.
  dc.DrawRectangle(static_cast<int>(std::floor(static_cast<int>(r.x * z) - g.OriginX())),
                   static_cast<int>(std::floor(static_cast<int>(r.y * z) - g.OriginY())),
                   static_cast<int>(r.width * z), static_cast<int>(r.height * z));
}

void vqImageCtrl::OnLeftDown(wxMouseEvent& event) {
  event.Skip();
  if (!IsImageOk()) return;
  Guarded("image view press", [&] {
    const ImageViewModel::Effects fx = model_.Press(event.GetX(), event.GetY());
    // Press has just updated the press code, so the cursor matches what was grabbed before the
    // effects run.
    SetCursorForCode(model_.press_code(), true);
    Apply(fx);
    // Capture keeps drags and the release coming when the pointer leaves the window. The check
    // avoids capturing twice, which wxWidgets does not allow.
    if (!HasCapture()) CaptureMouse();
  });
}

void vqImageCtrl::OnMotion(wxMouseEvent& event) {
  if (!IsImageOk()) return;
  Guarded("image view motion", [&] {
    if (event.Dragging()) {
      Apply(model_.Drag(event.GetX(), event.GetY()));
    } else {
      SetCursorForCode(model_.HitTest(event.GetX(), event.GetY()), false);
    }
  });
}

void vqImageCtrl::OnLeftUp(wxMouseEvent&) {
  // Done before the image check, so losing the source during a drag does not leave the mouse
  // captured.
  if (HasCapture()) ReleaseMouse();
  if (!IsImageOk()) return;
  Guarded("image view release", [&] {
    if (!IsClipRectShown()) SetCursor(OpenHandCursor());
    Apply(model_.Release());
  });
}

// The capture is already gone when this arrives, so ReleaseMouse must not be called here.
void vqImageCtrl::OnCaptureLost(wxMouseCaptureLostEvent&) {
  // The press will not see its release: end it as a release would, so the stroke painted so far
  // is kept and a circle drag reports its final circle.
  if (!IsImageOk() || model_.press_code() == kHitNone) return;
  Guarded("image view capture lost", [&] { Apply(model_.Release()); });
}

// Moves one zoom level per event, however far the wheel turned.
void vqImageCtrl::OnWheel(wxMouseEvent& event) {
  if (!IsImageOk()) return;
  if (event.GetWheelRotation() > 0) {
    ZoomIn();
  } else {
    ZoomOut();
  }
}

// Takes the focus on hover, so the zoom keys work without a click.
void vqImageCtrl::OnEnter(wxMouseEvent&) { SetFocus(); }

void vqImageCtrl::OnLeave(wxMouseEvent&) {
  // A captured drag may run outside the window; leaving must not disturb it.
  if (HasCapture()) return;
  FocusGrandparent(this);
  model_.Leave();
}

void vqImageCtrl::OnKeyDown(wxKeyEvent& event) {
  // Key-down events stop here, with or without Ctrl.
  switch (ZoomKeyOf(event)) {
    case ZoomKey::kIn:
      ZoomIn();
      break;
    case ZoomKey::kOut:
      ZoomOut();
      break;
    case ZoomKey::kFit:
      ZoomToFit();
      break;
    case ZoomKey::kNone:
      break;
  }
}

}  // namespace VQ::Widgets
