#pragma once
// Two flat working-scale photos and their coverage masks, for the seam-cut tests.
#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "render/pixels/render_pixels.h"

namespace VQ::Test::Seams {

template <class T>
struct PhotoPair {
  vigra::BasicImage<vigra::RGBValue<T>> a, b;
  vigra::BasicImage<T> maskA, maskB;
  PhotoPair(int w, int h, T grey, T mask)
      : a(w, h, vigra::RGBValue<T>(grey)), b(w, h, vigra::RGBValue<T>(grey)), maskA(w, h, mask),
        maskB(w, h, mask) {}
  // Photo A covers the columns [0, aEnd), photo B [bStart, w), every row.
  void Cover(int aEnd, int bStart) {
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        maskA(x, y) = x < aEnd ? VQ::Render::FullValue<T>() : T(0);
        maskB(x, y) = x >= bStart ? VQ::Render::FullValue<T>() : T(0);
      }
  }
};

}  // namespace VQ::Test::Seams
