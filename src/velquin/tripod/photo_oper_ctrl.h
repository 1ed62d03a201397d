#pragma once
// PhotoOperCtrl: the tripod-marking view of the tripod-removal dialog. It shows the preview at
// a zoom (3 % to 800 % in twelve steps, or fitted), centred in its client area, and lets the
// user draw a closed outline around the tripod with the left button, drag single vertices or
// the whole outline, and clear it with Delete. Ctrl with "+", "-" or "0" (also on the keypad)
// and the wheel zoom. Zoom changes are told by vqZoomPolygonEvent, the marking state by
// vqDiableButtonEvent (the name is the system's), both queued to the view's own handler and so
// reaching the dialog as command events. The zoom, frame and outline rules are the display-free
// MarkingZoom and MarkingOutline.
//
// Threads: GUI thread only.
#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/event.h>
#include <wx/scrolwin.h>

#include "velquin/tripod/model/marking_outline.h"
#include "velquin/tripod/model/marking_zoom.h"

class wxGraphicsContext;
class wxGraphicsPath;

// The view's zoom: the zoom percent (scale x 100), or -1 in best-fit mode.
class vqZoomPolygonEvent;
wxDECLARE_EVENT(vqEVT_ZOOM_POLYGON, vqZoomPolygonEvent);
class vqZoomPolygonEvent : public wxCommandEvent {
 public:
  explicit vqZoomPolygonEvent(wxEventType type = vqEVT_ZOOM_POLYGON, int id = 0)
      : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqZoomPolygonEvent(*this); }

  // Takes a scale and keeps it as a percentage.
  void SetZoom(double scale) { zoom_ = scale * 100; }
  void SetBestFit() { zoom_ = -1.0; }
  double GetZoom() const { return zoom_; }

 private:
  double zoom_ = 0;
};

// Whether a marking has been started in the view.
class vqDiableButtonEvent;
wxDECLARE_EVENT(vqEVT_DIABLE_BUTTON, vqDiableButtonEvent);
class vqDiableButtonEvent : public wxCommandEvent {
 public:
  explicit vqDiableButtonEvent(wxEventType type = vqEVT_DIABLE_BUTTON, int id = 0)
      : wxCommandEvent(type, id) {}
  wxEvent* Clone() const override { return new vqDiableButtonEvent(*this); }

  void SetFlag(bool marked) { marked_ = marked; }
  bool GetFlag() const { return marked_; }

 private:
  bool marked_ = false;
};

typedef void (wxEvtHandler::*vqZoomPolygonEventFunction)(vqZoomPolygonEvent&);
typedef void (wxEvtHandler::*vqDiableButtonEventFunction)(vqDiableButtonEvent&);
#define EVT_VQ_ZOOM_POLYGON(id, func) \
  wx__DECLARE_EVT1(vqEVT_ZOOM_POLYGON, id, wxEVENT_HANDLER_CAST(vqZoomPolygonEventFunction, func))
#define EVT_VQ_DIABLE_BUTTON(id, func) \
  wx__DECLARE_EVT1(vqEVT_DIABLE_BUTTON, id, wxEVENT_HANDLER_CAST(vqDiableButtonEventFunction, func))

class PhotoOperCtrl : public wxScrolledWindow {
 public:
  // Window id 10009; the bitmap's size is the image size for the view's life.
  PhotoOperCtrl(wxWindow* parent, const wxBitmap& bitmap);

  // A new picture of the same size (the dialog's previews).
  void SetBitmap(const wxBitmap& bitmap);
  const wxBitmap& GetBitmap() const { return bitmap_; }

  // Zoom operations; none sends a zoom event (the keys and the wheel do).
  void BestFit();
  void SetZoomPercent(int percent);
  void ZoomIn();
  void ZoomOut();
  void ZoomInTo(double scale);
  void ZoomOutTo(double scale);
  void FitIn(double scale);
  void FitOut(double scale);
  void SendZoomEvent();
  void SendMarkingEvent();

  int GetZoomPercent() const { return zoom_.GetZoomPercent(); }
  bool IsBestFit() const { return zoom_.IsBestFit(); }
  double GetScale() const { return zoom_.Scale(); }
  bool CanZoomIn() const { return zoom_.CanZoomIn(); }
  bool CanZoomOut() const { return zoom_.CanZoomOut(); }
  bool IsMarked() const { return outline_.IsMarked(); }
  const velquin::MarkingZoom& Zoom() const { return zoom_; }
  const velquin::MarkingOutline& Outline() const { return outline_; }

  // The mask outline (image pixels) as a path of the context's renderer.
  wxGraphicsPath MaskOutlinePath(wxGraphicsContext& gc) const;
  // The dialog's reset: drawing mode, no outline, not marked; repaints, reports nothing.
  void ClearOutline();

  // The cursor the view shows for the move of a whole outline.
  const wxCursor& MoveCursor() const { return moveCursor_; }

 private:
  void OnKeyDown(wxKeyEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnMouseWheel(wxMouseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnLeftDClick(wxMouseEvent& event);
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnEraseBackground(wxEraseEvent& event);

  void AfterZoom(const std::optional<velquin::ZoomStep>& step);
  void SetVirtualToClient();
  velquin::MarkPointer PointerAt(const wxPoint& position) const;
  velquin::MarkPoint FrameToImage(const velquin::MarkPoint& frame) const;
  void ShowCursor(velquin::MarkCursor cursor);

  wxBitmap bitmap_;
  velquin::MarkingZoom zoom_;
  velquin::MarkingOutline outline_;
  wxCursor arrowCursor_;
  wxCursor moveCursor_;

  wxDECLARE_EVENT_TABLE();
};
