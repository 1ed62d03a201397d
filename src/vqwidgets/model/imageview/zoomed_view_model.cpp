/*
 * Answers zoom and pan questions for the window's present client size. Calls whose result depends
 * on that size run Sync() first, which stores the size in view_; view_ is mutable so that const
 * queries can refresh it too.
 */
#include "vqwidgets/model/imageview/zoomed_view_model.h"

#include <utility>

namespace VQ::Widgets {

ZoomedViewModel::ZoomedViewModel(ClientSizeSource client) : client_(std::move(client)) {}

void ZoomedViewModel::Sync() const {
  // Without a source the client counts as 0 x 0.
  const ClientSize size = client_ ? client_() : ClientSize{};
  view_.SetClientSize(size.width, size.height);
}

void ZoomedViewModel::SetImageSizeOnly(int width, int height) {
  view_.SetImageSize(width, height);
  overview_ = OverviewLayout::For(width, height);
}

double ZoomedViewModel::Zoom() const {
  Sync();
  return view_.Zoom();
}

double ZoomedViewModel::ZoomEventValue() const {
  Sync();
  return view_.EventValue();
}

bool ZoomedViewModel::SetZoom(double zoom) {
  Sync();
  return view_.SetZoom(zoom);
}

bool ZoomedViewModel::ZoomToFit() {
  Sync();
  return view_.ZoomToFit();
}

bool ZoomedViewModel::ZoomIn() {
  Sync();
  return view_.ZoomIn();
}

bool ZoomedViewModel::ZoomOut() {
  Sync();
  return view_.ZoomOut();
}

void ZoomedViewModel::SetViewOffset(double dx, double dy) {
  Sync();
  view_.SetViewOffset(dx, dy);
}

ViewPoint ZoomedViewModel::ViewOrigin() const {
  const ViewGeometry g = Geometry();
  return {g.OriginX(), g.OriginY()};
}

ViewGeometry ZoomedViewModel::Geometry() const {
  Sync();
  return view_.Geometry();
}

PixelRect ZoomedViewModel::ViewportOnClient() const {
  const ViewGeometry g = Geometry();
  // Viewport() is relative to the overview image, so that image's client position is added.
  const PixelRect image = overview_.ImageRect(g.client_width);
  const PixelRect v = g.Viewport(overview_.scale);
  return {image.x + v.x, image.y + v.y, v.width, v.height};
}

void ZoomedViewModel::CentreOn(double x, double y) {
  const ViewGeometry g = Geometry();
  // Offsets are client pixels from the centred position: for an image 200 wide at zoom 2, x = 50
  // gives 2 * (100 - 50) = 100, before clamping.
  SetViewOffset(g.zoom * (g.image_width / 2.0 - x), g.zoom * (g.image_height / 2.0 - y));
}

}  // namespace VQ::Widgets
