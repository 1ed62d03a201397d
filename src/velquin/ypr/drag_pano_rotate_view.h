#pragma once
// The drag view of the yaw/pitch/roll mode: an event handler the flat preview pushes in front
// of its own while the mode is on. It takes the container's paint and mouse events (wheel and
// size events go on to the container): a press on the image starts a drag, each motion asks the
// callback for the preview turned from the press point to the pointer and shows it, and the
// release (or a lost capture) after a motion ends the drag. Hand cursors ("hand_normal" over the
// image, "hand_drag" while pressed) and a guide grid of 8 x 4 cells over the best-fit rectangle,
// which stays there when the container is zoomed.
//
// Threads: the GUI thread.
#include <wx/cursor.h>
#include <wx/event.h>

#include "velquin/ypr/model/flat_view_geometry.h"
#include "velquin/yprrotator/gl_texture_image.h"

namespace bn_panostitch::common_gui {

class DragRotateCallback;
class PanoContainer;

class DragPanoRotateView : public wxEvtHandler {
 public:
  explicit DragPanoRotateView(PanoContainer* container);
  ~DragPanoRotateView() override;
  DragPanoRotateView(const DragPanoRotateView&) = delete;
  DragPanoRotateView& operator=(const DragPanoRotateView&) = delete;

  // Connects `callback` (or none) both ways, disconnecting the previous one.
  void SetCallback(DragRotateCallback* callback);
  DragRotateCallback* callback() const { return callback_; }

  // A new source: handed to the callback, and drawn when `redraw` (the callback's picture for
  // the rotation reached so far, or the image itself).
  void SetImage(const GLTextureImage& image, bool redraw);
  // 0 the default cursor, 1 "hand_normal", 2 "hand_drag".
  void SetCursorState(int state);

  int dragState() const { return dragState_; }  // 2 idle, 0 pressed, 1 dragging
  int cursorState() const { return cursorState_; }
  const ViewPoint& startPoint() const { return start_; }
  const ViewPoint& currentPoint() const { return current_; }

  // The guide grid, in the container's current context.
  void DrawGrid();
  // Draws what its paint draws: the container's image with its overlays, and the grid.
  void Render();

 private:
  bool InsideImage(const wxPoint& p) const;
  // Clears, draws the main texture (uploading `image` first when given) and the grid.
  void Draw(const GLTextureImage* image);
  void ResetPoints();

  void OnPaint(wxPaintEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);

  ViewPoint start_;
  ViewPoint current_;
  int dragState_ = 2;
  DragRotateCallback* callback_ = nullptr;
  PanoContainer* container_;
  wxCursor handNormal_;
  wxCursor handDrag_;
  int cursorState_ = 0;
  bool shownPending_ = false;  // the callback's picture waits for the window

  friend class DragRotateCallback;
  wxDECLARE_EVENT_TABLE();
};

}  // namespace bn_panostitch::common_gui
