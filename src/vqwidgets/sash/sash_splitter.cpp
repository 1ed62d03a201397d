/*
 * Handles the mouse itself in place of the base splitter, so that a click on the arrow toggles the
 * right pane and a press elsewhere on the sash drags it. HandleMouse sorts the events into toggle,
 * start, move and end of a drag, with m_dragMode telling whether a drag is running. Without live
 * update the sash stays put during the drag: m_sashPositionCurrent holds the proposed position and
 * a child window shows it. SashToggle keeps the arrow's state and is told when drags start and
 * end.
 */
#include "vqwidgets/sash/sash_splitter.h"

#include <wx/dc.h>
#include <wx/renderer.h>

#include "vqwidgets/guard.h"
#include "vqwidgets/images/named_images.h"

namespace VQ::Widgets {

namespace {

// Odd, so that the line is centred on its coordinate: at x = 100 it covers 97 to 103.
constexpr int kTrackerWidth = 7;
const wxColour kSashGrey(128, 128, 128);

// The drag line: drawn over the panes, never focused, never hit.
class TrackerLine : public wxWindow {
 public:
  explicit TrackerLine(wxWindow* parent)
      : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(kTrackerWidth, 1), wxNO_BORDER,
                 "sashTracker") {
    SetBackgroundColour(kSashGrey);
    Hide();
  }
  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }
};

}  // namespace

wxBEGIN_EVENT_TABLE(wxSashSplitterWindow, wxSplitterWindow)
  EVT_MOUSE_EVENTS(wxSashSplitterWindow::OnMouseEvent)
  EVT_MOUSE_CAPTURE_LOST(wxSashSplitterWindow::OnCaptureLost)
wxEND_EVENT_TABLE()

wxSashSplitterWindow::wxSashSplitterWindow(wxWindow* parent, wxWindowID, const wxPoint&,
                                           const wxSize& size, long, const wxString& name)
    : wxSplitterWindow(parent, wxID_ANY, wxDefaultPosition, size,
                       wxSP_3DSASH | wxSP_3DBORDER | wxCLIP_CHILDREN, name) {
  expanded_bitmap_ = NamedBitmap(kImageSashExpanded);
  collapsed_bitmap_ = NamedBitmap(kImageSashCollapsed);
  // Both arrows are placed and hit-tested with the size of the expanded one, so the two images
  // need equal dimensions.
  toggle_width_ = expanded_bitmap_.GetWidth();
  toggle_height_ = expanded_bitmap_.GetHeight();
}

bool wxSashSplitterWindow::HitTestToggle(int x, int y) const {
  return SashToggle::InToggleRect(x, y, m_sashPosition, GetClientSize().y, toggle_width_,
                                  toggle_height_);
}

void wxSashSplitterWindow::DrawSash(wxDC& dc) {
  if (HasFlag(wxSP_3DBORDER)) {
    wxRendererNative::Get().DrawSplitterBorder(this, dc, GetClientRect());
  }
  // Without a second pane the window is not split and has no sash to draw.
  if (m_sashPosition == 0 || !m_windowTwo || HasFlag(wxSP_NOSASH)) return;
  const wxSize client = GetClientSize();
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(kSashGrey));
  if (m_splitMode == wxSPLIT_HORIZONTAL) {
    dc.DrawRectangle(2, m_sashPosition, client.x - 4, 8);
  } else {
    // The sash is 8 pixels thick and stops 2 pixels short of either end, leaving room for the
    // border. The arrow is centred: a client height of 400 and an arrow 40 high put it at y = 180.
    dc.DrawRectangle(m_sashPosition, 2, 8, client.y - 4);
    dc.DrawBitmap(toggle_.expanded() ? expanded_bitmap_ : collapsed_bitmap_, m_sashPosition,
                  (client.y - toggle_height_) / 2, false);
  }
  dc.SetBrush(wxNullBrush);
  dc.SetPen(wxNullPen);
}

