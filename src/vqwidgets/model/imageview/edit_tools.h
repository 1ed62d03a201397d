#pragma once
// The editing tools of vqImageCtrl apart from any window: the hit-test table (fisheye circle,
// clip rectangle, overview box, mask brush), the limits of clip-rectangle edits, the brush
// colours and the plan of a brush-stroke commit. GUI thread only.
#include "vqwidgets/model/imageview/view_geometry.h"

namespace VQ::Widgets {

// Hit codes; the press code of a drag is the hit code of its press.
enum HitCode : int {
  kHitNone = 0,
  kHitClipTop = 1,
  kHitClipRight = 2,
  kHitClipBottom = 4,
  kHitClipLeft = 8,
  kHitInside = 16,  // inside the clip rectangle, or on the image while the circle is edited
  kHitCaption = 32,
  kHitOverview = 64,
  kHitCircleNorthSouth = 128,
  kHitCircleEastWest = 256,
  kHitCircleNwSe = 512,
  kHitCircleNeSw = 1024,
  kHitCircleMove = 2048,
  kHitBrush = 4096,
};

inline bool IsClipEdge(int code) {
  return code == kHitClipTop || code == kHitClipRight || code == kHitClipBottom ||
         code == kHitClipLeft;
}
inline bool IsCircleResize(int code) {
  return code == kHitCircleNorthSouth || code == kHitCircleEastWest || code == kHitCircleNwSe ||
         code == kHitCircleNeSw;
}
inline bool IsCircleDrag(int code) { return IsCircleResize(code) || code == kHitCircleMove; }

// Edit modes.
enum EditMode : int { kEditView = 0, kEditCircle = 1, kEditMask = 2 };

struct Circle {
  double cx = 0, cy = 0, radius = 0;
};

struct ClipRect {
  double x = 0, y = 0, width = 1, height = 1;
};

// What the hit test looks at besides the view geometry.
struct ToolState {
  int edit_mode = kEditCircle;
  bool circle_shown = false;
  Circle circle;
  bool clip_shown = false;
  ClipRect clip;  // image pixels
};

// The circle rules: on the line (moving it or one of the handles), else 16 on the image, else 0.
int CircleHitCode(const ViewGeometry& g, const Circle& c, double px, double py);
// The clip rectangle's five-pixel edge bands (corners are 0).
int ClipHitCode(const ViewGeometry& g, const ClipRect& r, double px, double py);
// The whole table; `overview` is the overview layout of the view's image (the box shows when
// the zoomed image does not fit).
int HitTest(const ViewGeometry& g, const OverviewLayout& overview, const ToolState& tools,
            double px, double py);

// One motion step of an edge drag of the rectangle being edited (zoomed pixels) by the mouse
// delta (ddx, ddy). True, with `edited` changed, when the result is at least 256 x 128 image
// pixels, at most 20:1 and inside the image; otherwise `edited` is left alone.
bool ClipEdgeStep(int code, ClipRect& edited, double ddx, double ddy, double zoom,
                  int image_width, int image_height);

// A circle moved by the mouse delta (client pixels) stays only when its centre, truncated toward
// zero, lies on the image.
bool CircleMoveStep(Circle& circle, double ddx, double ddy, double zoom, int image_width,
                    int image_height);

// Brush colours by type: 1 white, 2 blue, any other red; the stamp of type 3 is transparent.
struct BrushColour {
  unsigned char red, green, blue;
};
BrushColour BrushTypeColour(int type);
inline constexpr unsigned char kBrushAlpha = 126;
unsigned char BrushStampAlpha(int type);

// What a commit of the strokes painted on the overlay does.
struct StrokeCommitPlan {
  enum Kind {
    kDiscard,  // nothing to write: the overlay and dirty rectangle are cleared
    kKeep,     // the strokes lie outside the drawn image: nothing changes until the next press
    kWrite,    // the overlay part is pasted into the mask at the image rectangle
  };
  Kind kind = kDiscard;
  PixelRect image_rect;    // image pixels
  PixelRect overlay_part;  // overlay pixels
};
// `dirty` is the strokes' bounding rectangle (client pixels), grown by the brush size; the
// overlay holds the visible part `parts.image` at overlay_width x overlay_height pixels.
StrokeCommitPlan PlanStrokeCommit(const PixelRect& dirty, int brush_size, const VisibleParts& parts,
                                  const ViewGeometry& g, int overlay_width, int overlay_height);

}  // namespace VQ::Widgets
