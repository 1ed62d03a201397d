#pragma once
// Synthetic pictures and masks for the inpainting tests: textures with a known truth inside the
// hole, masks drawn in code (white marks the hole), and small helpers around them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "support/image_fixtures.h"
#include "support/recording_listener.h"
#include "velquin/inpaint/inpaint_exemplar.h"

namespace VQ::Test::Inpaint {

template <class T>
using Rgb = vigra::RGBValue<T>;
template <class T>
using Mem = vigra::BasicImage<Rgb<T>>;

using Channels = ::testing::Types<unsigned char, unsigned short, unsigned int>;

template <class T>
constexpr T kMax = std::numeric_limits<T>::max();

// Vertical stripes of period 8 (each channel its own phase) of so little amplitude that a 3 x 3
// mean leaves every pixel as it is: the final smoothing cannot hide or fake a right fill.
// A period of 10 instead suits the reduced search at a scale of 10 / 3.
template <class T>
Mem<T> Stripes(int w, int h, int period = 8) {
  static const int eight[8] = {10, 11, 12, 13, 13, 12, 11, 10};
  static const int ten[10] = {10, 11, 12, 13, 14, 14, 13, 12, 11, 10};
  const int* profile = period == 10 ? ten : eight;
  Mem<T> img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img(x, y) = Rgb<T>(T(profile[x % period]), T(profile[(x + 2) % period] + 20),
                         T(profile[(x + 5) % period] + 40));
  return img;
}

// The same period with full contrast (a 3 x 3 mean does change its edges).
template <class T>
Mem<T> HardStripes(int w, int h) {
  Mem<T> img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img(x, y) = x % 8 < 4 ? Rgb<T>(kMax<T>, 0, kMax<T> / 2) : Rgb<T>(0, kMax<T>, 7);
  return img;
}

template <class T>
Mem<T> Constant(int w, int h, Rgb<T> value) {
  return Mem<T>(w, h, value);
}

// Black with white where inHole(x, y).
template <class T>
Mem<T> MaskWhere(int w, int h, const std::function<bool(int, int)>& inHole) {
  Mem<T> m(w, h, Rgb<T>(0, 0, 0));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (inHole(x, y)) m(x, y) = Rgb<T>(kMax<T>, kMax<T>, kMax<T>);
  return m;
}

// A white rectangle [x0, x1) x [y0, y1).
template <class T>
Mem<T> RectMask(int w, int h, int x0, int y0, int x1, int y1) {
  return MaskWhere<T>(w, h, [=](int x, int y) { return x >= x0 && x < x1 && y >= y0 && y < y1; });
}

// The source with the hole painted over, as a user's picture would be.
template <class T>
Mem<T> Damaged(const Mem<T>& truth, const Mem<T>& mask, Rgb<T> paint = Rgb<T>(kMax<T>, 0, 0)) {
  Mem<T> out(truth);
  for (int y = 0; y < truth.height(); ++y)
    for (int x = 0; x < truth.width(); ++x)
      if (mask(x, y)[0] && mask(x, y)[1] && mask(x, y)[2]) out(x, y) = paint;
  return out;
}

struct HoleMatch {
  long holePixels = 0;
  long equal = 0;
  double Share() const { return holePixels ? double(equal) / holePixels : 0; }
};

// How many pixels of the hole that `mask` marks equal the truth.
template <class T>
HoleMatch MatchInHole(const Mem<T>& result, const Mem<T>& truth, const Mem<T>& mask) {
  HoleMatch m;
  for (int y = 0; y < truth.height(); ++y)
    for (int x = 0; x < truth.width(); ++x)
      if (mask(x, y)[0] && mask(x, y)[1] && mask(x, y)[2]) {
        ++m.holePixels;
        m.equal += result(x, y) == truth(x, y);
      }
  return m;
}

// The text of the std::exception that `body` throws, or "" when it returns.
inline std::string ErrorText(const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace VQ::Test::Inpaint
