#pragma once
// SetBitmapWindow: the scrolled canvas at the top of the control-button dialog. It shows the
// published viewer's area at full scale as a filled rectangle (the canvas) centred in its
// virtual area, and on it the pictures of the tool bar and of the control buttons where they
// will sit. The user clicks a picture to select it (red dotted frame), drags a movable one,
// removes the selected one with Delete, and, after StartPlacing, places a new one with a click
// into the canvas. Parts of pictures outside the canvas are hidden.
//
// The window keeps only pictures, indexes (the owner's components) and positions; each change
// the user makes is queued to the window's own handler as a vqSetBitmapWindowEvent (id 6908),
// from where it climbs to the owner:
//   vqEVT_SETBITMAP_ADDED     AddBitmap added or replaced an item (also by placing); flag =
//                             its selected argument
//   vqEVT_SETBITMAP_MOVED     a drag moved the selected item; flag = its selected flag
//   vqEVT_SETBITMAP_SELECTED  a click hit an item (flag 1), or missed while one was selected
//                             (the old item, flag 0)
//   vqEVT_SETBITMAP_DELETED   Delete removed a selected item; flag 1
// The state machine and its geometry are VQ::PublishDialogs::LayoutCanvas. GUI thread only.
#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

#include <map>
#include <vector>

#include "publishdialogs/model/layout_canvas.h"

class vqSetBitmapWindowEvent;

wxDECLARE_EVENT(vqEVT_SETBITMAP_ADDED, vqSetBitmapWindowEvent);
wxDECLARE_EVENT(vqEVT_SETBITMAP_MOVED, vqSetBitmapWindowEvent);
wxDECLARE_EVENT(vqEVT_SETBITMAP_SELECTED, vqSetBitmapWindowEvent);
wxDECLARE_EVENT(vqEVT_SETBITMAP_DELETED, vqSetBitmapWindowEvent);

class SetBitmapWindow : public wxScrolled<wxPanel> {
 public:
  static constexpr int kWindowId = 6908;

  SetBitmapWindow(wxWindow* parent, const wxSize& size);

  // The viewer's size: the virtual size, the canvas centred in it (only here), a repaint.
  void SetCanvasSize(const wxSize& size);
  void SetCanvasColour(const wxColour& colour);
  // Scrolls the middle of the virtual area into view.
  void CentreView();

  // Adds a picture of `index` at `position` (canvas-relative), replacing one of that index.
  void AddBitmap(const wxBitmap& bitmap, const wxPoint& position, int index, bool movable,
                 bool selected);
  // The first item of `index`; no event. Nothing when there is none.
  void SetBitmapPosition(int index, const wxPoint& position);
  // (0, 0) when there is no item of `index`.
  wxPoint GetBitmapPosition(int index) const;
  bool HasBitmap(int index) const;
  // A new picture and size (0 x 0 for a null bitmap) for the item of `index`; no event.
  void ReplaceBitmap(const wxBitmap& bitmap, int index);
  // The next click into the canvas places `bitmap`; over the canvas the pointer shows
  // `cursor` (the cross when it is not valid).
  void StartPlacing(const wxBitmap& bitmap, int index, const wxCursor& cursor, bool movable);
  // Idle, nothing pending or selected, hand and cross cursors, white canvas.
  void ResetState();
  bool SetNormalCursor(const wxCursor& cursor);

  const VQ::PublishDialogs::LayoutCanvas& Layout() const { return layout_; }
  wxRect GetCanvasRect() const;
  const wxColour& GetCanvasColour() const { return canvasColour_; }
  // Paints what the paint handler paints, for a virtual area of `size` (tests draw it into a
  // memory DC).
  void Render(wxDC& dc, const wxSize& virtual_size);

 private:
  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnKillFocus(wxFocusEvent& event);
  // Queues one event per notice to the window's own handler.
  void Post(const std::vector<VQ::PublishDialogs::CanvasNotice>& notices);
  VQ::PublishDialogs::IntPoint Logical(const wxPoint& client) const;

  VQ::PublishDialogs::LayoutCanvas layout_;
  std::map<int, wxBitmap> bitmaps_;  // by item index: an index is on the canvas once
  wxCursor normalCursor_;
  wxBitmap pendingBitmap_;
  wxColour canvasColour_;
  wxCursor placingCursor_;

  wxDECLARE_EVENT_TABLE();
};

// A canvas change: the item's index, its position and a flag (see SetBitmapWindow). Allowed
// unless vetoed.
class vqSetBitmapWindowEvent : public wxNotifyEvent {
 public:
  explicit vqSetBitmapWindowEvent(wxEventType type = wxEVT_NULL, int id = 0, int index = -1,
                                  const wxPoint& position = wxPoint(0, 0), bool flag = false)
      : wxNotifyEvent(type, id), index_(index), position_(position), flag_(flag) {}
  vqSetBitmapWindowEvent(const vqSetBitmapWindowEvent&) = default;
  wxEvent* Clone() const override { return new vqSetBitmapWindowEvent(*this); }

  int GetIndex() const { return index_; }
  const wxPoint& GetPosition() const { return position_; }
  bool GetFlag() const { return flag_; }

 private:
  int index_;
  wxPoint position_;
  bool flag_;

  wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(vqSetBitmapWindowEvent);
};

typedef void (wxEvtHandler::*vqSetBitmapWindowEventFunction)(vqSetBitmapWindowEvent&);
#define vqSetBitmapWindowEventHandler(func) \
  wxEVENT_HANDLER_CAST(vqSetBitmapWindowEventFunction, func)
#define EVT_VQ_SETBITMAP_ADDED(id, func) \
  wx__DECLARE_EVT1(vqEVT_SETBITMAP_ADDED, id, vqSetBitmapWindowEventHandler(func))
#define EVT_VQ_SETBITMAP_MOVED(id, func) \
  wx__DECLARE_EVT1(vqEVT_SETBITMAP_MOVED, id, vqSetBitmapWindowEventHandler(func))
#define EVT_VQ_SETBITMAP_SELECTED(id, func) \
  wx__DECLARE_EVT1(vqEVT_SETBITMAP_SELECTED, id, vqSetBitmapWindowEventHandler(func))
#define EVT_VQ_SETBITMAP_DELETED(id, func) \
  wx__DECLARE_EVT1(vqEVT_SETBITMAP_DELETED, id, vqSetBitmapWindowEventHandler(func))
