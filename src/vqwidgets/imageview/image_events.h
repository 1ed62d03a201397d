#pragma once
// Notifications of the zoomable image views. Zoom, circle, clip-rectangle and mask events are
// posted to the view itself as queued copies, so they reach the owner after the view's own
// handler has returned; point events are processed at once. Every class copies its payload when
// cloned. GUI thread only.
#include <wx/event.h>

namespace VQ::Widgets {
class vqZoomEvent;
class vqCircleChangeEvent;
class vqClipRectEvent;
class vqICMaskChangedEvent;
class vqPointEvent;
class vqScrollZoomEvent;
}  // namespace VQ::Widgets

wxDECLARE_EVENT(vqEVT_IMAGECTRL_ZOOM, VQ::Widgets::vqZoomEvent);
wxDECLARE_EVENT(vqEVT_IMAGECTRL_CIRCLE_CHANGED, VQ::Widgets::vqCircleChangeEvent);
wxDECLARE_EVENT(vqEVT_IMAGECTRL_CLIPRECT, VQ::Widgets::vqClipRectEvent);
wxDECLARE_EVENT(vqEVT_IMAGECTRL_MASK_CHANGED, VQ::Widgets::vqICMaskChangedEvent);
wxDECLARE_EVENT(vqEVT_SCROLLEDIMAGE_POINT, VQ::Widgets::vqPointEvent);
wxDECLARE_EVENT(vqEVT_SCROLLEDIMAGE_ZOOM, VQ::Widgets::vqScrollZoomEvent);

namespace VQ::Widgets {

// The zoom of a vqImageCtrl: -1 in fit mode, else the zoom in percent.
class vqZoomEvent : public wxCommandEvent {
 public:
  explicit vqZoomEvent(int id = 0, double zoom = 0)
      : wxCommandEvent(vqEVT_IMAGECTRL_ZOOM, id), zoom_(zoom) {}
  wxEvent* Clone() const override { return new vqZoomEvent(*this); }
  double GetZoom() const { return zoom_; }
  void SetZoom(double zoom) { zoom_ = zoom; }

 private:
  double zoom_;
  wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(vqZoomEvent);
};

// The fisheye circle in image pixels; GetExtraLong() is 1 while it is dragged, 0 at the end.
class vqCircleChangeEvent : public wxCommandEvent {
 public:
  explicit vqCircleChangeEvent(int id = 0, double cx = 0, double cy = 0, double radius = 0)
      : wxCommandEvent(vqEVT_IMAGECTRL_CIRCLE_CHANGED, id), cx_(cx), cy_(cy), radius_(radius) {}
  wxEvent* Clone() const override { return new vqCircleChangeEvent(*this); }
  double GetCenterX() const { return cx_; }
  double GetCenterY() const { return cy_; }
  double GetRadius() const { return radius_; }

 private:
  double cx_, cy_, radius_;
  wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(vqCircleChangeEvent);
};

// The clip rectangle being edited, in image pixels truncated toward zero.
class vqClipRectEvent : public wxCommandEvent {
 public:
  explicit vqClipRectEvent(int id = 0, int x = 0, int y = 0, int width = 0, int height = 0)
      : wxCommandEvent(vqEVT_IMAGECTRL_CLIPRECT, id), x_(x), y_(y), width_(width), height_(height) {}
  wxEvent* Clone() const override { return new vqClipRectEvent(*this); }
  int GetX() const { return x_; }
  int GetY() const { return y_; }
  int GetRectWidth() const { return width_; }
  int GetRectHeight() const { return height_; }

 private:
  int x_, y_, width_, height_;
  wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(vqClipRectEvent);
};

// A brush stroke has been written into the image source's mask.
class vqICMaskChangedEvent : public wxCommandEvent {
 public:
  explicit vqICMaskChangedEvent(int id = 0) : wxCommandEvent(vqEVT_IMAGECTRL_MASK_CHANGED, id) {}
  wxEvent* Clone() const override { return new vqICMaskChangedEvent(*this); }

