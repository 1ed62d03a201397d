#pragma once
// The geometry of the flat preview, without GL or windows: where the image lies in the canvas
// (window pixels and normalised device coordinates), the best fit, zoom about an anchor, the
// preset steps and the wheel, panning, the ceiling and floor limit lines with their grab bars,
// the crop rectangle they give, and the hover states of the pointer. The container
// (pano_container.h) holds one and draws what it says.
//
// Sizes: client cw x ch (window pixels), image iw x ih (image pixels). Normalised device
// coordinates run -1 .. 1 with y up; window pixels with y down.
//
// Threads: one thread at a time (the GUI thread).
#include <vector>

namespace bn_panostitch::common_gui {

// A pixel rectangle; empty when width or height is not positive.
struct ViewRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Contains(int px, int py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
  bool operator==(const ViewRect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};
// r clipped to (0, 0, cw, ch); an empty rectangle when nothing is left.
ViewRect ClipToClient(const ViewRect& r, int cw, int ch);

struct ViewPoint {
  int x = 0, y = 0;
  bool operator==(const ViewPoint& o) const { return x == o.x && y == o.y; }
};

// What a hover step does to the pointer.
enum class HoverCursor { kUnchanged, kArrow, kSizeNS };
struct HoverStep {
  int state;  // 0 outside, 1 over the image, 2 over a limit bar
  HoverCursor cursor;
};
// The hover table: from `state`, with the pointer on a bar and/or on the image.
HoverStep NextHover(int state, bool showLimits, bool onBar, bool onImage);

// An overlay patch placed as fractions of the image (left, top, right, bottom).
struct OverlayPlace {
  double left = 0, top = 0, right = 0, bottom = 0;
};
// Its quad in normalised device coordinates.
struct Quad {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class FlatViewGeometry {
 public:
  FlatViewGeometry();

  // 20, 40 ... 160 at construction; the panel's presets are 3, 6, 12, 25, 50, 75, 100, 150.
  void UseStandardZoomPresets();
  const std::vector<int>& zoomPresets() const { return presets_; }

  void SetClientSize(int cw, int ch);
  // Stores a new image size; true when it differs from the stored one.
  bool SetImageSize(int iw, int ih);
  bool HasClientSize() const { return cw_ > 0 && ch_ > 0; }
  bool HasImageSize() const { return iw_ > 0 && ih_ > 0; }

  // The best fit of the image into the client area (both sizes non-zero).
  void ZoomToFit();
  // Zoom to `percent` about the window point (ax, ay): false (nothing changed) unless the
  // sizes are known and the anchor lies inside the image rectangle.
  bool SetZoom(double percent, int ax, int ay);
  // The current zoom in percent, truncated.
  int CurrentPercent() const;
  // The first preset above the current zoom, the last one below it; 0 when there is none.
  int PresetAbove() const;
  int PresetBelow() const;
  // The preset a wheel turn of `steps` notches (positive away from the user) goes to.
  int WheelPreset(int steps) const;
  // The preset at `index`; 0 for an index out of range.
  int PresetAt(int index) const;
  // The centre of the image rectangle.
  ViewPoint ImageCentre() const;

  // Panning: the pointer's offset from the image corner at the start, then each position.
  void StartPan(int mx, int my);
  void PanTo(int mx, int my);
  void EndPan();

  // The limit lines and bars from the percentages and the current placement.
  void UpdateLimitBars();
  // The bar under window point (x, y): 1 the floor bar (it wins where both hold the point),
  // 0 the ceiling bar, -1 none.
  int BarAt(int x, int y) const;
  // A bar drag: the bar (0 ceiling, 1 floor) and the pointer's row at the start, each row
  // after, and the end, which makes the reached percentages the new starts. The two lines stay
  // at least three image rows apart, so that the crop rectangle keeps a height of at least 1.
  void StartLimitDrag(int bar, int my);
  void DragLimit(int my);
  void EndLimitDrag();
  // The crop rectangle of the limits in image pixels: (0, ih c / 100, iw, (f - c) ih / 100 - 2)
  // truncated, at least 1 high.
  ViewRect LimitRect() const;

  // Window point -> image point: ((x - offsetX) / scale, (y - offsetY) / scale), truncated.
  ViewPoint ClientToImage(int x, int y) const;
  Quad OverlayQuad(const OverlayPlace& place) const;
  Quad ImageQuad() const { return {quadLeft_, quadRight_, quadTop_, quadBottom_}; }

  int clientWidth() const { return cw_; }
  int clientHeight() const { return ch_; }
  int imageWidth() const { return iw_; }
  int imageHeight() const { return ih_; }
  double offsetX() const { return offsetX_; }
  double offsetY() const { return offsetY_; }
  double scale() const { return scale_; }
  bool fitMode() const { return fitMode_; }
  const ViewRect& imageRect() const { return imageRect_; }
  const ViewRect& fitRect() const { return fitRect_; }
  float quadLeft() const { return quadLeft_; }
  float quadRight() const { return quadRight_; }
  float quadTop() const { return quadTop_; }
  float quadBottom() const { return quadBottom_; }
  double ceilPercent() const { return ceilPercent_; }
  double floorPercent() const { return floorPercent_; }
  float ceilLine() const { return ceilLine_; }
  float floorLine() const { return floorLine_; }
  const ViewRect& ceilBar() const { return ceilBar_; }
  const ViewRect& floorBar() const { return floorBar_; }
  int draggedBar() const { return draggedBar_; }

 private:
  // The quad corners from the offsets and the zoom factor g.
  void PlaceQuad(double g);
  ViewRect DisplayedRect() const;
  double MinimumGapPercent() const;

  int cw_ = 0, ch_ = 0, iw_ = 0, ih_ = 0;
  float quadLeft_ = -1, quadRight_ = 1, quadBottom_ = -1, quadTop_ = 1;
  double offsetX_ = 0, offsetY_ = 0;
  double scale_ = 1;
  bool fitMode_ = false;
  ViewRect imageRect_, fitRect_;
  ViewPoint panAnchor_;
  double ceilStart_ = 0, floorStart_ = 100;
  double ceilPercent_ = 0, floorPercent_ = 100;
  float ceilLine_ = 1, floorLine_ = -1;
  int dragStartY_ = 0;
  int draggedBar_ = 0;
  ViewRect ceilBar_, floorBar_;
  std::vector<int> presets_;
};

}  // namespace bn_panostitch::common_gui
