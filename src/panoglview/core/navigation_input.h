#pragma once
// Mouse and keyboard of an interactive canvas, turned into Navigator calls: the left-button
// drag with its capture, focus and cursors, the wheel, and the keys that hold movements, with
// the movement timer started and stopped as they require. The canvas keeps its own timer tick
// and moves. GUI thread only.
#include <wx/event.h>
#include <wx/timer.h>

#include "panoglview/core/nav_cursors.h"
#include "panoglview/model/navigation.h"

class wxWindow;

namespace VQ::PanoGLView {

class NavigationHost {
 public:
  virtual ~NavigationHost() = default;
  // Input is handled only when this holds; otherwise it passes on unhandled.
  virtual bool AcceptsInput() const = 0;
  virtual ViewGeometry NavigationGeometry() const = 0;
  // MoveView by a delta.
  virtual void MoveByDelta(const PanoViewAngles& delta) = 0;
  // After a wheel step has moved the view.
  virtual void AfterWheelStep() = 0;
};

NavKey NavKeyOf(int key_code);

class NavigationInput {
 public:
  NavigationInput(wxWindow* window, NavigationHost& host, Navigator& navigator, wxTimer& timer,
                  int interval_ms);

  void OnMouse(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnKeyUp(wxKeyEvent& event);
  // Held movements dropped, timer stopped (the drag flag stays).
  void CaptureLost();

  // The cursors to show; none (the default) leaves the window's cursor alone.
  void SetCursors(const NavCursorSet* cursors) { cursors_ = cursors; }
  void ShowCursor(NavCursor cursor);
  NavCursor cursor() const { return cursor_; }

 private:
  wxWindow* window_;
  NavigationHost& host_;
  Navigator& nav_;
  wxTimer& timer_;
  int interval_;
  const NavCursorSet* cursors_ = nullptr;
  NavCursor cursor_ = NavCursor::Rest;
};

}  // namespace VQ::PanoGLView
