#pragma once
// The control-button dialog's layout canvas apart from its window: the viewer area (the
// canvas) inside the scrolled virtual area, the component pictures on it, and the mouse and
// key state machine that places, selects, drags and deletes them:
//
//   idle --StartPlacing--> placing --click inside the canvas (placed, selected)--> idle
//   idle/dragging --click on a movable item--> dragging --button up, focus lost, a motion
//   without a held button--> idle
//
// Items are drawn first to last and hit-tested last to first. Every change the user makes
// comes back as a CanvasNotice for the window to queue to its owner. Item indexes are the
// owner's keys (the dialog's components 0 to 5); adding an index that is on the canvas already
// replaces that item, so an index is on the canvas at most once.
//
// The selected position (the list position of the selected item, which a drag moves) is
// worked out again after every change of the list, so that a replaced or removed item never
// leaves it pointing at another picture.
// One thread at a time.
#include <vector>

#include "vqwidgets/model/int_geometry.h"

namespace VQ::PublishDialogs {

using Widgets::IntPoint;
using Widgets::IntRect;
using Widgets::IntSize;

// One picture on the canvas, without the picture itself (the window keeps it by index).
struct CanvasBitmap {
  int index = -1;
  bool movable = false;
  bool selected = false;
  IntPoint position;  // relative to the canvas origin
  IntSize size;       // 0 x 0 for a picture that is not valid: never drawn, never hit

  IntRect GetRect() const { return {position.x, position.y, size.width, size.height}; }
  void SetPosition(const IntPoint& p) { position = p; }
  void SetSize(const IntSize& s) { size = s; }
};

enum class CanvasMode { Placing = 0, Dragging = 1, Idle = 2 };

// What the canvas tells its owner; the flag is the selected argument (added), the item's
// selected flag (moved), 1 on a hit and 0 after a miss (selected), 1 (deleted).
struct CanvasNotice {
  enum Type { Added, Moved, Selected, Deleted } type;
  int index;
  IntPoint position;
  bool flag;
};

class LayoutCanvas {
 public:
  // The canvas of `canvas` pixels centred in a virtual area of `virtual_size` pixels (the
  // window's virtual size, at least its client size), halves truncated.
  static IntRect CentredCanvas(const IntSize& virtual_size, const IntSize& canvas);
  void SetCanvas(const IntRect& canvas) { canvas_ = canvas; }
  const IntRect& Canvas() const { return canvas_; }
  bool OverCanvas(const IntPoint& logical) const { return canvas_.Contains(logical); }

  // Replaces any item of `index` by a new one appended at the end (drawn on top); with
  // `selected` every other item is deselected.
  CanvasNotice Add(int index, const IntPoint& position, bool movable, bool selected,
                   const IntSize& size);
  // The first item of `index`; no notice. False when there is none.
  bool SetPosition(int index, const IntPoint& position);
  bool SetSize(int index, const IntSize& size);
  // (0, 0) when there is no item of `index`.
  IntPoint PositionOf(int index) const;
  bool Has(int index) const;

  // The next click inside the canvas places an item of `index`, `size` and `movable`.
  void StartPlacing(int index, bool movable, const IntSize& size);
  // Idle, nothing pending, nothing selected.
  void ResetState();

  // A left click at a logical (scrolled) point. Outside the canvas nothing happens and false
  // comes back (the click is not passed on); otherwise the notices it gave.
  bool LeftDown(const IntPoint& logical, std::vector<CanvasNotice>& notices);
  // Pointer motion at a logical point, `button_held` when a button is down. A drag moves the
  // selected item to pointer - canvas origin - grab offset (positions are not clamped; a
  // pointer outside the canvas moves nothing). True when an item moved.
  bool Motion(const IntPoint& logical, bool button_held, std::vector<CanvasNotice>& notices);
  // Left button up or focus lost: a drag ends.
  void EndDrag();
  // The Delete key: in idle mode every selected item is removed, in list order, each with a
  // notice; afterwards nothing is selected. Other modes ignore it.
  void DeleteSelected(std::vector<CanvasNotice>& notices);

  const std::vector<CanvasBitmap>& Items() const { return items_; }
  CanvasMode Mode() const { return mode_; }
  int SelectedPosition() const { return selected_; }
  bool SelectionActive() const { return selectionActive_; }
  const IntPoint& GrabOffset() const { return grab_; }
  int PendingIndex() const { return pendingIndex_; }
  bool PendingMovable() const { return pendingMovable_; }

 private:
  int Find(int index) const;
  // After a change of the list: the first item flagged selected, or none (and no active
  // selection).
  void RecomputeSelection();

  std::vector<CanvasBitmap> items_;
  CanvasMode mode_ = CanvasMode::Idle;
  int pendingIndex_ = -1;
  bool pendingMovable_ = false;
  IntSize pendingSize_;
  int selected_ = -1;
  IntPoint grab_;
  bool selectionActive_ = false;
  IntRect canvas_;
};

}  // namespace VQ::PublishDialogs
