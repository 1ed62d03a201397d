#pragma once
// The part both image views share apart from their windows: zoom and pan over the current
// client size, and the overview box's layout for the current image. GUI thread only.
#include <functional>

#include "vqwidgets/model/imageview/zoom_pan.h"

namespace VQ::Widgets {

struct ClientSize {
  int width = 0, height = 0;
};
// The view's current client size; asked before every use, so fit mode follows resizes.
using ClientSizeSource = std::function<ClientSize()>;

class ZoomedViewModel {
 public:
  explicit ZoomedViewModel(ClientSizeSource client);

  bool HasImage() const { return view_.HasImage(); }
  int image_width() const { return view_.image_width(); }
  int image_height() const { return view_.image_height(); }
  const OverviewLayout& overview() const { return overview_; }

  // Zoom and pan (see ZoomPan); true when a zoom notification is due.
  double Zoom() const;
  bool IsFitMode() const { return view_.IsFitMode(); }
  double ZoomEventValue() const;
  bool SetZoom(double zoom);
  bool ZoomToFit();
  bool ZoomIn();
  bool ZoomOut();
  void SetViewOffset(double dx, double dy);
  ViewPoint ViewOffset() const { return view_.ViewOffset(); }
  ViewPoint ViewOrigin() const;
  ViewGeometry Geometry() const;
  bool NeedsScrollbars() const { return Geometry().NeedsScrollbars(); }
  bool IsClientPointOnImage(double cx, double cy) const {
    return Geometry().IsClientPointOnImage(cx, cy);
  }
  // The viewport rectangle on the overview image, and where it is drawn in the client.
  PixelRect Viewport() const { return Geometry().Viewport(overview_.scale); }
  PixelRect ViewportOnClient() const;
  // The default zoom in fit mode with no offset.
  void ResetView() { view_.Reset(); }
  // Centres the view on an image point.
  void CentreOn(double x, double y);

 protected:
  // The source's size (not positive: none).
  void SetImageSizeOnly(int width, int height);

 private:
  void Sync() const;

  ClientSizeSource client_;
  mutable ZoomPan view_;
  OverviewLayout overview_;
};

}  // namespace VQ::Widgets
