#pragma once
// Synthetic photos, camera set-ups, image comparisons and scopes (thread count, cached-image
// budget) shared by the CPU renderer tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "support/image_fixtures.h"
#include "panocoordstrans/panocoordstrans.h"
#include "render/pixels/render_pixels.h"
#include "render/pyramid/pyramid.h"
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

// Shared with the other cached-image tests (tests/support).
using VQ::Test::PixelText;
using VQ::Test::SameImage;
using VQ::Test::ToCached;
using VQ::Test::ToMemory;

template <class T>
long CountValue(const vigra::BasicImage<T>& img, T value) {
  long n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img(x, y) == value;
  return n;
}

using VQ::Test::BudgetScope;
using VQ::Test::ThreadCountScope;

using VQ::Test::kMiB;

// True when some tile of the image is out of memory right now (it was evicted).
template <class T>
bool SomeTileEvicted(const vigra::CachedFileImage<T>& img) {
  const auto* s = img.GetStore();
  for (int n = 0; n < s->TilesAcross() * s->TilesDown(); ++n)
    if (!s->TileInMemory(n)) return true;
  return false;
}

// The sums and weights of an accumulation pyramid of the given level sizes, already holding
// an earlier photo's parts (the seed's pattern).
template <class T>
struct Pyramid {
  std::vector<vigra::BasicImage<VQ::Render::AccumRgbOf<T>>> acc;
  std::vector<vigra::BasicImage<VQ::Render::WeightOf<T>>> weights;
};

template <class T>
Pyramid<T> StartedPyramid(const std::vector<uint32_t>& w, const std::vector<uint32_t>& h,
                          int seed) {
  Pyramid<T> p;
  std::mt19937 rng(seed);
  for (std::size_t k = 0; k < w.size(); ++k) {
    p.acc.emplace_back(w[k], h[k]);
    p.weights.emplace_back(w[k], h[k]);
    for (int y = 0; y < int(h[k]); ++y)
      for (int x = 0; x < int(w[k]); ++x) {
        p.acc[k](x, y) = VQ::Render::AccumRgbOf<T>(int(rng() % 400) - 200, int(rng() % 400) - 200,
                                                   int(rng() % 400) - 200);
        p.weights[k](x, y) = VQ::Render::WeightOf<T>(rng() % 300);
      }
  }
  return p;
}

}  // namespace VQ::Test::RenderCpu