 private:
  wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(vqICMaskChangedEvent);
};

// A user action on the points of a ScrolledImageCtrl (id 0):
// 1 a current point was placed (point), 2 a listed point was selected (index), 3 delete the
// selected point (index), 4 the selected point moved (index, point).
class vqPointEvent : public wxCommandEvent {
 public:
  enum Action : int { kNone = 0, kPlaced = 1, kSelected = 2, kDelete = 3, kMoved = 4 };

  vqPointEvent() : wxCommandEvent(vqEVT_SCROLLEDIMAGE_POINT, 0) {}
  vqPointEvent(wxObject* object, const wxRealPoint& point);             // action 1
  vqPointEvent(wxObject* object, int index);                            // action 2
  static vqPointEvent Delete(wxObject* object, int index);              // action 3
  vqPointEvent(wxObject* object, int index, const wxRealPoint& point);  // action 4
  wxEvent* Clone() const override { return new vqPointEvent(*this); }

  int GetAction() const { return action_; }
  const wxRealPoint& GetPoint() const { return point_; }
  int GetIndex() const { return index_; }

 private:
  int action_ = kNone;
  wxRealPoint point_;
  int index_ = -1;
  wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(vqPointEvent);
};

// The zoom of a ScrolledImageCtrl: -1 in fit mode, else the zoom in percent.
class vqScrollZoomEvent : public wxCommandEvent {
 public:
  explicit vqScrollZoomEvent(int id = 0, double zoom = 0)
      : wxCommandEvent(vqEVT_SCROLLEDIMAGE_ZOOM, id), zoom_(zoom) {}
  wxEvent* Clone() const override { return new vqScrollZoomEvent(*this); }
  double GetZoom() const { return zoom_; }

 private:
  double zoom_;
  wxDECLARE_DYNAMIC_CLASS_NO_ASSIGN(vqScrollZoomEvent);
};

}  // namespace VQ::Widgets

typedef void (wxEvtHandler::*vqZoomEventFunction)(VQ::Widgets::vqZoomEvent&);
typedef void (wxEvtHandler::*vqCircleChangeEventFunction)(VQ::Widgets::vqCircleChangeEvent&);
typedef void (wxEvtHandler::*vqClipRectEventFunction)(VQ::Widgets::vqClipRectEvent&);
typedef void (wxEvtHandler::*vqICMaskChangedEventFunction)(VQ::Widgets::vqICMaskChangedEvent&);
typedef void (wxEvtHandler::*vqPointEventFunction)(VQ::Widgets::vqPointEvent&);
typedef void (wxEvtHandler::*vqScrollZoomEventFunction)(VQ::Widgets::vqScrollZoomEvent&);
#define EVT_VQ_IMAGECTRL_ZOOM(id, func) \
  wx__DECLARE_EVT1(vqEVT_IMAGECTRL_ZOOM, id, wxEVENT_HANDLER_CAST(vqZoomEventFunction, func))
#define EVT_VQ_IMAGECTRL_CIRCLE_CHANGED(id, func)      \
  wx__DECLARE_EVT1(vqEVT_IMAGECTRL_CIRCLE_CHANGED, id, \
                   wxEVENT_HANDLER_CAST(vqCircleChangeEventFunction, func))
#define EVT_VQ_IMAGECTRL_CLIPRECT(id, func) \
  wx__DECLARE_EVT1(vqEVT_IMAGECTRL_CLIPRECT, id, wxEVENT_HANDLER_CAST(vqClipRectEventFunction, func))
#define EVT_VQ_IMAGECTRL_MASK_CHANGED(id, func)      \
  wx__DECLARE_EVT1(vqEVT_IMAGECTRL_MASK_CHANGED, id, \
                   wxEVENT_HANDLER_CAST(vqICMaskChangedEventFunction, func))
#define EVT_VQ_SCROLLEDIMAGE_POINT(id, func) \
  wx__DECLARE_EVT1(vqEVT_SCROLLEDIMAGE_POINT, id, wxEVENT_HANDLER_CAST(vqPointEventFunction, func))
#define EVT_VQ_SCROLLEDIMAGE_ZOOM(id, func)      \
  wx__DECLARE_EVT1(vqEVT_SCROLLEDIMAGE_ZOOM, id, \
                   wxEVENT_HANDLER_CAST(vqScrollZoomEventFunction, func))
