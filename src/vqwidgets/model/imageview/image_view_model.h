#pragma once
// What vqImageCtrl does apart from its window: zoom and pan, the overview box, the fisheye
// circle, the clip rectangle and the mask-brush gesture, driven by the control's mouse handlers.
// Each input reports its effects (repaint, notifications to post, stroke work); the control
// carries them out. GUI thread only.
#include <functional>
#include <optional>

#include "vqwidgets/model/imageview/edit_tools.h"
#include "vqwidgets/model/imageview/zoomed_view_model.h"

namespace VQ::Widgets {

class ImageViewModel : public ZoomedViewModel {
 public:
  struct CircleNotice {
    Circle circle;
    int kind;  // 1 while dragged, 0 at the end of the drag
  };
  struct ClipNotice {
    int x, y, width, height;  // image pixels, truncated toward zero
  };
  struct Segment {
    PixelPoint from, to;
  };
  struct Effects {
    bool repaint = false;
    std::optional<CircleNotice> circle;
    std::optional<ClipNotice> clip;
    bool begin_stroke = false;  // build the overlay from the mask
    std::optional<Segment> stroke;
    bool commit_stroke = false;
  };

  explicit ImageViewModel(ClientSizeSource client);

  // The source's size (not positive: none); the current press ends.
  void SetImageSize(int width, int height);
  // Default zoom, fit mode, no offset, circle hidden, no image.
  void ResetZoom();

  // Tools.
  const ToolState& tools() const { return tools_; }
  void SetEditMode(int mode) { tools_.edit_mode = mode; }
  void ShowCircle(bool show) { tools_.circle_shown = show; }
  void SetCircle(double cx, double cy, double radius) { tools_.circle = {cx, cy, radius}; }
  void ShowClipRect(bool show) { tools_.clip_shown = show; }
  void SetClipRect(const ClipRect& r) { tools_.clip = r; }
  const ClipRect& clip_being_edited() const { return clip_edit_; }
  void SetBrushSize(int size) { brush_size_ = size; }
  int brush_size() const { return brush_size_; }

  int HitTest(double px, double py) const;
  int press_code() const { return press_code_; }

  // Mouse: left press, motion with a button held, left release; leaving the window without
  // capture ends the press.
  Effects Press(int x, int y);
  Effects Drag(int x, int y);
  Effects Release();
  void Leave() { press_code_ = kHitNone; }

  // The current stroke's bounding rectangle in client pixels.
  const PixelRect& dirty() const { return dirty_; }
  void AddStrokeSegment(PixelPoint from, PixelPoint to);
  void ClearDirty() { dirty_ = {}; }

 private:
  ToolState tools_;
  ClipRect clip_edit_{0, 0, 1, 1};  // zoomed pixels
  int brush_size_ = 30;
  int press_code_ = kHitNone;
  PixelPoint last_mouse_;
  PixelPoint last_brush_;
  PixelRect dirty_;
};

}  // namespace VQ::Widgets
