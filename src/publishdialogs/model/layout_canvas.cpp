/*
 * Keeps an ordered list of pictures and turns clicks, motion and the Delete key into changes of it
 * plus notices. LeftDown may begin a drag, Motion carries it on and EndDrag closes it, all through
 * the shared mode_; selected_ and grab_ tell Motion what to move and how. Points arrive in logical
 * coordinates, while item positions are relative to the canvas origin.
 */
#include "publishdialogs/model/layout_canvas.h"

#include <algorithm>

namespace VQ::PublishDialogs {

IntRect LayoutCanvas::CentredCanvas(const IntSize& virtual_size, const IntSize& canvas) {
  return {(virtual_size.width - canvas.width) / 2, (virtual_size.height - canvas.height) / 2,
          canvas.width, canvas.height};
}

int LayoutCanvas::Find(int index) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].index == index) return static_cast<int>(i);
  }
  return -1;
}

void LayoutCanvas::RecomputeSelection() {
  selected_ = -1;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].selected) {
      selected_ = static_cast<int>(i);
      break;
    }
  }
  // The flag is only cleared here: adding an item as selected does not make the selection active,
  // which LeftDown does itself.
  if (selected_ < 0) selectionActive_ = false;
}

CanvasNotice LayoutCanvas::Add(int index, const IntPoint& position, bool movable, bool selected,
                               const IntSize& size) {
  if (selected) {
    for (CanvasBitmap& item : items_) item.selected = false;
  }
  // Erasing shifts the later items down, hence the RecomputeSelection below. With C selected at
  // position 2 of A, B, C, adding A again unselected gives B, C, A, and C is found at 1.
  items_.erase(std::remove_if(items_.begin(), items_.end(),
                              [index](const CanvasBitmap& item) { return item.index == index; }),
               items_.end());
  CanvasBitmap item;
  item.index = index;
  item.movable = movable;
  item.selected = selected;
  item.position = position;
  item.size = size;
  items_.push_back(item);
  RecomputeSelection();
  return {CanvasNotice::Added, index, position, selected};
}

bool LayoutCanvas::SetPosition(int index, const IntPoint& position) {
  const int at = Find(index);
  if (at < 0) return false;
  items_[at].SetPosition(position);
  return true;
}

bool LayoutCanvas::SetSize(int index, const IntSize& size) {
  const int at = Find(index);
  if (at < 0) return false;
  items_[at].SetSize(size);
  return true;
}

IntPoint LayoutCanvas::PositionOf(int index) const {
  const int at = Find(index);
  return at < 0 ? IntPoint{0, 0} : items_[at].position;
}

bool LayoutCanvas::Has(int index) const { return Find(index) >= 0; }

void LayoutCanvas::StartPlacing(int index, bool movable, const IntSize& size) {
  mode_ = CanvasMode::Placing;
  pendingIndex_ = index;
  pendingMovable_ = movable;
  pendingSize_ = size;
}

void LayoutCanvas::ResetState() {
  mode_ = CanvasMode::Idle;
  pendingIndex_ = -1;
  pendingMovable_ = false;
  pendingSize_ = {};
  selected_ = -1;
  selectionActive_ = false;
}

bool LayoutCanvas::LeftDown(const IntPoint& logical, std::vector<CanvasNotice>& notices) {
  // A click outside also leaves placing mode on, so a later click inside still places the item.
  if (!canvas_.Contains(logical)) return false;
  const IntPoint p{logical.x - canvas_.x, logical.y - canvas_.y};
  if (mode_ == CanvasMode::Placing) {
    notices.push_back(Add(pendingIndex_, p, pendingMovable_, true, pendingSize_));
    mode_ = CanvasMode::Idle;
    selectionActive_ = true;
    selected_ = static_cast<int>(items_.size()) - 1;
    return true;
  }
  const bool was_active = selectionActive_;
  selectionActive_ = false;
  bool hit = false;
  // Goes from the topmost item down and runs on after a hit, so that all the other items lose
  // their selected flag.
  for (int i = static_cast<int>(items_.size()) - 1; i >= 0; --i) {
    CanvasBitmap& item = items_[i];
    if (!hit && item.GetRect().Contains(p)) {
      hit = true;
      item.selected = true;
      if (item.movable) mode_ = CanvasMode::Dragging;
      // An item at (100, 50) grabbed at canvas point (110, 65) gives (10, 15); when the pointer
      // moves to (150, 100), Motion puts the item at (140, 85).
      grab_ = {p.x - item.position.x, p.y - item.position.y};
      selected_ = i;
      selectionActive_ = true;
    } else {
      item.selected = false;
    }
  }
  // After a miss selected_ still names the previous item, so the owner gets one notice for it with
  // a false flag. A second miss gives none, because was_active is false by then.
  if ((hit || was_active) && selected_ >= 0 && selected_ < static_cast<int>(items_.size())) {
    const CanvasBitmap& item = items_[selected_];
    notices.push_back({CanvasNotice::Selected, item.index, item.position, selectionActive_});
  }
  return true;
}

bool LayoutCanvas::Motion(const IntPoint& logical, bool button_held,
                          std::vector<CanvasNotice>& notices) {
  if (mode_ != CanvasMode::Dragging) return false;
  if (!button_held) {
    mode_ = CanvasMode::Idle;
    return false;
  }
  if (!canvas_.Contains(logical)) return false;
  if (selected_ < 0 || selected_ >= static_cast<int>(items_.size())) return false;
  CanvasBitmap& item = items_[selected_];
  item.SetPosition({logical.x - canvas_.x - grab_.x, logical.y - canvas_.y - grab_.y});
  notices.push_back({CanvasNotice::Moved, item.index, item.position, item.selected});
  return true;
}

void LayoutCanvas::EndDrag() {
  // Placing is left alone, so a lost focus does not cancel a pending placement.
  if (mode_ == CanvasMode::Dragging) mode_ = CanvasMode::Idle;
}

void LayoutCanvas::DeleteSelected(std::vector<CanvasNotice>& notices) {
  if (mode_ != CanvasMode::Idle) return;
  for (std::size_t i = 0; i < items_.size();) {
    if (items_[i].selected) {
      // The notice must copy the index and position before the erase. i then stays put, because
      // the next item slides into this slot.
      notices.push_back({CanvasNotice::Deleted, items_[i].index, items_[i].position, true});
      items_.erase(items_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  selected_ = -1;
  selectionActive_ = false;
}

}  // namespace VQ::PublishDialogs
