#include "datamodel/records.h"

#include <algorithm>
#include <cmath>

#include <wx/string.h>

#include "datamodel/orientation.h"

namespace {

bool IsAscii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool SameFileName(const std::string& a, const std::string& b) {
  // While both run in ASCII a byte is a letter: two ASCII letters that differ decide, whatever
  // follows. That holds from the end too, back to the first byte outside ASCII. The paths of
  // one folder share a long start and differ in their last letters, so those are looked at
  // first. A name that ends in ASCII all the way back to its start is the other only when
  // that one ends there too: one more character of any kind makes them differ.
  for (size_t ia = a.size(), ib = b.size();;) {
    if (ia == 0 || ib == 0) return ia == ib;
    const unsigned char ca = static_cast<unsigned char>(a[--ia]);
    const unsigned char cb = static_cast<unsigned char>(b[--ib]);
    if (ca >= 0x80 || cb >= 0x80) break;
    if (LowerAscii(static_cast<char>(ca)) != LowerAscii(static_cast<char>(cb))) return false;
  }
  const size_t common = std::min(a.size(), b.size());
  size_t i = 0;
  for (; i < common; ++i) {
    if (static_cast<unsigned char>(a[i]) >= 0x80 || static_cast<unsigned char>(b[i]) >= 0x80)
      break;
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  if (i == common && IsAscii(a) && IsAscii(b)) return a.size() == b.size();
  // Letters outside ASCII: compare as characters, not bytes.
  const wxString wa = wxString::FromUTF8(a.c_str()), wb = wxString::FromUTF8(b.c_str());
  return wa.length() == wb.length() && wa.CmpNoCase(wb) == 0;
}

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

ImageRect SourceImage::GetRect() const { return ImageRect{0, 0, ShownWidth(), ShownHeight()}; }

ImageRect SourceImage::GetValidRect() const {
  ImageRect r = GetRect();
  if (Info.Type != 0 && Info.Type != 1) return r;
  const int64_t sx = int64_t{Info.Center_X} - Info.Radius, sy = int64_t{Info.Center_Y} - Info.Radius;
  const int64_t side = 2 * int64_t{Info.Radius};
  const int64_t left = std::max<int64_t>(r.x, sx), top = std::max<int64_t>(r.y, sy);
  int64_t w = std::min<int64_t>(int64_t{r.x} + r.width, sx + side) - left;
  int64_t h = std::min<int64_t>(int64_t{r.y} + r.height, sy + side) - top;
  if (w <= 0 || h <= 0) w = h = 0;  // the corner stays where it was found
  return ImageRect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(w),
                   static_cast<int32_t>(h)};
}

void SourceImage::Rotate(bool clockwise) {
  const int32_t ws = ShownWidth(), hs = ShownHeight();
  Orientation = OrientationAfterTurn(Orientation, clockwise);
  if (Info.Type == 0 || Info.Type == 1) {
    const int32_t cx = Info.Center_X, cy = Info.Center_Y;
    if (clockwise) {
      Info.Center_X = hs - cy;
      Info.Center_Y = cx;
    } else {
      Info.Center_X = cy;
      Info.Center_Y = ws - cx;
    }
  }
}
