/*
 * Decides which editing tool a client point hits, checks each step of a drag against the image
 * limits, and works out where painted strokes land in the mask. Hit tests convert between client,
 * zoomed and image pixels with the view geometry, so the handle tolerance stays five screen pixels
 * at any zoom. The step functions work on a candidate and store it when it passes, so a refused
 * step leaves the shape as it was. The functions keep no state of their own; the caller owns the
 * shapes.
 */
#include "vqwidgets/model/imageview/edit_tools.h"

#include <algorithm>
#include <cmath>

namespace VQ::Widgets {

int CircleHitCode(const ViewGeometry& g, const Circle& c, double px, double py) {
  const ViewPoint m = g.ClientToImage(px, py);
  const double dx = m.x - c.cx, dy = m.y - c.cy;
  const double r = std::sqrt(dx * dx + dy * dy);
  const double radius = c.radius;
  const double t = 5 / g.zoom;  // five screen pixels
  if (std::fabs(radius - r) < t) {
    // Away from both axes through the centre the line moves the circle; near an axis it resizes.
    // The diagonal handles below are reached on circles small against the tolerance: at zoom 1
    // with radius 6, an offset of (4, -4) is within 5 of both axes but fits neither axis test, so
    // it gives kHitCircleNeSw.
    if (std::fabs(dx) >= t && std::fabs(dy) >= t) return kHitCircleMove;
    const double s = std::sqrt(3.0) / 2 * radius;
    if (std::fabs(dx) > s && std::fabs(dy) < radius / 2) return kHitCircleEastWest;
    if (std::fabs(dx) < radius / 2 && std::fabs(dy) > s) return kHitCircleNorthSouth;
    const bool opposite = (dx > 0 && dy < 0) || (dx < 0 && dy > 0);
    return opposite ? kHitCircleNeSw : kHitCircleNwSe;
  }
  return g.IsClientPointOnImage(px, py) ? kHitInside : kHitNone;
}

// Works on offsets from the rectangle's corner, truncated to whole zoomed pixels. For a 400 x 200
// zoomed rectangle the top band is dy 1 to 5 with dx 5 to 395, the left band dx 0 to 5 and the
// right band dx 395 to 400 with dy 6 to 195, and the bottom band dy 196 to 199.
int ClipHitCode(const ViewGeometry& g, const ClipRect& r, double px, double py) {
  const double z = g.zoom;
  const int rw = static_cast<int>(r.width * z), rh = static_cast<int>(r.height * z);
  const int dx = static_cast<int>(px - (r.x * z - g.OriginX()));
  const int dy = static_cast<int>(py - (r.y * z - g.OriginY()));
  const bool mid_rows = dy > 5 && dy <= rh - 5;
  const bool mid_columns = dx >= 5 && dx <= rw - 5;
  if (dy > 0 && dy <= 5 && mid_columns) return kHitClipTop;
  if (mid_rows && dx >= rw - 5 && dx <= rw) return kHitClipRight;
  if (mid_rows && dx >= 0 && dx <= 5) return kHitClipLeft;
  if (mid_rows && dx > 5 && dx < rw - 5) return kHitInside;
  if (dy < rh && mid_columns && ((dy > 5 && dy > rh - 5) || (rh - 5 <= dy && dy <= 0))) {
    return kHitClipBottom;
  }
  return kHitNone;
}

int HitTest(const ViewGeometry& g, const OverviewLayout& overview, const ToolState& tools,
            double px, double py) {
  if (!g.HasImage()) return kHitNone;
  // The overview box is drawn over the image, so it is tested before the tools; otherwise a brush
  // in mask mode would take its clicks.
  if (g.NeedsScrollbars()) {
    if (OverviewLayout::CaptionStrip(g.client_width).Contains(px, py)) return kHitCaption;
    if (overview.ImageRect(g.client_width).Contains(px, py)) return kHitOverview;
  }
  // In mask mode the rest of the window belongs to the brush, on or off the image.
  if (tools.edit_mode == kEditMask) return kHitBrush;
  if (tools.circle_shown && tools.edit_mode == kEditCircle) {
    return CircleHitCode(g, tools.circle, px, py);
  }
  if (tools.clip_shown) return ClipHitCode(g, tools.clip, px, py);
  return kHitNone;
}

bool ClipEdgeStep(int code, ClipRect& edited, double ddx, double ddy, double z, int w, int h) {
  ClipRect e = edited;
  switch (code) {
    case kHitClipRight:
      e.width += ddx;
      break;
    case kHitClipBottom:
      e.height += ddy;
      break;
    case kHitClipTop:
      // Position and size change by opposite amounts so that the opposite edge stays put: y 100
      // and height 300 moved by 10 become 110 and 290, still ending at 400. The left edge works
      // the same way.
      e.y += ddy;
      e.height -= ddy;
      break;
    case kHitClipLeft:
      e.x += ddx;
      e.width -= ddx;
      break;
    default:
      return false;
  }
  if (e.height / z - 128 < kZoomTolerance) return false;
  if (e.width / z - 256 < kZoomTolerance) return false;
  if (e.width / e.height - 20 > kZoomTolerance) return false;
  const PixelRect r{static_cast<int>(e.x / z), static_cast<int>(e.y / z),
                    static_cast<int>(e.width / z), static_cast<int>(e.height / z)};
  if (!PixelRect{0, 0, w, h}.ContainsRect(r)) return false;
  edited = e;
  return true;
}

bool CircleMoveStep(Circle& circle, double ddx, double ddy, double z, int w, int h) {
  const double cx = circle.cx + ddx / z, cy = circle.cy + ddy / z;
  // The centre alone is tested, so the circle itself may reach past the image.
  if (!PixelRect{0, 0, w, h}.Contains(static_cast<int>(cx), static_cast<int>(cy))) return false;
  circle.cx = cx;
  circle.cy = cy;
  return true;
}

BrushColour BrushTypeColour(int type) {
  switch (type) {
    case 1:
      return {255, 255, 255};
    case 2:
      return {0, 0, 255};
    default:
      return {255, 0, 0};
  }
}

unsigned char BrushStampAlpha(int type) { return type == 3 ? 0 : kBrushAlpha; }

StrokeCommitPlan PlanStrokeCommit(const PixelRect& dirty, int brush_size, const VisibleParts& parts,
                                  const ViewGeometry& g, int overlay_width, int overlay_height) {
  StrokeCommitPlan plan;
  if (dirty.IsEmpty() || parts.IsEmpty() || overlay_width <= 0 || overlay_height <= 0) return plan;
  // Strokes are recorded as pen positions without the pen's width, so the rectangle is grown by
  // the brush size before it is cut to the drawn image.
  const PixelRect q = parts.client.Intersect(dirty.Inflated(brush_size));
  if (q.IsEmpty()) {
    plan.kind = StrokeCommitPlan::kKeep;
    return plan;
  }
  const double ox = g.OriginX(), oy = g.OriginY(), z = g.zoom;
  const int x0 = static_cast<int>((q.x + ox) / z), y0 = static_cast<int>((q.y + oy) / z);
  // The extra pixel takes in an image pixel that is covered in part. With origin 0 and zoom 0.5, a
  // left of 10 and a Right() of 30 give x 20 and width 61 - 20 = 41.
  const PixelRect changed{x0, y0, static_cast<int>((q.Right() + ox) / z) + 1 - x0,
                          static_cast<int>((q.Bottom() + oy) / z) + 1 - y0};
  const PixelRect rect = changed.Intersect(parts.image);
  if (rect.IsEmpty()) return plan;
  // Overlay pixels per image pixel. An overlay 400 wide for 1600 image pixels gives 0.25, so a
  // rectangle 3 pixels wide truncates to 0 and needs the minimum of one below.
  const double a = static_cast<double>(overlay_width) / parts.image.width;
  const double b = static_cast<double>(overlay_height) / parts.image.height;
  PixelRect part{static_cast<int>((rect.x - parts.image.x) * a),
                 static_cast<int>((rect.y - parts.image.y) * b), static_cast<int>(rect.width * a),
                 static_cast<int>(rect.height * b)};
  // An overlay taken from the reduced copy has fewer pixels than the image rectangle: keep at
  // least one, inside the overlay.
  part = PixelRect{part.x, part.y, std::max(part.width, 1), std::max(part.height, 1)}.Intersect(
      PixelRect{0, 0, overlay_width, overlay_height});
  if (part.IsEmpty()) return plan;
  plan.kind = StrokeCommitPlan::kWrite;
  plan.image_rect = rect;
  plan.overlay_part = part;
  return plan;
}

}  // namespace VQ::Widgets
