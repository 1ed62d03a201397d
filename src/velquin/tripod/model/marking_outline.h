#pragma once
// The outline the user draws around the tripod in the marking view, apart from its window.
//
// The outline is kept twice: its vertices in the drawing frame (painted, moved with the zoom)
// and the mask outline in image pixels, fixed when a gesture makes or moves it (the dialog
// fills it into the mask). Modes: 1 drawing (no outline yet, or cleared), 0 editing (outline
// closed), -1 dragging the selected vertex, -2 moving the whole outline.
//
// Dragging with the left button draws a freehand outline whose vertices lie at least 20
// frame units apart (in x or in y), closed when the button is released; a press on a vertex
// mark drags that vertex, a press inside the outline moves it all, Delete clears it.
//
// Threads: the view's (GUI) thread; no window is needed.
#include <functional>
#include <vector>

#include "velquin/tripod/model/marking_zoom.h"

namespace velquin {

// The vertex mark: top-left corner at the vertex truncated to whole units, 8 x 8, frame units.
struct MarkHandle {
  int x;
  int y;
  int width;
  int height;
  bool Contains(int px, int py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
};

// The cursor a pointer step asks for; kKeep leaves the present one.
enum class MarkCursor { kKeep, kArrow, kCross, kMove };

// A pointer position as the view hands it over.
struct MarkPointer {
  MarkPoint frame;         // in the drawing frame
  bool overImage = false;  // the (truncated) position lies over the shown image
};

// Frame point -> image pixels, at the client size of the moment.
using FrameToImageFn = std::function<MarkPoint(const MarkPoint&)>;

// A new vertex needs this distance from the last one, in x or in y (frame units).
inline constexpr double kVertexSpacing = 20.0;
bool FarEnoughForVertex(const MarkPoint& last, const MarkPoint& p);

class MarkingOutline {
 public:
  int Mode() const { return mode_; }
  // A marking has been started (every press sets it; Delete and Clear clear it). The outline
  // is painted while it is set.
  bool IsMarked() const { return marked_; }
  int Selected() const { return selected_; }
  const std::vector<MarkPoint>& Vertices() const { return vertices_; }
  const std::vector<MarkHandle>& Handles() const { return handles_; }
  // The painted outline's points (frame), and whether it runs back to its first point.
  const std::vector<MarkPoint>& Outline() const { return outline_; }
  bool OutlineClosed() const { return closed_; }
  // The mask outline (image pixels), filled by the odd-even rule.
  const std::vector<MarkPoint>& MaskOutline() const { return mask_; }

  // Inside the painted outline by the odd-even rule.
  bool OutlineContains(const MarkPoint& p) const;

  // Left press: sets the marking (the view then reports it).
  MarkCursor Press(const MarkPointer& p, const FrameToImageFn& toImage);
  // Motion; returns whether the view must repaint besides the cursor.
  MarkCursor Motion(const MarkPointer& p, const FrameToImageFn& toImage, bool& repaint);
  MarkCursor Release(const MarkPointer& p, const FrameToImageFn& toImage);
  // The Delete key: mode 1, no outline, not marked (the view reports it).
  MarkCursor Delete();
  // The dialog's reset of the marking: as Delete, but nothing is reported.
  void Clear();
  // A zoom step moved the image origin by (dx, dy) frame units: the vertices and marks follow;
  // the mask outline stays.
  void Shift(double dx, double dy);

 private:
  void AppendVertex(const MarkPoint& p);
  void Rebuild(const FrameToImageFn& toImage);

  int mode_ = 1;
  bool marked_ = false;
  int selected_ = -1;
  bool closed_ = false;
  std::vector<MarkPoint> vertices_;
  std::vector<MarkHandle> handles_;
  std::vector<MarkPoint> offsets_;  // press position minus each vertex, while moving
  std::vector<MarkPoint> outline_;
  std::vector<MarkPoint> mask_;
};

}  // namespace velquin
