/*
 * Turns mouse input into changes of the view and the tools, and reports what the control has to do
 * as effects. Press runs the hit test once and keeps its code; Drag and Release act on that code,
 * so a drag stays with its tool wherever the pointer goes. Clip edits run on a zoomed copy that
 * replaces the tool's rectangle at release, while circle edits change the circle directly.
 */
#include "vqwidgets/model/imageview/image_view_model.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace VQ::Widgets {

ImageViewModel::ImageViewModel(ClientSizeSource client) : ZoomedViewModel(std::move(client)) {}

void ImageViewModel::SetImageSize(int width, int height) {
  SetImageSizeOnly(width, height);
  // A drag begun on the previous image must not act on the new one; with no press code, Drag
  // changes nothing.
  press_code_ = kHitNone;
}

void ImageViewModel::ResetZoom() {
  ResetView();
  tools_.circle_shown = false;
  SetImageSize(0, 0);
}

int ImageViewModel::HitTest(double px, double py) const {
  return VQ::Widgets::HitTest(Geometry(), overview(), tools_, px, py);
}

ImageViewModel::Effects ImageViewModel::Press(int x, int y) {
  Effects fx;
  if (!HasImage()) return fx;
  last_mouse_ = {x, y};
  press_code_ = HitTest(x, y);
  const ViewGeometry g = Geometry();
  if (press_code_ == kHitOverview) {
    const ViewPoint o = overview().OffsetCentredOn(g.client_width, x, y, g.zoom);
    SetViewOffset(o.x, o.y);
    fx.repaint = true;
  } else if (IsClipEdge(press_code_)) {
    const ClipRect& c = tools_.clip;
    // The copy is in zoomed pixels so that mouse deltas add directly. Release divides by the zoom
    // current then, so the zoom has to stay the same during the drag.
    clip_edit_ = {c.x * g.zoom, c.y * g.zoom, c.width * g.zoom, c.height * g.zoom};
  } else if (press_code_ == kHitBrush) {
    dirty_ = {};
    last_brush_ = {x, y};
    fx.begin_stroke = true;
  }
  return fx;
}

ImageViewModel::Effects ImageViewModel::Drag(int x, int y) {
  Effects fx;
  if (!HasImage()) return fx;
  const ViewGeometry g = Geometry();
  const int ddx = x - last_mouse_.x, ddy = y - last_mouse_.y;
  if (press_code_ == kHitInside) {
    const ViewPoint o = ViewOffset();
    SetViewOffset(o.x + ddx, o.y + ddy);
    last_mouse_ = {x, y};
    fx.repaint = true;
  } else if (press_code_ == kHitOverview) {
    const ViewPoint o = ViewOffset();
    // Moving in the overview shifts the image the opposite way. At zoom 2 and scale 0.1, 3 pixels
    // to the right change the offset by -60.
    SetViewOffset(o.x - ddx * g.zoom / overview().scale, o.y - ddy * g.zoom / overview().scale);
    last_mouse_ = {x, y};
    fx.repaint = true;
  } else if (IsCircleResize(press_code_)) {
    const ViewPoint m = g.ClientToImage(x, y);
    Circle& c = tools_.circle;
    // The radius follows the pointer's distance from the centre, not a delta, so last_mouse_ is
    // not needed here.
    c.radius = std::hypot(m.x - c.cx, m.y - c.cy);
    fx.circle = CircleNotice{c, 1};
    fx.repaint = true;
  } else if (press_code_ == kHitCircleMove) {
    last_mouse_ = {x, y};
    if (CircleMoveStep(tools_.circle, ddx, ddy, g.zoom, g.image_width, g.image_height)) {
      fx.circle = CircleNotice{tools_.circle, 1};
      fx.repaint = true;
    }
  } else if (IsClipEdge(press_code_)) {
    // Advances even when the step is refused, so refused motion is not added to the next delta.
    last_mouse_ = {x, y};
    if (ClipEdgeStep(press_code_, clip_edit_, ddx, ddy, g.zoom, g.image_width, g.image_height)) {
      fx.clip = ClipNotice{static_cast<int>(clip_edit_.x / g.zoom),
                           static_cast<int>(clip_edit_.y / g.zoom),
                           static_cast<int>(clip_edit_.width / g.zoom),
                           static_cast<int>(clip_edit_.height / g.zoom)};
      fx.repaint = true;
    }
  } else if (press_code_ == kHitBrush) {
    // Moves of up to 2 pixels on both axes are skipped without advancing last_brush_, so slow
    // motion adds up until a segment is due.
    if (std::abs(x - last_brush_.x) <= 2 && std::abs(y - last_brush_.y) <= 2) return fx;
    fx.stroke = Segment{last_brush_, {x, y}};
    last_brush_ = {x, y};
    fx.repaint = true;
  }
  return fx;
}

ImageViewModel::Effects ImageViewModel::Release() {
  Effects fx;
  if (!HasImage()) return fx;
  if (IsCircleDrag(press_code_)) {
    fx.circle = CircleNotice{tools_.circle, 0};
  } else if (IsClipEdge(press_code_)) {
    const double z = Zoom();
    tools_.clip = {clip_edit_.x / z, clip_edit_.y / z, clip_edit_.width / z, clip_edit_.height / z};
  } else if (press_code_ == kHitBrush) {
    // Set even if no segment was drawn; PlanStrokeCommit answers an empty dirty rectangle with
    // kDiscard.
    fx.commit_stroke = true;
  }
  press_code_ = kHitNone;
  fx.repaint = true;
  return fx;
}

void ImageViewModel::AddStrokeSegment(PixelPoint from, PixelPoint to) {
  dirty_ = dirty_.Union(PixelRect::Spanned(from, to));
}

}  // namespace VQ::Widgets
