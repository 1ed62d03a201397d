/*
 * Works out fields of view from a lens type and the photo's shown size. Zero sizes are tested
 * before each division, so an empty photo gives 0 instead of infinity or NaN.
 */
#include "velquin/photoedit/model/lens_rules.h"

namespace velquin {

LensDefaults DefaultLens(int item, int width, int height) {
  LensDefaults d;
  const bool landscape = width > height;
  switch (item) {
    case kFullFrameFisheye:
    case kNormalLens: {
      const double across = item == kFullFrameFisheye ? 88 : 50;
      d.type = item;
      d.search_circle = false;
      if (landscape) {
        d.vfov = across;
        // Full-frame on 3000 x 2000 has vfov 88 and hfov 3000 * 88 / 2000 = 132.
        d.hfov = height > 0 ? width * across / height : 0;
      } else {
        d.hfov = across;
        d.vfov = width > 0 ? height * across / width : 0;
      }
      break;
    }
    case kDrumFisheye:
      d.type = kDrumFisheye;
      d.hfov = landscape ? 180 : 110;
      d.vfov = landscape ? 110 : 180;
      break;
    default:
      break;
  }
  return d;
}

// Parsing stops at the first other character: "12.5mm" gives 12.5, while ".5" and "-3" give 0.
double LeadingNumber(const wxString& text) {
  double value = 0;
  std::size_t i = 0;
  const std::size_t n = text.length();
  bool digits = false;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    digits = true;
  }
  if (!digits) return 0;
  if (i < n && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < n && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10) {
      value += (text[i] - '0') * scale;
    }
  }
  return value;
}

double TypedVFov(int item, double hfov, int width, int height, int radius) {
  if (item != kDrumFisheye && item != kFullFrameFisheye && item != kNormalLens) return hfov;
  double w = width, h = height;
  // The circle's diameter replaces the longer side. For 3000 x 2000, radius 1400 and hfov 180, w
  // becomes 2800 and the result is 180 * 2000 / 2800, about 128.6.
  if (item == kDrumFisheye) {
    if (h < w) {
      w = 2.0 * radius;
    } else {
      h = 2.0 * radius;
    }
  }
  return w > 0 ? hfov * h / w : 0;
}

}  // namespace velquin
