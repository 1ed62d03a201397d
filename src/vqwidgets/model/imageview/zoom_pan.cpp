/*
 * Turns image and client sizes, zoom requests and pan requests into one consistent view state.
 * Zoom() gives the effective zoom, so Geometry() and the clamping in SetViewOffset() follow the
 * fit zoom in fit mode. New sizes are only stored; the offset is clamped again when
 * SetViewOffset() next runs.
 */
#include "vqwidgets/model/imageview/zoom_pan.h"

#include <cmath>

namespace VQ::Widgets {

ZoomPan::ZoomPan() : zoom_(DefaultZoom()) {}

void ZoomPan::SetImageSize(int width, int height) {
  image_width_ = width;
  image_height_ = height;
}

void ZoomPan::SetClientSize(int width, int height) {
  client_width_ = width;
  client_height_ = height;
}

double ZoomPan::Zoom() const {
  if (fit_ && HasImage()) return FitZoom(image_width_, image_height_, client_width_, client_height_);
  return zoom_;
}

bool ZoomPan::SetZoom(double zoom) {
  const double current = Zoom();
  if (!HasImage() || std::fabs(zoom - current) <= kZoomTolerance) return false;
  const bool was_fit = fit_;
  // Both fields change before SetViewOffset() runs, so its clamp uses the new zoom's limits. An
  // offset of 30 going from zoom 1.0 to 2.0 becomes 60 before clamping.
  zoom_ = zoom;
  fit_ = false;
  if (was_fit || current <= 0) {
    SetViewOffset(0, 0);
  } else {
    SetViewOffset(offset_.x * zoom / current, offset_.y * zoom / current);
  }
  return true;
}

bool ZoomPan::ZoomToFit() {
  if (!HasImage() || fit_) return false;
  fit_ = true;
  SetViewOffset(0, 0);
  return true;
}

void ZoomPan::Reset() {
  zoom_ = DefaultZoom();
  fit_ = true;
  offset_ = {};
}

void ZoomPan::SetViewOffset(double dx, double dy) { offset_ = Geometry().ClampOffset(dx, dy); }

ViewGeometry ZoomPan::Geometry() const {
  ViewGeometry g;
  g.image_width = image_width_;
  g.image_height = image_height_;
  g.client_width = client_width_;
  g.client_height = client_height_;
  g.zoom = Zoom();
  g.offset_x = offset_.x;
  g.offset_y = offset_.y;
  return g;
}

}  // namespace VQ::Widgets
