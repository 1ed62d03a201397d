#include "datamodel/records.h"

#include <algorithm>
#include <cmath>

void ImageInfo::Clamp(int32_t width, int32_t height) {
  const double hw = width / 2.0, hh = height / 2.0;
  const int32_t half = static_cast<int32_t>(std::ceil(std::min(hw, hh)));
  const int32_t diag = static_cast<int32_t>(std::sqrt(hw * hw + hh * hh));
  if (Type == 0) {
    if (Radius > half) Radius = half;
    if (Radius < (2 * half) / 5) Radius = (2 * half) / 5;
    // Both tests look at the centre as it was, so on an odd size a centre raised to the
    // radius is not lowered again.
    auto fit = [&](int32_t c, int32_t size) {
      int32_t out = c < Radius ? Radius : c;
      if (c + Radius > size) out -= c + Radius - size;
      return out;
    };
    Center_X = fit(Center_X, width);
    Center_Y = fit(Center_Y, height);
  } else if (Type == 1) {
    if (Radius < half) Radius = half;
    if (Radius > diag) Radius = diag;
  } else {
    Center_X = 0;
    Center_Y = 0;
    Radius = 0;
  }
}

ImageRect ImageRect::Intersect(const ImageRect& o) const {
  const int64_t x0 = std::max<int64_t>(x, o.x), y0 = std::max<int64_t>(y, o.y);
  const int64_t x1 = std::min<int64_t>(int64_t{x} + width, int64_t{o.x} + o.width);
  const int64_t y1 = std::min<int64_t>(int64_t{y} + height, int64_t{o.y} + o.height);
  if (x1 <= x0 || y1 <= y0) return ImageRect{};
  return ImageRect{static_cast<int32_t>(x0), static_cast<int32_t>(y0),
                   static_cast<int32_t>(x1 - x0), static_cast<int32_t>(y1 - y0)};
}

int32_t SourceImage::ShownWidth() const {
  return (Orientation >= 1 && Orientation <= 4) ? Rect.width : Rect.height;
}

int32_t SourceImage::ShownHeight() const {
  return (Orientation >= 1 && Orientation <= 4) ? Rect.height : Rect.width;
}

ImageRect SourceImage::GetValidRect() const {
  ImageRect r{0, 0, ShownWidth(), ShownHeight()};
  if (Info.Type == 0 || Info.Type == 1) {
    const ImageRect square{Info.Center_X - Info.Radius, Info.Center_Y - Info.Radius,
                           2 * Info.Radius, 2 * Info.Radius};
    r = r.Intersect(square);
  }
  return r;
}
