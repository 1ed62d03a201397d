/*
 * Keeps the placement of an image in a client area as an offset and a scale, and derives the rest
 * from them: the quad in device coordinates, the clipped image rectangle and the two limit bars.
 * The client and image sizes must be set before ZoomToFit, which gives the first placement;
 * zooming and panning then change it. Each change of placement has to refresh the derived values,
 * or drawing and hit tests disagree. Limits are held as percentages of the image height, so they
 * keep their place in the picture at any zoom.
 */
#include "velquin/ypr/model/flat_view_geometry.h"

#include <algorithm>
#include <cmath>

namespace bn_panostitch::common_gui {

namespace {
constexpr int kBarHeight = 20;
constexpr float kEdge = 0.9999f;  // a fitted image stops just inside the canvas edge
}  // namespace

ViewRect ClipToClient(const ViewRect& r, int cw, int ch) {
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + r.width, cw), y1 = std::min(r.y + r.height, ch);
  // Rectangles that merely touch the client edge have no area and also give the empty rectangle.
  if (x1 <= x0 || y1 <= y0) return ViewRect{};
  return ViewRect{x0, y0, x1 - x0, y1 - y0};
}

// A bar is tested before the image, since it lies over it. Staying in a state returns kUnchanged,
// so the cursor is set only on a change.
HoverStep NextHover(int state, bool showLimits, bool onBar, bool onImage) {
  switch (state) {
    case 0:
      if (showLimits && onBar) return {2, HoverCursor::kSizeNS};
      if (onImage) return {1, HoverCursor::kUnchanged};
      break;
    case 1:
      if (showLimits && onBar) return {2, HoverCursor::kSizeNS};
      if (!onImage) return {0, HoverCursor::kArrow};
      break;
    case 2:
      if (!onBar) return {onImage ? 1 : 0, HoverCursor::kArrow};
      break;
    default:
      break;
  }
  return {state, HoverCursor::kUnchanged};
}

// Both preset lists must ascend: the searches below stop at the first match.
FlatViewGeometry::FlatViewGeometry() : presets_{20, 40, 60, 80, 100, 120, 140, 160} {}

void FlatViewGeometry::UseStandardZoomPresets() { presets_ = {3, 6, 12, 25, 50, 75, 100, 150}; }

void FlatViewGeometry::SetClientSize(int cw, int ch) {
  cw_ = cw;
  ch_ = ch;
}

// Returns whether the size changed. The placement is not touched, so it still belongs to the old
// size until ZoomToFit runs.
bool FlatViewGeometry::SetImageSize(int iw, int ih) {
  if (iw == iw_ && ih == ih_) return false;
  iw_ = iw;
  ih_ = ih;
  return true;
}

void FlatViewGeometry::ZoomToFit() {
  if (!HasClientSize() || !HasImageSize()) return;
  const double cw = cw_, ch = ch_, iw = iw_, ih = ih_;
  int left = 0, top = 0, width = cw_, height = ch_;
  if (cw / ch > iw / ih) {
    const double hx = (ch * iw) / (cw * ih);
    left = static_cast<int>((1.0 - hx) * cw / 2.0);
    width = static_cast<int>(cw * hx);
    quadRight_ = static_cast<float>(hx);
    quadTop_ = kEdge;
  } else {
    // The image is relatively wider than the client, so it fills the width. For 2000 x 1000 in 800
    // x 800, hy is 0.5, top 200, height 400, and the scale becomes 0.4.
    const double hy = (cw * ih) / (ch * iw);
    top = static_cast<int>((1.0 - hy) * ch / 2.0);
    height = static_cast<int>(ch * hy);
    quadRight_ = kEdge;
    quadTop_ = static_cast<float>(hy);
  }
  quadLeft_ = -quadRight_;
  quadBottom_ = -quadTop_;
  // Zooming and panning replace imageRect_ but leave fitRect_ alone, so overlays tied to the best
  // fit stay put.
  imageRect_ = fitRect_ = ViewRect{left, top, width, height};
  offsetX_ = left;
  offsetY_ = top;
  scale_ = double(width) / iw;
  fitMode_ = true;
  UpdateLimitBars();
}