void wxSashSplitterWindow::DrawSashTracker(int x, int y) {
  // Drawing twice at one place restores what was there, as an inverting line would.
  if (tracker_shown_ && tracker_at_ == wxPoint(x, y)) {
    tracker_shown_ = false;
    if (tracker_) tracker_->Hide();
    return;
  }
  // Created on first use and reused afterwards; as a child window it is destroyed by the splitter.
  // A call with a new point while the line is shown moves it.
  if (!tracker_) tracker_ = new TrackerLine(this);
  const wxSize client = GetClientSize();
  const SashToggle::Line line =
      SashToggle::TrackerLine(m_splitMode == wxSPLIT_VERTICAL, x, y, client.x, client.y);
  const int half = kTrackerWidth / 2;
  if (m_splitMode == wxSPLIT_VERTICAL) {
    tracker_->SetSize(line.x1 - half, line.y1, kTrackerWidth, line.y2 - line.y1);
  } else {
    tracker_->SetSize(line.x1, line.y1 - half, line.x2 - line.x1, kTrackerWidth);
  }
  tracker_->Show();
  // The panes are siblings of the line and would cover it if it were not on top.
  tracker_->Raise();
  tracker_shown_ = true;
  tracker_at_ = wxPoint(x, y);
}

wxRect wxSashSplitterWindow::GetTrackerRect() const {
  return tracker_shown_ && tracker_ ? tracker_->GetRect() : wxRect();
}

void wxSashSplitterWindow::OnMouseEvent(wxMouseEvent& event) {
  Guarded("wxSashSplitterWindow::OnMouseEvent", [&] { HandleMouse(event); });
}

void wxSashSplitterWindow::HandleMouse(wxMouseEvent& event) {
  const int x = event.GetX(), y = event.GetY();
  if (HasFlag(wxSP_NOSASH)) return;
  const bool dragging = m_dragMode == wxSPLIT_DRAG_DRAGGING;

  if (event.LeftDown()) {
    // The arrow lies on the sash, so it has to be tested first or a click on it would start a
    // drag.
    if (HitTestToggle(x, y)) {
      OnToggleClick();
    } else if (SashHitTest(x, y)) {
      StartDrag(x, y);
    }
  } else if (event.LeftUp() && dragging) {
    EndDrag(x, y);
  } else if (!dragging && (event.Moving() || event.Leaving() || event.Entering())) {
    if (event.Leaving() || !SashHitTest(x, y)) {
      OnLeaveSash();
    } else if (HitTestToggle(x, y)) {
      SetCursor(wxCursor(wxCURSOR_HAND));
      RedrawIfHotSensitive(true);
    } else {
      OnEnterSash();
    }
  } else if (event.Dragging() && dragging) {
    DragTo(x, y);
  }
  // Everything else (other buttons, double clicks, the wheel) is consumed: a double click on
  // the sash does not unsplit.
}

void wxSashSplitterWindow::OnToggleClick() {
  // The minimum is changed before the position because the base class keeps the sash within the
  // minimum pane size; a pane collapsed to one pixel would be pushed back under the old minimum.
  const SashToggle::Request request = toggle_.Toggle(GetMinimumPaneSize(), GetSize().x);
  SetMinimumPaneSize(request.minimum_pane_size);
  SetSashPosition(request.sash_position, true);
  Refresh();
}

void wxSashSplitterWindow::StartDrag(int x, int y) {
  m_dragMode = wxSPLIT_DRAG_DRAGGING;
  toggle_.DragStarted();
  // With the mouse captured, moves and the release still arrive when the pointer leaves the
  // splitter.
  CaptureMouse();
  SetResizeCursor();
  if (!IsLiveUpdate()) {
    m_sashPositionCurrent = m_sashPosition;
    DrawSashTracker(x, y);
  }
  m_oldX = x;
  m_oldY = y;
}

