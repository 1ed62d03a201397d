#pragma once
// wxSashSplitterWindow: the splitter between a view's work area and its tool-panel column. The
// GUI library's splitter with a grey sash and an arrow drawn in the middle of a vertical sash:
// a click on the arrow collapses the right pane to one pixel, a second click brings it back at
// the minimum pane size. Dragging the sash shows a drag line inside the splitter (this platform
// cannot draw on the screen) unless the live-update style is set. GUI thread only.
#include <wx/bitmap.h>
#include <wx/splitter.h>

#include "vqwidgets/model/sash_toggle.h"

namespace VQ::Widgets {

class wxSashSplitterWindow : public wxSplitterWindow {
 public:
  // Whatever id, position and style are given, the splitter is created with id -1, the
  // default position and a 3D sash and border that clip their children.
  wxSashSplitterWindow(wxWindow* parent, wxWindowID id = wxID_ANY,
                       const wxPoint& position = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = wxSP_3D,
                       const wxString& name = "splitter");

  void DrawSash(wxDC& dc) override;
  // Called in pairs: the first call shows the drag line at (x, y), the second removes it.
  void DrawSashTracker(int x, int y) override;
  // The point lies in the arrow's rectangle of a vertical split.
  bool HitTestToggle(int x, int y) const;

  // True while the arrow points right (the right pane is open).
  bool IsExpanded() const { return toggle_.expanded(); }
  // The drag line, while one is shown (empty otherwise), in client coordinates.
  wxRect GetTrackerRect() const;
  bool IsDragging() const { return m_dragMode == wxSPLIT_DRAG_DRAGGING; }

 private:
  bool IsLiveUpdate() const { return HasFlag(wxSP_LIVE_UPDATE); }
  int SplitCoordinate(int x, int y) const { return m_splitMode == wxSPLIT_VERTICAL ? x : y; }
  void OnMouseEvent(wxMouseEvent& event);
  void HandleMouse(wxMouseEvent& event);
  void OnToggleClick();
  void StartDrag(int x, int y);
  void EndDrag(int x, int y);
  void DragTo(int x, int y);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);

  wxBitmap expanded_bitmap_;
  wxBitmap collapsed_bitmap_;
  int toggle_width_ = 0;
  int toggle_height_ = 0;
  SashToggle toggle_;
  wxWindow* tracker_ = nullptr;  // the drag line: a child drawn over the panes
  bool tracker_shown_ = false;
  wxPoint tracker_at_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace VQ::Widgets
