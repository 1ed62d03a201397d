/*
 * Maps between client, image and overview pixels and works out which part of a zoomed image is
 * visible. The conversions rest on OriginX and OriginY, so a change of sign or centring there
 * affects all of them. Nothing here keeps state: results depend only on the arguments and the
 * geometry's fields, and offsets are used as given, so callers apply ClampOffset first.
 */
#include "vqwidgets/model/imageview/view_geometry.h"

#include <algorithm>
#include <cmath>

namespace VQ::Widgets {

double ZoomLevelAbove(double z) {
  for (double level : kZoomLevels) {
    if (level > z) return level;
  }
  return kZoomLevels.back();
}

double ZoomLevelBelow(double z) {
  for (auto it = kZoomLevels.rbegin(); it != kZoomLevels.rend(); ++it) {
    if (*it < z) return *it;
  }
  return kZoomLevels.front();
}

// Gives 0.75 with the present table.
double DefaultZoom() { return ZoomLevelBelow(1.0); }

// Scaling both sides by c brings the area to about kMaxDirectPixels; for an image already below
// that, c exceeds 1 and the result is larger than the image. The product is taken in double
// because w * h could overflow an int.
ReducedSize ReducedCopySize(int w, int h) {
  if (w <= 0 || h <= 0) return {};
  const double c = std::sqrt(static_cast<double>(kMaxDirectPixels) / (static_cast<double>(w) * h));
  ReducedSize r;
  r.height = std::max(1, static_cast<int>(h * c));
  // For whole ratios the width is built from the truncated height, so rounding cannot disturb the
  // ratio: 16384 x 8192 gives c = 0.25, height 2048 and width 2048 * 2 = 4096.
  r.width = (w % h != 0) ? static_cast<int>(w * c) : static_cast<int>(h * c) * (w / h);
  r.width = std::max(1, r.width);
  return r;
}

// Needs a positive w and h and a reduced size of at least 1 x 1.
PixelRect ReducedPart(const PixelRect& r, int w, int h, ReducedSize reduced) {
  const double rx = static_cast<double>(reduced.width) / w;
  const double qy = static_cast<double>(reduced.height) / h;
  PixelRect part{static_cast<int>(r.x * rx), static_cast<int>(r.y * qy),
                 static_cast<int>(r.width * rx), static_cast<int>(r.height * qy)};
  // Rounding may leave a sliver of the image without a reduced pixel, or reach one past the end.
  part.x = std::clamp(part.x, 0, reduced.width - 1);
  part.y = std::clamp(part.y, 0, reduced.height - 1);
  // The position is clamped first, so at least one pixel remains and the bounds stay in order.
  // With 16384 columns reduced to 4096, columns 16382 and 16383 give x 4095 and width 0, raised to
  // 1.
  part.width = std::clamp(part.width, 1, reduced.width - part.x);
  part.height = std::clamp(part.height, 1, reduced.height - part.y);
  return part;
}

// For an image 1000 wide at zoom 0.5 in a client 300 wide, with no offset, the origin is 100, so
// client x 0 is image x 200. ImageToClient is the inverse.
ViewPoint ViewGeometry::ClientToImage(double cx, double cy) const {
  return {(cx + OriginX()) / zoom, (cy + OriginY()) / zoom};
}

ViewPoint ViewGeometry::ImageToClient(double x, double y) const {
  return {x * zoom - OriginX(), y * zoom - OriginY()};
}

bool ViewGeometry::IsClientPointOnImage(double cx, double cy) const {
  if (!HasImage()) return false;
  const ViewPoint m = ClientToImage(cx, cy);
  const int ix = static_cast<int>(m.x), iy = static_cast<int>(m.y);
  return PixelRect{0, 0, image_width, image_height}.Contains(ix, iy);
}

bool ViewGeometry::NeedsScrollbars() const {
  return HasImage() && (image_width * zoom > client_width || image_height * zoom > client_height);
}

// On an axis where the image fits, the limit is 0, which keeps it centred.
ViewPoint ViewGeometry::ClampOffset(double dx, double dy) const {
  const int lx = std::max(0, (static_cast<int>(image_width * zoom) - client_width) / 2);
  const int ly = std::max(0, (static_cast<int>(image_height * zoom) - client_height) / 2);
  return {std::clamp(dx, -static_cast<double>(lx), static_cast<double>(lx)),
          std::clamp(dy, -static_cast<double>(ly), static_cast<double>(ly))};
}

// The left edge in zoomed pixels is divided by zoom and multiplied by s. With a zoomed width of
// 500, client 300, zoom 0.5 and s 0.146, 100 becomes 29 and the width 87.
PixelRect ViewGeometry::Viewport(double s) const {
  if (!HasImage()) return {};
  const double zw = image_width * zoom, zh = image_height * zoom;
  const double vw = std::min<double>(client_width, zw), vh = std::min<double>(client_height, zh);
  return {static_cast<int>(((zw - vw) / 2 - offset_x) * s / zoom),
          static_cast<int>(((zh - vh) / 2 - offset_y) * s / zoom), static_cast<int>(vw * s / zoom),
          static_cast<int>(vh * s / zoom)};
}

VisibleParts ViewGeometry::Visible() const {
  if (!HasImage()) return {};
  const double ox = OriginX(), oy = OriginY(), z = zoom;
  const int left = std::max(0, static_cast<int>(ox / z));
  const int top = std::max(0, static_cast<int>(oy / z));
  // The limit is applied before the cast to keep the value within int range, and again after
  // adding the extra column. At zoom 3, an image 1000 wide in a client 100 wide shows columns 483
  // to 516.
  const int right = std::min(
      image_width, static_cast<int>(std::min((client_width + ox) / z, double(image_width))) + 1);
  const int bottom = std::min(
      image_height, static_cast<int>(std::min((client_height + oy) / z, double(image_height))) + 1);
  VisibleParts v;
  v.image = {left, top, right - left, bottom - top};
  const int x = static_cast<int>(left * z - ox), y = static_cast<int>(top * z - oy);
  v.client = {x, y, std::min(client_width, static_cast<int>(right * z - ox) + 1) - x,
              std::min(client_height, static_cast<int>(bottom * z - oy) + 1) - y};
  return v;
}

VisibleParts ViewGeometry::VisibleExact() const {
  if (!HasImage()) return {};
  const double ox = OriginX(), oy = OriginY(), z = zoom;
  const double left = std::max(0.0, ox / z), top = std::max(0.0, oy / z);
  // Truncates the difference of the unrounded edges: the same example gives 33 columns where
  // Visible gives 34.
  const int width = static_cast<int>(std::min((client_width + ox) / z, double(image_width)) - left);
  const int height =
      static_cast<int>(std::min((client_height + oy) / z, double(image_height)) - top);
  VisibleParts v;
  v.image = {static_cast<int>(left), static_cast<int>(top), width, height};
  v.client = {static_cast<int>(static_cast<int>(left) * z - ox),
              static_cast<int>(static_cast<int>(top) * z - oy), static_cast<int>(width * z),
              static_cast<int>(height * z)};
  return v;
}

// The largest offset gives 0 and the smallest the far end: for a zoomed width of 1000 and client
// 300, offsets 350 and -350 give 0 and 700.
PixelPoint ViewGeometry::ScrollPosition() const {
  const double zw = image_width * zoom, zh = image_height * zoom;
  return {static_cast<int>((zw - std::min<double>(client_width, zw)) / 2 - offset_x),
          static_cast<int>((zh - std::min<double>(client_height, zh)) / 2 - offset_y)};
}

PixelPoint ViewGeometry::ScrollRange() const {
  return {static_cast<int>(image_width * zoom), static_cast<int>(image_height * zoom)};
}

double FitZoom(int w, int h, int cw, int ch) {
  if (w <= 0 || h <= 0) return 0;
  return std::min(static_cast<double>(cw) / w, static_cast<double>(ch) / h);
}

// Without an image the scale stays 0, so OffsetCentredOn, which divides by it, needs a real image.
OverviewLayout OverviewLayout::For(int w, int h) {
  OverviewLayout o;
  if (w <= 0 || h <= 0) return o;
  o.scale = std::min(static_cast<double>(kFit) / w, static_cast<double>(kFit) / h);
  o.image_width = static_cast<int>(w * o.scale + 0.5);
  o.image_height = static_cast<int>(h * o.scale + 0.5);
  return o;
}

// The image is centred in the 150 x 150 square below the top 16 rows. A 146 x 73 overview in a
// client 400 wide lands at (252, 54).
PixelRect OverviewLayout::ImageRect(int cw) const {
  return {cw - kBoxWidth + (kBoxWidth - image_width) / 2, (kBoxWidth - image_height) / 2 + 16,
          image_width, image_height};
}

// A press left of the centre gives a positive offset, which moves the view left. The result is not
// clamped.
ViewPoint OverviewLayout::OffsetCentredOn(int cw, int px, int py, double zoom) const {
  const PixelRect r = ImageRect(cw);
  return {(image_width / 2 + r.x - px) * zoom / scale, (image_height / 2 + r.y - py) * zoom / scale};
}

}  // namespace VQ::Widgets