void wxSashSplitterWindow::EndDrag(int x, int y) {
  // Cleared before the mouse is released, so a capture-lost event arriving from here on finds no
  // drag to abandon.
  m_dragMode = wxSPLIT_DRAG_NONE;
  if (HasCapture()) ReleaseMouse();
  SetCursor(*wxSTANDARD_CURSOR);
  toggle_.DragEnded(GetMinimumPaneSize());
  Refresh();
  if (!m_windowTwo) return;
  const bool live = IsLiveUpdate();
  // The old coordinates are those of the last tracker call, so this second call at the same point
  // removes the line.
  if (!live) DrawSashTracker(m_oldX, m_oldY);
  const int distance = SplitCoordinate(x, y) - SplitCoordinate(m_oldX, m_oldY);
  int position = OnSashPositionChanging((live ? m_sashPosition : m_sashPositionCurrent) + distance);
  // -1 is the refusal from OnSashPositionChanging; the sash stays where it is.
  if (position == -1) return;
  // A sash dropped at either end removes the pane there. At 0 the first pane goes, and the second
  // takes its place because a lone pane has to be m_windowOne.
  if (m_permitUnsplitAlways || m_minimumPaneSize == 0) {
    if (position == 0) {
      wxWindow* removed = m_windowOne;
      m_windowOne = m_windowTwo;
      m_windowTwo = nullptr;
      OnUnsplit(removed);
      m_sashPosition = position = 0;
    } else if (position == GetWindowSize()) {
      wxWindow* removed = m_windowTwo;
      m_windowTwo = nullptr;
      OnUnsplit(removed);
      m_sashPosition = position = 0;
    }
  }
  SetSashPositionAndNotify(position);
  SizeWindows();
}

// Moves by the distance from the last point. With the sash at 200 grabbed at x = 203, a move to
// 213 proposes 210, which is then stored as the old x; the next move to 214 gives 210 + 4 = 214,
// so the sash now follows the pointer itself.
void wxSashSplitterWindow::DragTo(int x, int y) {
  const int distance = SplitCoordinate(x, y) - SplitCoordinate(m_oldX, m_oldY);
  if (distance == 0) return;
  const bool live = IsLiveUpdate();
  const int position =
      OnSashPositionChanging((live ? m_sashPosition : m_sashPositionCurrent) + distance);
  if (position == -1 || position == m_sashPosition) return;
  // Has to come before the old coordinates change, since the line is removed by repeating its last
  // point.
  if (!live) DrawSashTracker(m_oldX, m_oldY);
  if (m_splitMode == wxSPLIT_VERTICAL) {
    m_oldX = position;
    m_oldY = y;
  } else {
    m_oldX = x;
    m_oldY = position;
  }
  m_oldX = SashToggle::ClampTrackerCoordinate(m_oldX);
  m_oldY = SashToggle::ClampTrackerCoordinate(m_oldY);
  if (!live) {
    m_sashPositionCurrent = position;
    DrawSashTracker(m_oldX, m_oldY);
  } else {
    DoSetSashPosition(position);
    // Asks the base class to resize the panes at idle time, not on every mouse move.
    m_needUpdating = true;
  }
}

// Abandons the drag: the capture is already gone, so nothing is released, and a proposed position
// is not applied. In live mode the sash stays where the drag had brought it.
void wxSashSplitterWindow::OnCaptureLost(wxMouseCaptureLostEvent&) {
  Guarded("wxSashSplitterWindow::OnCaptureLost", [&] {
    if (m_dragMode != wxSPLIT_DRAG_DRAGGING) return;
    m_dragMode = wxSPLIT_DRAG_NONE;
    SetCursor(*wxSTANDARD_CURSOR);
    toggle_.DragEnded(GetMinimumPaneSize());
    if (tracker_shown_) DrawSashTracker(tracker_at_.x, tracker_at_.y);
    Refresh();
  });
}

}  // namespace VQ::Widgets
