#pragma once
// The zoomable image views' geometry apart from any window: the zoom table, the mapping between
// client and image pixels, the pan-offset limits, the visible part, the reduced display copy of
// very large images and the overview box. Shared by vqImageCtrl and ScrolledImageCtrl.
// GUI thread only.
#include <array>

#include "vqwidgets/model/imageview/pixel_rect.h"

namespace VQ::Widgets {

// Display pixels per image pixel, ascending.
inline constexpr std::array<double, 12> kZoomLevels = {0.03, 0.06, 0.12, 0.25, 0.5, 0.75,
                                                       1,    1.5,  2,    3,    4,   8};
// The first level strictly above z, or the largest when there is none.
double ZoomLevelAbove(double z);
// The last level strictly below z, or the smallest when there is none.
double ZoomLevelBelow(double z);
// The largest level below 1: the zoom a view starts with.
double DefaultZoom();

// Zoom changes smaller than this are ignored.
inline constexpr double kZoomTolerance = 1e-6;

// Visible parts above this many pixels are drawn from the reduced copy.
inline constexpr long long kMaxDirectPixels = 8388608;  // 2^23

// Sizes of the reduced copy: about 2^23 pixels, and a panorama whose width is a whole multiple
// of its height keeps that ratio exactly.
struct ReducedSize {
  int width = 0, height = 0;
};
ReducedSize ReducedCopySize(int image_width, int image_height);
// The part of the reduced copy that stands for the image part `r`, kept inside the copy and at
// least one pixel wide and high.
PixelRect ReducedPart(const PixelRect& r, int image_width, int image_height, ReducedSize reduced);

// The visible image part in image pixels and where it is drawn in client pixels.
struct VisibleParts {
  PixelRect image;   // Ri
  PixelRect client;  // Rc
  bool IsEmpty() const { return image.IsEmpty() || client.IsEmpty(); }
};

// One view's geometry: W x H image, cw x ch client, zoom z, pan offset in zoomed pixels.
struct ViewGeometry {
  int image_width = 0, image_height = 0;
  int client_width = 0, client_height = 0;
  double zoom = 1;
  double offset_x = 0, offset_y = 0;

  bool HasImage() const { return image_width > 0 && image_height > 0 && zoom > 0; }
  // The zoomed-image coordinate shown at the client's top-left; negative when the image is
  // smaller than the window (it is then centred).
  double OriginX() const { return (image_width * zoom - client_width) / 2 - offset_x; }
  double OriginY() const { return (image_height * zoom - client_height) / 2 - offset_y; }
  ViewPoint ClientToImage(double cx, double cy) const;
  ViewPoint ImageToClient(double x, double y) const;
  // The image point of (cx, cy), truncated toward zero, lies in (0, 0, W, H).
  bool IsClientPointOnImage(double cx, double cy) const;
  // The zoomed image is larger than the client on either axis (the overview box is shown).
  bool NeedsScrollbars() const;
  // Each axis clamped to [-L, L], L = max(0, (int(W z) - cw) / 2) in integer division.
  ViewPoint ClampOffset(double dx, double dy) const;
  // The visible part in overview-image pixels, for the overview scale s.
  PixelRect Viewport(double overview_scale) const;
  // The visible part with one more column and row, so that partly visible pixels at the right
  // and bottom edges show (vqImageCtrl).
  VisibleParts Visible() const;
  // The visible part without that extra column and row (ScrolledImageCtrl).
  VisibleParts VisibleExact() const;
  // Scroll-bar positions: the distance of the visible part from the image's left and top edges
  // in zoomed pixels.
  PixelPoint ScrollPosition() const;
  // Scroll-bar ranges: the zoomed image size.
  PixelPoint ScrollRange() const;
};

// min(cw / W, ch / H); 0 without an image.
double FitZoom(int image_width, int image_height, int client_width, int client_height);

// The overview box in the top-right corner: the whole image fitted into 146 x 146 under a
// caption strip, with the viewport rectangle on it.
struct OverviewLayout {
  static constexpr int kFit = 146;
  static constexpr int kBoxWidth = 150, kBoxHeight = 166;

  double scale = 0;  // overview pixels per image pixel
  int image_width = 0, image_height = 0;

  static OverviewLayout For(int image_width, int image_height);
  static PixelRect Box(int client_width) { return {client_width - 150, 0, 150, 166}; }
  static PixelRect CaptionStrip(int client_width) { return {client_width - 149, 1, 148, 15}; }
  // Where the overview image is drawn.
  PixelRect ImageRect(int client_width) const;
  // The pan offset that centres the view on the pressed overview point.
  ViewPoint OffsetCentredOn(int client_width, int px, int py, double zoom) const;
};

}  // namespace VQ::Widgets
