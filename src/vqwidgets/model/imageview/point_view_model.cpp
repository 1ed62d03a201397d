/*
 * Turns mouse, key and list input on a zoomed image into changes of the points and the pick state,
 * and hands back what the window has to do. Points are stored in image pixels and the mouse in
 * client pixels, so each handler converts through a fresh Geometry(). Press decides what a gesture
 * is about by setting hit_area_ and pick_state_; Drag and Release act on those two, and Release
 * ends the gesture. PointsToDraw and MagnifierNow read the same state and change nothing.
 */
#include "vqwidgets/model/imageview/point_view_model.h"

#include <algorithm>
#include <array>
#include <utility>

namespace VQ::Widgets {

namespace {

// The position in the table is the point's colour, so reordering entries recolours existing
// points. Too few entries would still compile and leave the rest black.
constexpr std::array<Rgb, kPointColourCount> kPointColours = {{
    {128, 128, 0}, {0, 128, 0},     {0, 128, 128},   {0, 0, 128},     {128, 0, 128},
    {128, 128, 64}, {0, 64, 64},    {0, 128, 255},   {0, 64, 128},    {64, 0, 255},
    {128, 64, 0},  {255, 255, 0},   {128, 0, 0},     {0, 255, 255},   {0, 0, 255},
    {255, 0, 255}, {255, 255, 128}, {0, 255, 128},   {128, 255, 255}, {128, 128, 255},
    {255, 0, 128}, {255, 128, 64},
}};

// Steps are in image pixels, so at zoom 0.5 a plain arrow key moves the point 2.5 client pixels.
constexpr int kArrowStep = 5, kArrowStepCtrl = 1;

}  // namespace

// The second modulo brings negative indices into range: -1 gives 21, and 22 wraps to 0.
Rgb PointTableColour(int index) {
  const int i = ((index % kPointColourCount) + kPointColourCount) % kPointColourCount;
  return kPointColours[i];
}

Rgb PointColour(int index, int set) { return set != 0 ? PointTableColour(index) : Rgb{0, 255, 0}; }

// For example (0, 255, 255) has a luma of about 179 and takes black text, while (128, 128, 0) has
// about 113 and takes white.
bool LabelTextIsBlack(Rgb c) { return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue >= 128; }

PointViewModel::PointViewModel(ClientSizeSource client) : ZoomedViewModel(std::move(client)) {}

void PointViewModel::SetImageSize(int width, int height) {
  SetImageSizeOnly(width, height);
  pick_state_ = kPickIdle;
  hit_area_ = kAreaImage;
  left_down_ = false;
  placed_by_press_ = false;
}

// The caption strip lies inside the box, so it has to be tested first. With a client 400 wide the
// box covers columns 250 to 399 and the strip 251 to 398.
int PointViewModel::HitArea(int x, int y) const {
  if (!HasImage() || !IsOverviewShown()) return kAreaImage;
  const int cw = Geometry().client_width;
  if (OverviewLayout::CaptionStrip(cw).Contains(x, y)) return kAreaCaption;
  if (OverviewLayout::Box(cw).Contains(x, y)) {
    return ViewportOnClient().Contains(x, y) ? kAreaViewport : kAreaOverview;
  }
  return kAreaImage;
}

PointViewModel::Cursor PointViewModel::CursorForArea(int area) {
  switch (area) {
    case kAreaCaption:
      return Cursor::kArrow;
    case kAreaViewport:
    case kAreaOverview:
      return Cursor::kOpenHand;
    default:
      return Cursor::kCrosshair;
  }
}

// The box goes right of and below the point, and flips on either axis separately when the image
// ends too soon there. For a point at client x 100 it starts at 102, or at 79 when x 122 is off
// the image.
PixelRect PointViewModel::LabelBox(ViewPoint p) const {
  const ViewGeometry g = Geometry();
  const int left = g.IsClientPointOnImage(p.x + 22, p.y) ? static_cast<int>(p.x) + 2
                                                          : static_cast<int>(p.x) - 21;
  const int top = g.IsClientPointOnImage(p.x, p.y + 17) ? static_cast<int>(p.y) + 2
                                                         : static_cast<int>(p.y) - 16;
  return {left, top, 20, 15};
}

// Searches from the highest index down, so the later point wins where boxes overlap. Only
// kFindLabel writes *index, which may be null.
int PointViewModel::FindPointAt(int x, int y, int* index) const {
  const ViewGeometry g = Geometry();
  if (!g.IsClientPointOnImage(x, y)) return kFindOffImage;
  const PixelRect image{0, 0, g.image_width, g.image_height};
  for (int i = static_cast<int>(points_.size()) - 1; i >= 0; --i) {
    const PickPoint& p = points_[i];
    if (!image.Contains(static_cast<int>(p.x), static_cast<int>(p.y))) continue;
    // The label box is the target, not the point itself: the box starts 2 pixels away, so a click
    // exactly on the point counts as free.
    if (LabelBox(g.ImageToClient(p.x, p.y)).Contains(x, y)) {
      if (index) *index = i;
      return kFindLabel;
    }
  }
  return kFindFree;
}

// A selection past the new end first moves to the last point (5 becomes 2 with three points, -1
// with none). If it was picked it is then dropped, since its index may now mean another point.
void PointViewModel::SetPoints(const std::vector<PickPoint>& points) {
  points_ = points;
  const int count = static_cast<int>(points_.size());
  if (selected_ >= count) selected_ = count - 1;
  if (pick_state_ == kPickSelected) {
    pick_state_ = kPickIdle;
    selected_ = -1;
  }
}

bool PointViewModel::CentreIfOutside(double x, double y) {
  const ViewGeometry g = Geometry();
  const ViewPoint c = g.ImageToClient(x, y);
  if (PixelRect{0, 0, g.client_width, g.client_height}.Contains(c.x, c.y)) return false;
  CentreOn(x, y);
  return true;
}

// Works without an image too; only the centring is left out then.
bool PointViewModel::SelectPoint(unsigned index) {
  if (index >= points_.size()) return false;
  selected_ = static_cast<int>(index);
  pick_state_ = kPickSelected;
  if (HasImage()) CentreIfOutside(points_[index].x, points_[index].y);
  return true;
}

// Takes the coordinates as given and reports no action, unlike MoveSelectedPoint. Setting `set` to
// 1 moves the point from green to its table colour.
bool PointViewModel::SetSelectedPoint(int x, int y) {
  if (!HasValidSelection()) return false;
  points_[selected_] = {static_cast<double>(x), static_cast<double>(y), 1};
  return true;
}

// Leaves a placed current point alone, because only the picked state is undone.
void PointViewModel::Deselect() {
  if (pick_state_ != kPickSelected) return;
  pick_state_ = kPickIdle;
  selected_ = -1;
}

void PointViewModel::SetCurrentPoint(double x, double y) {
  if (HasImage()) {
    current_ = {std::clamp(x, 0.0, static_cast<double>(image_width())),
                std::clamp(y, 0.0, static_cast<double>(image_height()))};
    CentreIfOutside(x, y);
  } else {
    current_ = {x, y};
  }
  pick_state_ = kPickPlaced;
}

// A target outside the image is refused, not clamped: in an image 100 wide, a point at x 98 stays
// there on a step of 5. An empty result means nothing changed, so no notification goes out.
std::optional<PointAction> PointViewModel::MoveSelectedPoint(ViewPoint m) {
  if (!HasValidSelection() || !HasImage()) return std::nullopt;
  if (!PixelRect{0, 0, image_width(), image_height()}.Contains(static_cast<int>(m.x),
                                                                static_cast<int>(m.y))) {
    return std::nullopt;
  }
  PickPoint& p = points_[selected_];
  if (p.x == m.x && p.y == m.y) return std::nullopt;
  p = {m.x, m.y, 1};
  return PointAction{PointAction::kMoved, m.x, m.y, selected_};
}

PointViewModel::Effects PointViewModel::Hover(int x, int y) {
  Effects fx;
  mouse_inside_ = true;
  mouse_ = {x, y};
  if (!HasImage()) return fx;
  // This replaces the area chosen by Press, so moves with the button held must go to Drag or the
  // gesture loses its target.
  hit_area_ = HitArea(x, y);
  fx.cursor = CursorForArea(hit_area_);
  fx.repaint = true;
  return fx;
}

PointViewModel::Effects PointViewModel::Press(int x, int y) {
  Effects fx;
  mouse_inside_ = true;
  mouse_ = {x, y};
  if (!HasImage()) return fx;
  left_down_ = true;
  placed_by_press_ = false;
  hit_area_ = HitArea(x, y);
  if (hit_area_ == kAreaCaption) {
    fx.cursor = Cursor::kArrow;
  } else if (hit_area_ != kAreaImage) {
    fx.cursor = Cursor::kClosedHand;
  } else if (IsClientPointOnImage(x, y)) {
    int index = -1;
    // The find result is stored directly as the pick state. This relies on kFindLabel equalling
    // kPickSelected and kFindFree equalling kPickPlaced, so the two enums must change together.
    pick_state_ = FindPointAt(x, y, &index);
    fx.cursor = Cursor::kCrosshair;
    if (pick_state_ == kFindLabel) {
      selected_ = index;
      const ViewPoint c = Geometry().ImageToClient(points_[index].x, points_[index].y);
      // Keeps the distance from point to mouse so that the point does not jump when dragged.
      // Grabbed at x 110 with the point at 100, a drag to 130 puts it at 120.
      grab_ = {static_cast<int>(x - c.x), static_cast<int>(y - c.y)};
      fx.action = PointAction{PointAction::kSelected, 0, 0, index};
    } else {
      selected_ = -1;
      const ViewPoint m = Geometry().ClientToImage(x, y);
      current_ = m;
      placed_by_press_ = true;
    }
  }
  last_mouse_ = {x, y};
  fx.repaint = true;
  return fx;
}

// Presses on the caption or on the overview outside the viewport match no branch, so dragging from
// there only repaints.
PointViewModel::Effects PointViewModel::Drag(int x, int y) {
  Effects fx;
  mouse_inside_ = true;
  mouse_ = {x, y};
  if (!HasImage()) return fx;
  fx.repaint = true;
  const ViewGeometry g = Geometry();
  if (hit_area_ == kAreaImage && pick_state_ == kPickSelected) {
    const int qx = x - grab_.x, qy = y - grab_.y;
    if (g.IsClientPointOnImage(qx, qy)) fx.action = MoveSelectedPoint(g.ClientToImage(qx, qy));
  } else if (hit_area_ == kAreaImage && pick_state_ == kPickPlaced) {
    if (g.IsClientPointOnImage(x, y)) current_ = g.ClientToImage(x, y);
  } else if (hit_area_ == kAreaViewport) {
    const ViewPoint o = ViewOffset();
    // One overview pixel is 1 / scale image pixels, hence zoom / scale zoomed pixels. At zoom 2
    // and scale 0.1, moving 3 pixels right lowers the offset by 60, which shifts the view right.
    const double k = g.zoom / overview().scale;
    SetViewOffset(o.x + (last_mouse_.x - x) * k, o.y + (last_mouse_.y - y) * k);
    // Each pan step is measured from the previous one, so the position must advance here or
    // movement would be added repeatedly.
    last_mouse_ = {x, y};
  }
  return fx;
}

// The action is built before the gesture's flags are cleared, as it depends on them. Releasing a
// selected point sends nothing: Press and Drag have already reported it.
PointViewModel::Effects PointViewModel::Release() {
  Effects fx;
  if (!HasImage()) return fx;
  // Only a press that placed the current point reports it: a click on the grey margin around
  // the image places nothing.
  if (pick_state_ == kPickPlaced && hit_area_ == kAreaImage && placed_by_press_) {
    fx.action = PointAction{PointAction::kPlaced, current_.x, current_.y, -1};
  }
  fx.repaint = true;
  hit_area_ = kAreaImage;
  left_down_ = false;
  placed_by_press_ = false;
  return fx;
}

// The pick state stays, so the magnifier can fall back from the mouse to the point.
PointViewModel::Effects PointViewModel::Leave() {
  Effects fx;
  mouse_inside_ = false;
  if (!HasImage()) return fx;
  hit_area_ = kAreaImage;
  fx.repaint = true;
  return fx;
}

// Delete only reports the index; points_ is unchanged here.
PointViewModel::Effects PointViewModel::Char(Key key, bool ctrl) {
  Effects fx;
  if (!HasValidSelection()) return fx;
  const PickPoint p = points_[selected_];
  const int step = ctrl ? kArrowStepCtrl : kArrowStep;
  switch (key) {
    case Key::kDelete:
      fx.action = PointAction{PointAction::kDelete, 0, 0, selected_};
      break;
    case Key::kLeft:
      fx.action = MoveSelectedPoint({p.x - step, p.y});
      break;
    case Key::kRight:
      fx.action = MoveSelectedPoint({p.x + step, p.y});
      break;
    case Key::kUp:
      fx.action = MoveSelectedPoint({p.x, p.y - step});
      break;
    case Key::kDown:
      fx.action = MoveSelectedPoint({p.x, p.y + step});
      break;
    case Key::kOther:
      break;
  }
  fx.repaint = true;
  return fx;
}

std::vector<PointViewModel::DrawnPoint> PointViewModel::PointsToDraw() const {
  std::vector<DrawnPoint> out;
  if (!HasImage()) return out;
  const ViewGeometry g = Geometry();
  const bool show_selected = pick_state_ == kPickSelected && HasValidSelection();
  for (int i = 0; i < static_cast<int>(points_.size()); ++i) {
    // The selected point is drawn last, over the others; while it is not picked it is drawn
    // as any other point.
    if (show_selected && i == selected_) continue;
    const PickPoint& p = points_[i];
    out.push_back({g.ImageToClient(p.x, p.y), i + 1, PointColour(i, p.set), false});
  }
  if (show_selected) {
    const PickPoint& p = points_[selected_];
    out.push_back({g.ImageToClient(p.x, p.y), selected_ + 1, Rgb{192, 192, 192}, true});
  }
  // This cannot coincide with a highlighted selection, since both depend on pick_state_.
  if (pick_state_ == kPickPlaced) {
    out.push_back({g.ImageToClient(current_.x, current_.y), -1, Rgb{}, false});
  }
  return out;
}

std::optional<PointViewModel::Magnifier> PointViewModel::MagnifierNow() const {
  if (!HasImage()) return std::nullopt;
  const ViewGeometry g = Geometry();
  // The magnifier enlarges 4 times, so from zoom 4 on it would show nothing larger than the view
  // does.
  if (g.zoom >= 4 || hit_area_ != kAreaImage) return std::nullopt;
  const bool selected = pick_state_ == kPickSelected && HasValidSelection();
  if (!selected && pick_state_ != kPickPlaced) return std::nullopt;
  ViewPoint centre;
  // During a drag the mouse is off the point by grab_, so the point itself is the centre.
  if (left_down_ && selected) {
    centre = {points_[selected_].x, points_[selected_].y};
  } else if (mouse_inside_ && g.IsClientPointOnImage(mouse_.x, mouse_.y)) {
    centre = g.ClientToImage(mouse_.x, mouse_.y);
  } else if (selected) {
    centre = {points_[selected_].x, points_[selected_].y};
  } else {
    centre = current_;
  }
  if (!g.VisibleExact().image.Contains(static_cast<int>(centre.x), static_cast<int>(centre.y))) {
    return std::nullopt;
  }
  Magnifier m;
  m.centre = centre;
  // Near an edge the source is cut and `at` keeps the picture aligned: for centre x 5, wanted
  // starts at -8, the source is columns 0 to 16, and at.x is 8.
  const PixelRect wanted{static_cast<int>(centre.x) - 13, static_cast<int>(centre.y) - 13,
                         kMagnifierSpan, kMagnifierSpan};
  m.source = wanted.Intersect({0, 0, g.image_width, g.image_height});
  m.at = {m.source.x - wanted.x, m.source.y - wanted.y};
  const ViewPoint c = g.ImageToClient(centre.x, centre.y);
  const int ax = static_cast<int>(c.x), ay = static_cast<int>(c.y);
  // The box flips to the other side when it would come too near the edge, keeping a gap of 16. In
  // a client 800 wide, x 683 puts it at 699 and x 684 at 568.
  m.box = {ax + 116 >= g.client_width ? ax - 116 : ax + 16,
           ay + 116 >= g.client_height ? ay - 116 : ay + 16, kMagnifierSize, kMagnifierSize};
  return m;
}

}  // namespace VQ::Widgets
