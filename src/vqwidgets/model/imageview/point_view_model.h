#pragma once
// What ScrolledImageCtrl does apart from its window: numbered points over a zoomed image, one
// selected point that can be dragged or nudged, a current point placed by a click, the label
// boxes that points are grabbed by, the overview box's hit areas and the magnifier. Each input
// reports its effects (repaint, the point notification to send); the control carries them out.
// GUI thread only.
#include <optional>
#include <vector>

#include "vqwidgets/model/caption_geometry.h"
#include "vqwidgets/model/imageview/zoomed_view_model.h"

namespace VQ::Widgets {

struct PickPoint {
  double x = 0, y = 0;  // image pixels
  int set = 0;          // 0: drawn green; otherwise in its table colour
  bool operator==(const PickPoint& o) const { return x == o.x && y == o.y && set == o.set; }
};

// The notification of one user action on the points.
struct PointAction {
  enum : int { kPlaced = 1, kSelected = 2, kDelete = 3, kMoved = 4 };
  int action = 0;
  double x = 0, y = 0;  // image pixels (actions 1 and 4)
  int index = -1;       // actions 2, 3 and 4
};

// Pick states.
enum PickState : int { kPickIdle = 0, kPickSelected = 1, kPickPlaced = 2 };
// Hit areas of the mouse.
enum PointArea : int { kAreaImage = 0, kAreaCaption = 1, kAreaViewport = 2, kAreaOverview = 3 };
// FindPointAt results.
enum PointFind : int { kFindOffImage = 0, kFindLabel = 1, kFindFree = 2 };

// The 22 point colours, shared by all views, and the colour of point `index`.
inline constexpr int kPointColourCount = 22;
Rgb PointTableColour(int index);
Rgb PointColour(int index, int set);
// Label numbers are black on light colours (luma >= 128), else white.
bool LabelTextIsBlack(Rgb colour);

class PointViewModel : public ZoomedViewModel {
 public:
  enum class Cursor { kKeep, kArrow, kOpenHand, kClosedHand, kCrosshair };
  enum class Key { kOther, kDelete, kLeft, kRight, kUp, kDown };
  struct Effects {
    bool repaint = false;
    Cursor cursor = Cursor::kKeep;
    std::optional<PointAction> action;  // sent at once
  };

  // One point to draw, in drawing order.
  struct DrawnPoint {
    ViewPoint client;
    int number = -1;  // label number, or -1 for none
    Rgb colour;
    bool light_grey = false;  // the selected point (its label in the stock light grey)
  };

  // The magnifier: the image pixels around `centre`, drawn 100 x 100 at `box`'s corner.
  struct Magnifier {
    ViewPoint centre;     // image pixels
    PixelRect source;     // (int(cx) - 13, int(cy) - 13, 25, 25) within the image
    PixelPoint at;        // where `source` goes in the 25 x 25 picture
    PixelRect box;        // client pixels, 100 x 100
  };
  static constexpr int kMagnifierSpan = 25, kMagnifierScale = 4, kMagnifierSize = 100;

  explicit PointViewModel(ClientSizeSource client);

  // The source's size (not positive: none); pick state and hit area return to 0, the points and
  // the selection stay.
  void SetImageSize(int width, int height);

  bool overview_enabled() const { return overview_enabled_; }
  void ToggleOverview() { overview_enabled_ = !overview_enabled_; }
  bool IsOverviewShown() const { return overview_enabled_ && NeedsScrollbars(); }
  int HitArea(int x, int y) const;
  static Cursor CursorForArea(int area);

  // Points.
  const std::vector<PickPoint>& points() const { return points_; }
  int selected() const { return selected_; }
  bool HasValidSelection() const {
    return selected_ >= 0 && selected_ < static_cast<int>(points_.size());
  }
  int pick_state() const { return pick_state_; }
  int hit_area() const { return hit_area_; }
  ViewPoint current_point() const { return current_; }
  PixelRect LabelBox(ViewPoint client) const;
  int FindPointAt(int x, int y, int* index) const;

  void SetPoints(const std::vector<PickPoint>& points);
  void AddCurrentPoint() { points_.push_back({current_.x, current_.y, 1}); }
  // False when the index is out of range.
  bool SelectPoint(unsigned index);
  bool SetSelectedPoint(int x, int y);
  void Deselect();
  void ResetPickState() { pick_state_ = kPickIdle; }
  // Stores the point clamped to the image and places it; centres the view on it when it lies
  // outside the client area.
  void SetCurrentPoint(double x, double y);
  // The action for a move of the selected point to m, when it moved.
  std::optional<PointAction> MoveSelectedPoint(ViewPoint m);

  // Mouse and keys.
  Effects Hover(int x, int y);
  Effects Press(int x, int y);
  Effects Drag(int x, int y);
  Effects Release();
  Effects Leave();
  Effects Char(Key key, bool ctrl);

  std::vector<DrawnPoint> PointsToDraw() const;
  std::optional<Magnifier> MagnifierNow() const;

 private:
  bool CentreIfOutside(double x, double y);

  bool overview_enabled_ = true;
  std::vector<PickPoint> points_;
  int selected_ = -1;
  ViewPoint current_;
  int pick_state_ = kPickIdle;
  PixelPoint grab_;
  int hit_area_ = kAreaImage;
  PixelPoint last_mouse_;
  bool left_down_ = false;
  bool placed_by_press_ = false;
  bool mouse_inside_ = false;
  PixelPoint mouse_;
};

}  // namespace VQ::Widgets
