#pragma once
// Synthetic photos, camera set-ups, image comparisons and scopes (thread count, cached-image
// budget) shared by the CPU renderer tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "panocoordstrans/panocoordstrans.h"
#include "render/pixels/render_pixels.h"
#include "render/records/crop_info.h"
#include "tests/panocoordstrans/camera_fixtures.h"

namespace VQ::Test::RenderCpu {

template <class T>
using RgbImg = vigra::BasicImage<vigra::RGBValue<T>>;
template <class T>
using MaskImg = vigra::BasicImage<T>;

// A sample that varies smoothly with a coarse texture on top, different per channel and seed,
// using the whole range of T.
template <class T>
T PatternSample(int x, int y, int c, int seed) {
  const int v8 = (x * (3 + c) + y * (5 + 2 * c) + ((x / 7 + y / 5) % 3) * 40 + seed * 17) & 255;
  if (sizeof(T) == 1) return static_cast<T>(v8);
  return static_cast<T>(v8 * 257 - ((x * 13 + y * 7 + seed) % 200));
}

template <class T>
RgbImg<T> MakePhotoImage(int w, int h, int seed) {
  RgbImg<T> img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img(x, y) = vigra::RGBValue<T>(PatternSample<T>(x, y, 0, seed), PatternSample<T>(x, y, 1, seed),
                                     PatternSample<T>(x, y, 2, seed));
  return img;
}

// A mask full inside [x0, x1] x [y0, y1] (inclusive) and 0 elsewhere.
template <class T>
MaskImg<T> MakeBoxMask(int w, int h, int x0, int y0, int x1, int y1) {
  MaskImg<T> m(w, h, T(0));
  for (int y = std::max(0, y0); y <= std::min(h - 1, y1); ++y)
    for (int x = std::max(0, x0); x <= std::min(w - 1, x1); ++x) m(x, y) = VQ::Render::FullValue<T>();
  return m;
}

// A full 360 x 180 degree equirectangular panorama.
inline ImageParams MakeSphere(uint32_t w, uint32_t h) { return MakePano(4, w, h, 360.0); }

// The uncropped window of a panorama.
inline CropInfo WholeWindow(const ImageParams& pano) {
  const int32_t w = static_cast<int32_t>(pano.width), h = static_cast<int32_t>(pano.height);
  return CropInfo{w, h, w, h, 0, 0};
}

inline ProjParams PanoToPhoto(const ImageParams& pano, const ImageParams& photo) {
  ProjParams p;
  pano.InitProjParams(photo, p, 0);
  return p;
}

template <class T>
vigra::CachedFileImage<T> ToCached(const vigra::BasicImage<T>& img) {
  vigra::CachedFileImage<T> c(static_cast<int>(img.width()), static_cast<int>(img.height()), T());
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) c.PixelRef(x, y) = img(x, y);
  return c;
}

template <class T>
vigra::BasicImage<T> ToMemory(const vigra::CachedFileImage<T>& c) {
  vigra::BasicImage<T> img(c.width(), c.height());
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) img(x, y) = c.PixelRef(x, y);
  return img;
}

template <class P>
std::string PixelText(const P& p) {
  std::ostringstream s;
  if constexpr (std::is_arithmetic_v<P>) {
    s << +p;
  } else {
    s << "(" << +p[0] << "," << +p[1] << "," << +p[2] << ")";
  }
  return s.str();
}

// Equal sizes and pixels; the failure names the first difference and the count.
template <class T>
::testing::AssertionResult SameImage(const vigra::BasicImage<T>& a, const vigra::BasicImage<T>& b) {
  if (a.width() != b.width() || a.height() != b.height())
    return ::testing::AssertionFailure() << "sizes differ";
  long count = 0;
  std::string first;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (!(a(x, y) == b(x, y))) {
        if (count++ == 0)
          first = "at (" + std::to_string(x) + "," + std::to_string(y) + ") " + PixelText(a(x, y)) +
                  " vs " + PixelText(b(x, y));
      }
  if (count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " pixels differ, first " << first;
}

template <class T>
long CountValue(const vigra::BasicImage<T>& img, T value) {
  long n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img(x, y) == value;
  return n;
}

// Sets the OpenMP thread count for one scope.
class ThreadCountScope {
 public:
  explicit ThreadCountScope(int n);
  ~ThreadCountScope();
  ThreadCountScope(const ThreadCountScope&) = delete;
  ThreadCountScope& operator=(const ThreadCountScope&) = delete;

 private:
  int saved_;
};

// A cached-image budget for one test (only while no cached image lives); default after.
class BudgetScope {
 public:
  explicit BudgetScope(std::int64_t bytes);
  ~BudgetScope();
  BudgetScope(const BudgetScope&) = delete;
  BudgetScope& operator=(const BudgetScope&) = delete;
};

inline constexpr std::int64_t kMiB = 1 << 20;

// True when some tile of the image is out of memory right now (it was evicted).
template <class T>
bool SomeTileEvicted(const vigra::CachedFileImage<T>& img) {
  const auto* s = img.GetStore();
  for (int n = 0; n < s->TilesAcross() * s->TilesDown(); ++n)
    if (!s->TileInMemory(n)) return true;
  return false;
}

}  // namespace VQ::Test::RenderCpu