// Not clipped, unlike imageRect_: when zoomed in, the corners may lie beyond -1 and 1.
void FlatViewGeometry::PlaceQuad(double g) {
  const double hw = cw_ / 2.0, hh = ch_ / 2.0;
  quadLeft_ = static_cast<float>((offsetX_ - hw) / hw);
  quadRight_ = static_cast<float>((iw_ * g + offsetX_ - hw) / hw);
  quadTop_ = static_cast<float>((hh - offsetY_) / hh);
  quadBottom_ = static_cast<float>((hh - offsetY_ - ih_ * g) / hh);
}

ViewRect FlatViewGeometry::DisplayedRect() const {
  return ClipToClient(ViewRect{static_cast<int>(offsetX_), static_cast<int>(offsetY_),
                               static_cast<int>(iw_ * scale_), static_cast<int>(ih_ * scale_)},
                      cw_, ch_);
}

bool FlatViewGeometry::SetZoom(double percent, int ax, int ay) {
  if (!HasClientSize() || !HasImageSize() || !imageRect_.Contains(ax, ay) || percent <= 0)
    return false;
  // Keeps the image point under (ax, ay) in place. With offset 100, anchor 300 and a scale going
  // from 0.5 to 1, k is 2 and the offset becomes -100; image pixel 400 is under the anchor before
  // and after.
  const double g = percent / 100.0, k = g / scale_;
  offsetX_ = (offsetX_ - ax) * k + ax;
  offsetY_ = (offsetY_ - ay) * k + ay;
  PlaceQuad(g);
  scale_ = g;
  imageRect_ = DisplayedRect();
  fitMode_ = false;
  UpdateLimitBars();
  return true;
}

int FlatViewGeometry::CurrentPercent() const { return static_cast<int>(scale_ * 100.0); }

int FlatViewGeometry::PresetAbove() const {
  const int c = CurrentPercent();
  for (int p : presets_)
    if (p > c) return p;
  // 0 means that no preset is larger; SetZoom refuses it.
  return 0;
}

int FlatViewGeometry::PresetBelow() const {
  const int c = CurrentPercent();
  for (auto it = presets_.rbegin(); it != presets_.rend(); ++it)
    if (*it < c) return *it;
  return 0;
}

int FlatViewGeometry::WheelPreset(int steps) const {
  if (presets_.empty()) return 0;
  const int c = CurrentPercent();
  const int count = static_cast<int>(presets_.size());
  int i = 0;
  while (i < count && presets_[i] < c) ++i;
  // From 60 in the first list, one step gives 80 and one step back 40. Above the whole list i
  // equals count, so a step back gives the last preset, and the clamp holds both ends.
  return presets_[std::clamp(i + steps, 0, count - 1)];
}

int FlatViewGeometry::PresetAt(int index) const {
  if (index < 0 || index >= static_cast<int>(presets_.size())) return 0;
  return presets_[index];
}

// The centre of the visible part, as imageRect_ is clipped to the client.
ViewPoint FlatViewGeometry::ImageCentre() const {
  return {imageRect_.x + imageRect_.width / 2, imageRect_.y + imageRect_.height / 2};
}

void FlatViewGeometry::StartPan(int mx, int my) {
  // The anchor is the pointer's distance from the image corner; PanTo subtracts it again, so the
  // picked point follows the pointer.
  panAnchor_ = {mx - static_cast<int>(offsetX_), my - static_cast<int>(offsetY_)};
}

void FlatViewGeometry::PanTo(int mx, int my) {
  offsetX_ = mx - panAnchor_.x;
  offsetY_ = my - panAnchor_.y;
  PlaceQuad(scale_);
  fitMode_ = false;
  UpdateLimitBars();
}

// PanTo leaves imageRect_ as it was, so hit tests use the old place until this runs.
void FlatViewGeometry::EndPan() {
  imageRect_ = DisplayedRect();
  UpdateLimitBars();
}

