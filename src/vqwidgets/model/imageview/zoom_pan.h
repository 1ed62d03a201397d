#pragma once
// Zoom and pan state of an image view: an explicit zoom or fit mode (the zoom then follows the
// window on every query), and the pan offset, clamped so the image never leaves the window
// more than it must. The view tells the image and client sizes; the operations report whether
// the zoom changed, so that the view can send its zoom notification. GUI thread only.
#include "vqwidgets/model/imageview/view_geometry.h"

namespace VQ::Widgets {

class ZoomPan {
 public:
  ZoomPan();

  // Sizes of the image (not positive: no valid image) and of the client area.
  void SetImageSize(int width, int height);
  void SetClientSize(int width, int height);
  bool HasImage() const { return image_width_ > 0 && image_height_ > 0; }
  int image_width() const { return image_width_; }
  int image_height() const { return image_height_; }

  // In fit mode min(cw / W, ch / H) for the current sizes, otherwise the explicit zoom.
  double Zoom() const;
  bool IsFitMode() const { return fit_; }
  // The zoom notification's value: -1 in fit mode, else zoom x 100.
  double EventValue() const { return fit_ ? -1.0 : Zoom() * 100.0; }

  // Each returns true when the zoom changed (the caller notifies and repaints); nothing changes
  // without an image or for a change within kZoomTolerance. Leaving fit mode resets the offset;
  // otherwise the offset scales with the zoom so the same image point stays in the middle.
  bool SetZoom(double zoom);
  bool ZoomToFit();
  bool ZoomIn() { return SetZoom(ZoomLevelAbove(Zoom())); }
  bool ZoomOut() { return SetZoom(ZoomLevelBelow(Zoom())); }
  // The default zoom in fit mode with no offset.
  void Reset();

  // Stores the offset clamped to the current limits.
  void SetViewOffset(double dx, double dy);
  ViewPoint ViewOffset() const { return offset_; }

  ViewGeometry Geometry() const;

 private:
  int image_width_ = 0, image_height_ = 0;
  int client_width_ = 0, client_height_ = 0;
  double zoom_;
  bool fit_ = true;
  ViewPoint offset_;
};

}  // namespace VQ::Widgets
