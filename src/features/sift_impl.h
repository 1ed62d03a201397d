#pragma once
// Bodies of the pixel-type forms of DetectSiftFeatures; included by one file per sample type.
#include <chrono>
#include <cstdio>
#include <type_traits>

#include <vigra/resizeimage.hxx>
#include <vigra/stdimage.hxx>

#include "features/sift.h"

namespace VQ::Features {

namespace sift_detail {

template <class T>
struct IsCachedImage : std::false_type {};
template <class T, class A>
struct IsCachedImage<vigra::CachedFileImage<T, A>> : std::true_type {};

template <class Pixel>
inline float GreyOf(const Pixel& p) {
  constexpr float full = sizeof(typename Pixel::value_type) == 1 ? 255.0f : 65535.0f;
  return (0.587f * static_cast<float>(p.green()) + 0.299f * static_cast<float>(p.red()) +
          0.114f * static_cast<float>(p.blue())) / full;
}

template <class Pixel>
void GreyFromMemory(const vigra::BasicImage<Pixel>& image, SiftImage& grey) {
  const int w = image.width(), h = image.height();
#pragma omp parallel for schedule(static)
  for (int y = 0; y < h; ++y) {
    const Pixel* row = image[y];
    float* out = grey.Row(y);
    for (int x = 0; x < w; ++x) out[x] = GreyOf(row[x]);
  }
}

template <class Pixel, class A>
void GreyFromCached(const vigra::CachedFileImage<Pixel, A>& image, SiftImage& grey) {
  const int w = image.width(), h = image.height();
  for (int y = 0; y < h; ++y) {
    float* out = grey.Row(y);
    for (int x = 0; x < w; ++x) out[x] = GreyOf(image.PixelRef(x, y));
  }
}

inline double SecondsSince(std::chrono::steady_clock::time_point t0) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - t0);
  return static_cast<double>(ms.count()) / 1000.0;
}

}  // namespace sift_detail

namespace sift_detail {

// The grey image a detection starts from: the source at its working size (through `scratch`
// when it is resized); t0 is when the resize is done, where the detection's time starts.
template <class Image, class Scratch>
SiftImage WorkingGrey(const Image& source, Scratch& scratch, const SiftWorkingSize& ws,
                      std::chrono::steady_clock::time_point& t0) {
  constexpr bool cached = IsCachedImage<Image>::value;
  if (ws.resize) {
    if (!cached) std::printf("\tSIFT resize to(%d,%d)\n", ws.width, ws.height);
    scratch.resize(ws.width, ws.height);
    vigra::resizeImageLinearInterpolation(vigra::srcImageRange(source),
                                          vigra::destImageRange(scratch));
  }
  t0 = std::chrono::steady_clock::now();
  SiftImage grey(ws.height, ws.width);
  if (ws.resize) {
    GreyFromMemory(scratch, grey);
  } else if constexpr (cached) {
    GreyFromCached(source, grey);
  } else {
    GreyFromMemory(source, grey);
  }
  return grey;
}

template <class Image>
void DetectFromGrey(SiftImage&& grey, const SiftWorkingSize& ws, unsigned lensType,
                    std::chrono::steady_clock::time_point t0, std::vector<SiftFeature>& features) {
  constexpr bool cached = IsCachedImage<Image>::value;
  const std::vector<SiftKeypoint> keypoints = DetectSiftKeypoints(std::move(grey), lensType);
  AppendSiftFeatures(keypoints, ws.factor, features);
  if (!cached) {
    if (ws.resize)
      std::printf("[console vq] omp+sift cost:%f s\n", SecondsSince(t0));
    else
      std::printf("[console vq] OMP + sift cost :%f s\n", SecondsSince(t0));
  }
}

}  // namespace sift_detail

template <class Image, class Scratch>
bool DetectSiftFeatures(const Image& source, Scratch& scratch, std::vector<SiftFeature>& features,
                        unsigned lensType) {
  if (TooSmallForFeatures(source.width(), source.height(), lensType)) return true;
  const SiftWorkingSize ws = ComputeSiftWorkingSize(source.width(), source.height(), lensType);
  std::chrono::steady_clock::time_point t0;
  SiftImage grey = sift_detail::WorkingGrey(source, scratch, ws, t0);
  sift_detail::DetectFromGrey<Image>(std::move(grey), ws, lensType, t0, features);
  return true;
}

// The resized copy goes as soon as the grey image is made, before the detection's scale space
// is built.
template <class Image>
bool DetectSiftFeatures(const Image& source, std::vector<SiftFeature>& features,
                        unsigned lensType) {
  if (TooSmallForFeatures(source.width(), source.height(), lensType)) return true;
  const SiftWorkingSize ws = ComputeSiftWorkingSize(source.width(), source.height(), lensType);
  std::chrono::steady_clock::time_point t0;
  SiftImage grey;
  {
    vigra::BasicImage<typename Image::value_type> scratch;
    grey = sift_detail::WorkingGrey(source, scratch, ws, t0);
  }
  sift_detail::DetectFromGrey<Image>(std::move(grey), ws, lensType, t0, features);
  return true;
}

}  // namespace VQ::Features
