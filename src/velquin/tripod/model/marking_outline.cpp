/*
 * Turns presses, motions and releases of the left button into an outline, with mode_ deciding what
 * each step means: a press picks the gesture, motions carry it on, the release ends it. The
 * vertices are the source; the painted outline, the marks and the mask outline follow from them,
 * with mark i belonging to vertex i. Gestures convert frame points to image pixels through the
 * caller's toImage, while Shift moves the frame side alone.
 */
#include "velquin/tripod/model/marking_outline.h"

#include <cmath>
#include <cstddef>

namespace velquin {
namespace {

int Whole(double v) { return static_cast<int>(v); }  // truncated towards zero

MarkHandle HandleAt(const MarkPoint& p) { return MarkHandle{Whole(p.x), Whole(p.y), 8, 8}; }

bool AnyHandleContains(const std::vector<MarkHandle>& handles, const MarkPoint& p) {
  for (const MarkHandle& h : handles)
    if (h.Contains(Whole(p.x), Whole(p.y))) return true;
  return false;
}

}  // namespace

bool FarEnoughForVertex(const MarkPoint& last, const MarkPoint& p) {
  // One axis is enough and the diagonal does not count: from (0, 0) the point (15, 15) is refused
  // although about 21 units away, while (20, 0) is taken.
  return std::fabs(p.x - last.x) >= kVertexSpacing || std::fabs(p.y - last.y) >= kVertexSpacing;
}

bool MarkingOutline::OutlineContains(const MarkPoint& p) const {
  // Crossings of a ray to the right; the outline runs back to its first point.
  const std::size_t n = outline_.size();
  if (n < 3) return false;
  bool inside = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const MarkPoint& a = outline_[i];
    const MarkPoint& b = outline_[j];
    // The half-open test skips horizontal edges, so b.y - a.y below is never 0. For the square (0,
    // 0), (100, 0), (100, 100), (0, 100) and p = (50, 50) the edge at x = 100 flips the flag and
    // the one at x = 0 does not, so p is inside.
    if ((a.y > p.y) != (b.y > p.y)) {
      const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

void MarkingOutline::AppendVertex(const MarkPoint& p) {
  vertices_.push_back(p);
  handles_.push_back(HandleAt(p));
}

// vertices_ must hold the new positions before this runs. The marks are left to the caller. The
// mask outline repeats its first point at the end; the painted one relies on closed_ instead.
void MarkingOutline::Rebuild(const FrameToImageFn& toImage) {
  outline_ = vertices_;
  closed_ = true;
  mask_.clear();
  for (const MarkPoint& v : vertices_) mask_.push_back(toImage(v));
  if (!vertices_.empty()) mask_.push_back(toImage(vertices_.front()));
}

MarkCursor MarkingOutline::Press(const MarkPointer& p, const FrameToImageFn& toImage) {
  marked_ = true;
  MarkCursor cursor = MarkCursor::kKeep;
  if (mode_ == 1) {
    if (p.overImage) cursor = MarkCursor::kCross;
    vertices_.clear();
    handles_.clear();
    outline_ = {p.frame, p.frame};
    closed_ = false;
    AppendVertex(p.frame);
    const MarkPoint image = toImage(p.frame);
    mask_ = {image, image};
    return cursor;
  }
  const int px = Whole(p.frame.x), py = Whole(p.frame.y);
  // There is no early exit: where marks overlap the last one wins, which is also the one painted
  // on top.
  auto selectHandle = [&] {
    for (std::size_t i = 0; i < handles_.size(); ++i) {
      if (!handles_[i].Contains(px, py)) continue;
      selected_ = static_cast<int>(i);
      mode_ = -1;
      if (p.overImage) cursor = MarkCursor::kArrow;
    }
  };
  // A mark extends right and down from its vertex and can lie outside the outline, so the marks
  // are tried even when the test below fails.
  selectHandle();
  if (OutlineContains(p.frame)) {
    if (p.overImage) cursor = MarkCursor::kMove;
    mode_ = -2;
    offsets_.clear();
    // Taken once per press, so each motion places the vertices afresh and truncation does not add
    // up: a vertex at x = 30.5 pressed at 50 gives 19.5, and a pointer at 60 puts it at
    // trunc(40.5) = 40.
    for (const MarkPoint& v : vertices_) offsets_.push_back({p.frame.x - v.x, p.frame.y - v.y});
    // A vertex hit wins over a move.
    selectHandle();
  }
  return cursor;
}

MarkCursor MarkingOutline::Motion(const MarkPointer& p, const FrameToImageFn& toImage,
                                  bool& repaint) {
  repaint = false;
  MarkCursor cursor = MarkCursor::kKeep;
  if (!marked_) {
    cursor = MarkCursor::kCross;
  } else if (!p.overImage) {
    cursor = MarkCursor::kArrow;
  }
  switch (mode_) {
    case 1:
      if (!marked_) break;
      cursor = MarkCursor::kCross;
      if (!vertices_.empty() && FarEnoughForVertex(vertices_.back(), p.frame)) {
        outline_.push_back(p.frame);
        mask_.push_back(toImage(p.frame));
        AppendVertex(p.frame);
        repaint = true;
      }
      break;
    case -1:
      cursor = MarkCursor::kArrow;
      if (selected_ < 0 || selected_ >= static_cast<int>(vertices_.size())) break;
      vertices_[selected_] = p.frame;
      Rebuild(toImage);
      handles_[selected_] = HandleAt(p.frame);
      repaint = true;
      break;
    case -2:
      for (std::size_t i = 0; i < vertices_.size() && i < offsets_.size(); ++i) {
        vertices_[i] = MarkPoint{double(Whole(p.frame.x - offsets_[i].x)),
                                 double(Whole(p.frame.y - offsets_[i].y))};
        handles_[i] = HandleAt(vertices_[i]);
      }
      Rebuild(toImage);
      cursor = OutlineContains(p.frame) ? MarkCursor::kMove : MarkCursor::kArrow;
      repaint = true;
      break;
    default:
      cursor = OutlineContains(p.frame) && !AnyHandleContains(handles_, p.frame)
                   ? MarkCursor::kMove
                   : MarkCursor::kArrow;
      break;
  }
  return cursor;
}

MarkCursor MarkingOutline::Release(const MarkPointer& p, const FrameToImageFn& toImage) {
  MarkCursor cursor = MarkCursor::kKeep;
  // When the outline was cleared during the drag there are no vertices, and the mode stays 1 for a
  // new drawing.
  if (mode_ == 1 && !vertices_.empty()) {
    if (p.overImage) cursor = MarkCursor::kMove;
    outline_.push_back(p.frame);
    mask_.push_back(toImage(p.frame));
    closed_ = true;
    // The spacing test is not applied here, so even a click without a drag leaves two vertices.
    AppendVertex(p.frame);
    mode_ = 0;
  } else if (mode_ == -1 || mode_ == -2) {
    mode_ = 0;
  }
  return cursor;
}

void MarkingOutline::Clear() {
  mode_ = 1;
  marked_ = false;
  selected_ = -1;
  closed_ = false;
  vertices_.clear();
  handles_.clear();
  offsets_.clear();
  outline_.clear();
  mask_.clear();
}

MarkCursor MarkingOutline::Delete() {
  Clear();
  return MarkCursor::kCross;
}

void MarkingOutline::Shift(double dx, double dy) {
  outline_.clear();
  if (vertices_.empty()) return;
  for (MarkPoint& v : vertices_) v = MarkPoint{double(Whole(v.x + dx)), double(Whole(v.y + dy))};
  outline_ = vertices_;
  closed_ = true;
  for (MarkHandle& h : handles_) {
    h.x += Whole(dx);
    h.y += Whole(dy);
  }
}

}  // namespace velquin
