/*
 * Computes picture sizes only, without drawing. One function shrinks an image to a box and reports
 * the scale used; the other scales a picture up or down and returns a centred rectangle.
 */
#include "vqwidgets/model/picture_fit.h"

#include <algorithm>

namespace VQ::Widgets {

ShrinkFit ShrinkToFit(IntSize image, IntSize box) {
  ShrinkFit fit;
  fit.size = image;
  if (image.width <= 0 || image.height <= 0) return fit;
  const double sx = static_cast<double>(box.width) / image.width;
  const double sy = static_cast<double>(box.height) / image.height;
  // A 480x240 image in a 120x120 box has ratios 0.25 and 0.5; the smaller one gives 120x60.
  if (sx < 1 || sy < 1) {
    fit.scale = std::min(sx, sy);
    fit.scaled = true;
    fit.size.width = std::max(1, static_cast<int>(image.width * fit.scale));
    fit.size.height = std::max(1, static_cast<int>(image.height * fit.scale));
  }
  return fit;
}

IntRect FitPicture(IntSize picture, IntSize client) {
  if (picture.width <= 0 || picture.height <= 0 || client.width <= 0 || client.height <= 0) {
    return {};
  }
  const double scale = std::min(static_cast<double>(client.width) / picture.width,
                                static_cast<double>(client.height) / picture.height);
  IntRect r;
  r.width = static_cast<int>(picture.width * scale);
  r.height = static_cast<int>(picture.height * scale);
  // No side is raised to one pixel here: 1000x1 in 100x100 truncates to 100x0 and yields the empty
  // rectangle.
  if (r.IsEmpty()) return {};
  r.x = r.width < client.width ? (client.width - r.width) / 2 : 0;
  r.y = r.height < client.height ? (client.height - r.height) / 2 : 0;
  return r;
}

}  // namespace VQ::Widgets
