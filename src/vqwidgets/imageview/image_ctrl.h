#pragma once
// vqImageCtrl: one image from a vqImageAgent in a scrolled window, fitted or at one of twelve
// zoom levels, panned by a clamped offset, with an overview box whenever the zoomed image does
// not fit. Its editing tools are drawn over the image: the fisheye circle (edit mode 1), a clip
// rectangle, and a brush that paints into the agent's mask (edit mode 2). Zoom, circle,
// clip-rectangle and mask notifications are posted to the control itself (image_events.h).
// Only the visible part of the image is ever converted for drawing; visible parts above 2^23
// pixels come from a reduced copy made once per source. GUI thread only.
#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/scrolwin.h>

#include "vqwidgets/imageview/image_agent.h"
#include "vqwidgets/imageview/image_events.h"
#include "vqwidgets/imageview/source_view.h"
#include "vqwidgets/model/imageview/image_view_model.h"

namespace VQ::Widgets {

class vqImageCtrl : public wxScrolledWindow {
 public:
  vqImageCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& position = wxDefaultPosition,
              const wxSize& size = wxDefaultSize);

  // Shows a clone of `agent` (nothing for a null or invalid agent); with `fit`, zooms to fit.
  // Does not repaint by itself.
  void SetImageAgent(const vqImageAgent* agent, bool fit);
  void SetImage(const wxImage& image);
  // Nothing for a null pointer or an invalid image.
  void SetImage(const wxImage* image);
  // Default zoom in fit mode, no offset, circle hidden, no source; repaints.
  void ResetZoom();
  bool IsImageOk() const { return source_.IsOk(); }
  vqImageAgent* GetImageAgent() const { return source_.agent(); }

  double GetZoom() const { return model_.Zoom(); }
  void SetZoom(double zoom);
  void ZoomToFit();
  void ZoomIn();
  void ZoomOut();
  void SetZoomPercent(int percent) { SetZoom(percent / 100.0); }
  // True in fit mode (`percent` untouched); else the zoom in whole percent and false.
  bool GetZoomPercent(int& percent) const;
  bool IsFitMode() const { return model_.IsFitMode(); }

  // Clamped; neither repaints nor notifies.
  void SetViewOffset(double dx, double dy) { model_.SetViewOffset(dx, dy); }
  wxRealPoint GetViewOffset() const;
  wxRealPoint GetViewOrigin() const;
  bool NeedsScrollbars() const { return IsImageOk() && model_.NeedsScrollbars(); }
  bool IsClientPointOnImage(double x, double y) const {
    return IsImageOk() && model_.IsClientPointOnImage(x, y);
  }

  // Edit modes: 0 view, 1 circle editing, 2 mask painting.
  void SetEditMode(int mode);
  int GetEditMode() const { return model_.tools().edit_mode; }
  void ShowCircle(bool show);
  bool IsCircleShown() const { return model_.tools().circle_shown; }
  void SetCircle(int cx, int cy, int radius);
  void SetCircle(double cx, double cy, double radius);
  Circle GetCircle() const { return model_.tools().circle; }
  // The clip rectangle in image pixels; shown only once a caller switches it on.
  void ShowClipRect(bool show);
  void SetClipRect(double x, double y, double width, double height);
  bool IsClipRectShown() const { return model_.tools().clip_shown; }
  ClipRect GetClipRect() const { return model_.tools().clip; }
  void SetBrush(int size, int type);
  int GetBrushSize() const { return model_.brush_size(); }
  int GetBrushType() const { return brush_type_; }
  const wxImage& GetBrushCursorImage() const { return brush_cursor_image_; }
  const wxImage& GetBrushStampImage() const { return brush_stamp_image_; }

  int HitTest(const wxPoint& point) const;
  // Paints the segment with the stamp onto the mask overlay (client pixels).
  void PaintBrushStroke(const wxPoint& from, const wxPoint& to);
  // Writes the strokes painted since the press into the agent's mask.
  void CommitBrushStrokes();
  bool HasMaskOverlay() const { return overlay_.IsOk(); }
  // Forgets what was drawn from the agent's mask, so the next paint reads it afresh (the mask
  // changed behind the view: cleared or replaced); repaints.
  void ReleaseMaskCopy();
  wxRect GetDirtyRect() const;

  // Draws the client area into `dc` (the paint handler draws through a back buffer).
  void Render(wxDC& dc);
  const ImageViewModel& model() const { return model_; }
  const ImageSourceView& source() const { return source_; }

 private:
  void Release();
  void PostZoom();
  void Apply(const ImageViewModel::Effects& fx);
  void BeginStroke();
  void EndStroke();
  void SetCursorForCode(int code, bool pressed);
  void DrawCircle(wxDC& dc, const ViewGeometry& g) const;
  void DrawClipRect(wxDC& dc, const ViewGeometry& g) const;

  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnWheel(wxMouseEvent& event);
  void OnEnter(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnKeyDown(wxKeyEvent& event);

  ImageViewModel model_;
  ImageSourceView source_;
  int brush_type_ = 1;
  wxImage brush_cursor_image_;
  wxImage brush_stamp_image_;
  wxCursor brush_cursor_;
  // The mask of the visible part while a stroke is painted, and the view it was taken for.
  wxImage overlay_;
  VisibleParts overlay_parts_;
  ViewGeometry overlay_geometry_;
  wxBitmap overlay_bitmap_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace VQ::Widgets
