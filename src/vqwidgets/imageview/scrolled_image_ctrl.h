#pragma once
// ScrolledImageCtrl: one photo from a vqImageAgent on which the user picks and moves numbered
// points. It keeps a list of points, one selected point and one current point placed by a
// click, draws them with their coloured label boxes, and reports every user action with a
// vqPointEvent, processed at once (image_events.h). The view has the zoom table, overview box
// and reduced display copy of vqImageCtrl, real scroll bars, and a magnifier that follows the
// mouse below zoom 4 while a point is selected or placed. Zoom changes are posted as
// vqScrollZoomEvent. GUI thread only.
#include <wx/font.h>
#include <wx/scrolwin.h>

#include <vector>

#include "vqwidgets/imageview/image_agent.h"
#include "vqwidgets/imageview/image_events.h"
#include "vqwidgets/imageview/source_view.h"
#include "vqwidgets/model/imageview/point_view_model.h"

namespace VQ::Widgets {

class ScrolledImageCtrl : public wxScrolledWindow {
 public:
  // The window gets the default size and the scroll, want-all-characters style whatever size
  // and style are given.
  ScrolledImageCtrl(wxWindow* parent, wxWindowID id = wxID_ANY,
                    const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = 0, const wxString& name = "ScrolledImageCtrl");

  // Shows a clone of `agent`; with `fit`, zooms to fit (notifying). The points stay.
  void SetImageAgent(const vqImageAgent* agent, bool fit);
  // Releases the source without repainting.
  void DropImageSource();
  // Default zoom in fit mode, no source; repaints. The points stay.
  void ClearImage();
  bool IsImageOk() const { return source_.IsOk(); }

  double GetZoom() const { return model_.Zoom(); }
  void SetZoom(double zoom, bool send_event);
  void ZoomToFit(bool send_event);
  void ZoomIn();
  void ZoomOut();
  void SetZoomPercent(int percent) { SetZoom(percent / 100.0, false); }
  // True in fit mode (`percent` untouched); else the zoom in whole percent and false.
  bool GetZoomPercent(int& percent) const;
  bool IsFitMode() const { return model_.IsFitMode(); }
  bool NeedsScrollbars() const { return IsImageOk() && model_.NeedsScrollbars(); }
  // Clamped; also sets the scroll bars.
  void SetViewOffset(double dx, double dy);
  wxRealPoint GetViewOffset() const;

  bool IsOverviewShown() const { return IsImageOk() && model_.IsOverviewShown(); }
  void ToggleOverview();

  void SetPoints(const std::vector<PickPoint>& points);
  const std::vector<PickPoint>& GetPoints() const { return model_.points(); }
  void AddCurrentPoint();
  void SelectPoint(unsigned index);
  void SetSelectedPoint(int x, int y);
  void Deselect();
  void ResetPickState();
  // Places the current point (clamped to the image), centres the view on it when it is out of
  // sight, and moves the mouse pointer onto it.
  void SetCurrentPoint(const wxRealPoint& point);
  wxRealPoint GetCurrentPoint() const;
  int GetSelectedIndex() const { return model_.selected(); }
  int GetPickState() const { return model_.pick_state(); }
  // 0 off the image; 1 (with the index) on a point's label box; 2 on free image area.
  int FindPointAt(const wxPoint& point, int& index) const;

  static wxColour GetPointColour(int index);
  static int GetPointColourCount() { return kPointColourCount; }

  // Draws the client area into `dc` (the paint handler draws through a back buffer).
  void Render(wxDC& dc);
  const PointViewModel& model() const { return model_; }

 private:
  void Release();
  void SyncScrollbars();
  void PostZoom();
  void Apply(const PointViewModel::Effects& fx);
  void DrawPoint(wxDC& dc, const PointViewModel::DrawnPoint& p, const ViewGeometry& g);
  void DrawMagnifier(wxDC& dc, const PointViewModel::Magnifier& m);

  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnWheel(wxMouseEvent& event);
  void OnEnter(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnChar(wxKeyEvent& event);
  void OnThumbTrack(wxScrollWinEvent& event);
  void OnScrollStep(wxScrollWinEvent& event);

  PointViewModel model_;
  ImageSourceView source_;
  wxFont label_font_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace VQ::Widgets