void FlatViewGeometry::UpdateLimitBars() {
  // The span is negative because device y falls towards the bottom. With a quad from 0.5 to -0.5,
  // a ceiling of 25 percent lies at 0.25; in a client 800 high its bar starts at y = 290.
  const float span = quadBottom_ - quadTop_;
  ceilLine_ = std::min(quadTop_, static_cast<float>(quadTop_ + span * ceilPercent_ / 100.0));
  floorLine_ = std::max(quadBottom_, static_cast<float>(quadTop_ + span * floorPercent_ / 100.0));
  const int x = static_cast<int>(offsetX_), w = static_cast<int>(iw_ * scale_);
  ceilBar_ = ClipToClient(
      ViewRect{x, static_cast<int>((1.0 - ceilLine_) * ch_ / 2.0 - kBarHeight / 2), w, kBarHeight},
      cw_, ch_);
  floorBar_ = ClipToClient(
      ViewRect{x, static_cast<int>((1.0 - floorLine_) * ch_ / 2.0 - kBarHeight / 2), w,
               kBarHeight},
      cw_, ch_);
}

int FlatViewGeometry::BarAt(int x, int y) const {
  // Where the bars overlap, the floor bar wins.
  if (floorBar_.Contains(x, y)) return 1;
  if (ceilBar_.Contains(x, y)) return 0;
  return -1;
}

double FlatViewGeometry::MinimumGapPercent() const {
  // Three image pixels as a percentage: 0.3 for a height of 1000. The cap applies to images less
  // than three pixels high.
  return ih_ > 0 ? std::min(100.0, 300.0 / ih_) : 0.0;
}

void FlatViewGeometry::StartLimitDrag(int bar, int my) {
  draggedBar_ = bar == 1 ? 1 : 0;
  dragStartY_ = my;
}

void FlatViewGeometry::DragLimit(int my) {
  if (!HasImageSize() || scale_ <= 0) return;
  // Measured from the start of the drag, so repeated motions do not add up. For a height of 1000
  // at scale 0.4, 40 client pixels make 10 percent.
  const double delta = (my - dragStartY_) * 100.0 / (ih_ * scale_);
  const double gap = MinimumGapPercent();
  if (draggedBar_ == 1)
    floorPercent_ = std::min(100.0, std::max(floorStart_ + delta, ceilPercent_ + gap));
  else
    ceilPercent_ = std::max(0.0, std::min(ceilStart_ + delta, floorPercent_ - gap));
  UpdateLimitBars();
}

// Makes the reached limits the starting values of the next drag; without this it would jump back
// to the old ones.
void FlatViewGeometry::EndLimitDrag() {
  ceilStart_ = ceilPercent_;
  floorStart_ = floorPercent_;
  dragStartY_ = 0;
  UpdateLimitBars();
}

ViewRect FlatViewGeometry::LimitRect() const {
  // Limits of 10 and 90 percent on a height of 1000 give top 100 and height 798. The height never
  // falls below 1.
  const int height =
      static_cast<int>((floorPercent_ - ceilPercent_) * ih_ / 100.0 - 2.0);
  return ViewRect{0, static_cast<int>(ih_ * ceilPercent_ / 100.0), iw_, std::max(1, height)};
}

ViewPoint FlatViewGeometry::ClientToImage(int x, int y) const {
  if (scale_ <= 0) return {};
  return {static_cast<int>((x - offsetX_) / scale_), static_cast<int>((y - offsetY_) / scale_)};
}

// The place is given in fractions of the whole quad, 0 at its left and top and 1 at its right and
// bottom, so an overlay moves and grows with the image.
Quad FlatViewGeometry::OverlayQuad(const OverlayPlace& p) const {
  const float w = quadRight_ - quadLeft_, h = quadBottom_ - quadTop_;
  return {static_cast<float>(quadLeft_ + w * p.left), static_cast<float>(quadLeft_ + w * p.right),
          static_cast<float>(quadTop_ + h * p.top), static_cast<float>(quadTop_ + h * p.bottom)};
}

}  // namespace bn_panostitch::common_gui
