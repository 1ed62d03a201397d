/*
 * Translates window events into Navigator calls and runs the movement timer around them. A left
 * press or a key press starts the timer, and a release stops it only when the navigator answers
 * true. A drag just feeds positions to the navigator and picks a cursor here, while a wheel step
 * moves the view at once through the host.
 */
#include "panoglview/core/navigation_input.h"

#include <wx/window.h>

namespace VQ::PanoGLView {

NavKey NavKeyOf(int key_code) {
  switch (key_code) {
    case WXK_SPACE: return NavKey::Space;
    case WXK_SHIFT: return NavKey::Shift;
    case WXK_CONTROL: return NavKey::Ctrl;
    case WXK_LEFT: return NavKey::Left;
    case WXK_RIGHT: return NavKey::Right;
    case WXK_UP: return NavKey::Up;
    case WXK_DOWN: return NavKey::Down;
    default: return NavKey::Other;
  }
}

NavigationInput::NavigationInput(wxWindow* window, NavigationHost& host, Navigator& navigator,
                                 wxTimer& timer, int interval_ms)
    : window_(window), host_(host), nav_(navigator), timer_(timer), interval_(interval_ms) {}

void NavigationInput::ShowCursor(NavCursor cursor) {
  // Recorded even when no cursors are set, because OnMouse compares the next drag cursor with it.
  cursor_ = cursor;
  if (cursors_) window_->SetCursor((*cursors_)[static_cast<int>(cursor)]);
}

void NavigationInput::OnMouse(wxMouseEvent& event) {
  if (!host_.AcceptsInput()) {
    event.Skip();
    return;
  }
  const int x = event.GetX(), y = event.GetY();
  if (event.LeftDown()) {
    // The HasCapture tests here and at the release keep captures and releases paired, as wxWidgets
    // demands.
    if (!window_->HasCapture()) window_->CaptureMouse();
    nav_.LeftDown(x, y);
    ShowCursor(NavCursor::Rest);
    timer_.Start(interval_);
    window_->SetFocus();
  } else if (event.LeftUp()) {
    if (window_->HasCapture()) window_->ReleaseMouse();
    ShowCursor(NavCursor::Rest);
    if (nav_.LeftUp()) timer_.Stop();
  }
  if (nav_.dragging()) {
    nav_.MouseAt(x, y);
    const NavCursor next = DragCursor(nav_.dragDx(), nav_.dragDy(), cursor_);
    if (next != cursor_) ShowCursor(next);
  }
  // Reached by each accepted mouse event; the rotation is 0 unless the wheel turned, and a step of
  // 0 leaves the view alone.
  const int step = nav_.wheel().Feed(event.GetWheelRotation(), event.GetWheelDelta());
  if (step != 0) {
    host_.MoveByDelta({0.0, 0.0, WheelZoomDelta(step, host_.NavigationGeometry().fov)});
    host_.AfterWheelStep();
  }
  nav_.MouseAt(x, y);
}

void NavigationInput::OnKeyDown(wxKeyEvent& event) {
  // Skipped before any test, so the window's further key handling goes on even when the key moves
  // the view.
  event.Skip();
  if (!host_.AcceptsInput()) return;
  nav_.KeyDown(NavKeyOf(event.GetKeyCode()));
  // Starting a running timer restarts its interval, which key repeat does with each repeated
  // event.
  timer_.Start(interval_);
}

void NavigationInput::OnKeyUp(wxKeyEvent& event) {
  event.Skip();
  if (!host_.AcceptsInput()) return;
  if (nav_.KeyUp(NavKeyOf(event.GetKeyCode()))) timer_.Stop();
}

void NavigationInput::CaptureLost() {
  nav_.CaptureLost();
  timer_.Stop();
}

}  // namespace VQ::PanoGLView
