#pragma once
// Bodies of the pixel-type forms of DetectSiftFeatures; included by one file per sample type
// (and by the tests of the resize).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <type_traits>
#include <vector>

#include <vigra/basicimageview.hxx>
#include <vigra/recursiveconvolution.hxx>
#include <vigra/resizeimage.hxx>
#include <vigra/stdimage.hxx>

#include "features/sift.h"
#include "features/sift_internal.h"
#include "platform/threads.h"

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
  VQ::Platform::ForChunks(0, h, detail::RowChunk(h), [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const Pixel* row = image[y];
      float* out = grey.Row(y);
      for (int x = 0; x < w; ++x) out[x] = GreyOf(row[x]);
    }
  });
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

// vigra::resizeImageLinearInterpolation of a memory image, a colour band at a time, with the
// band's columns and then its rows side by side. VIGRA works on all three bands at once, but
// band by band, with the lines in any order: every line of a band is smoothed and resampled
// by VIGRA's own line functions, so the pixels are the same. `columns` holds the column pass
// of one band.
template <class Pixel, class DestPixel>
void ResizeLinear(const vigra::BasicImage<Pixel>& src, vigra::BasicImage<DestPixel>& dest,
                  std::vector<double>& columns) {
  const int w = src.width(), h = src.height();
  const int wnew = dest.width(), hnew = dest.height();
  vigra_precondition(w > 1 && h > 1,
                     "resizeImageLinearInterpolation(): Source image too small.\n");
  vigra_precondition(wnew > 1 && hnew > 1,
                     "resizeImageLinearInterpolation(): Destination image too small.\n");
  constexpr double scale = 2.0;
  columns.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(hnew));
  vigra::BasicImageView<double> tmp(columns.data(), w, hnew);
  const int longest = std::max(w, h);
  for (int band = 0; band < 3; ++band) {
    const vigra::VectorComponentAccessor<Pixel> sa(band);
    const vigra::VectorComponentAccessor<DestPixel> da(band);
    VQ::Platform::ForChunks(0, w, detail::RowChunk(w), [&](int x0, int x1) {
      std::vector<double> line(static_cast<std::size_t>(longest));
      for (int x = x0; x < x1; ++x) {
        const auto c1 = (src.upperLeft() + vigra::Diff2D(x, 0)).columnIterator();
        const auto ct = (tmp.upperLeft() + vigra::Diff2D(x, 0)).columnIterator();
        if (hnew < h) {
          vigra::recursiveSmoothLine(c1, c1 + h, sa, line.begin(), vigra::StandardAccessor<double>(),
                                     static_cast<double>(h) / hnew / scale);
          vigra::resizeLineLinearInterpolation(line.begin(), line.begin() + h,
                                               vigra::StandardAccessor<double>(), ct, ct + hnew,
                                               tmp.accessor());
        } else {
          vigra::resizeLineLinearInterpolation(c1, c1 + h, sa, ct, ct + hnew, tmp.accessor());
        }
      }
    });
    VQ::Platform::ForChunks(0, hnew, detail::RowChunk(hnew), [&](int y0, int y1) {
      std::vector<double> line(static_cast<std::size_t>(longest));
      for (int y = y0; y < y1; ++y) {
        const auto rd = (dest.upperLeft() + vigra::Diff2D(0, y)).rowIterator();
        const auto rt = (tmp.upperLeft() + vigra::Diff2D(0, y)).rowIterator();
        if (wnew < w) {
          vigra::recursiveSmoothLine(rt, rt + w, tmp.accessor(), line.begin(),
                                     vigra::StandardAccessor<double>(),
                                     static_cast<double>(w) / wnew / scale);
          vigra::resizeLineLinearInterpolation(line.begin(), line.begin() + w,
                                               vigra::StandardAccessor<double>(), rd, rd + wnew,
                                               da);
        } else {
          vigra::resizeLineLinearInterpolation(rt, rt + w, tmp.accessor(), rd, rd + wnew, da);
        }
      }
    });
  }
}

}  // namespace sift_detail

namespace sift_detail {

// The grey image a detection starts from: the source at its working size (through `scratch`
// when it is resized); t0 is when the resize is done, where the detection's time starts.
template <class Image, class Scratch>
SiftImage WorkingGrey(const Image& source, Scratch& scratch, const SiftWorkingSize& ws,
                      std::chrono::steady_clock::time_point& t0, SiftWorkspace* workspace) {
  constexpr bool cached = IsCachedImage<Image>::value;
  if (ws.resize) {
    if (!cached) std::printf("\tSIFT resize to(%d,%d)\n", ws.width, ws.height);
    scratch.resize(ws.width, ws.height);
    // A cached image is read by one thread at a time.
    if constexpr (cached) {
      vigra::resizeImageLinearInterpolation(vigra::srcImageRange(source),
                                            vigra::destImageRange(scratch));
    } else if (workspace) {
      std::vector<double> columns = workspace->TakeColumns();
      ResizeLinear(source, scratch, columns);
      workspace->GiveBackColumns(std::move(columns));
    } else {
      std::vector<double> columns;
      ResizeLinear(source, scratch, columns);
    }
  }
  t0 = std::chrono::steady_clock::now();
  SiftImage grey = workspace ? workspace->Take(0) : SiftImage();
  grey.Shrink(ws.height, ws.width);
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
                    std::chrono::steady_clock::time_point t0, std::vector<SiftFeature>& features,
                    SiftWorkspace* workspace) {
  constexpr bool cached = IsCachedImage<Image>::value;
  const std::vector<SiftKeypoint> keypoints =
      workspace ? DetectSiftKeypoints(std::move(grey), lensType, *workspace)
                : DetectSiftKeypoints(std::move(grey), lensType);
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
  SiftImage grey = sift_detail::WorkingGrey(source, scratch, ws, t0, nullptr);
  sift_detail::DetectFromGrey<Image>(std::move(grey), ws, lensType, t0, features, nullptr);
  return true;
}

namespace sift_detail {

// The resized copy goes as soon as the grey image is made, before the detection's scale space
// is built.
template <class Image>
bool DetectWithOwnScratch(const Image& source, std::vector<SiftFeature>& features,
                          unsigned lensType, SiftWorkspace* workspace) {
  if (TooSmallForFeatures(source.width(), source.height(), lensType)) return true;
  const SiftWorkingSize ws = ComputeSiftWorkingSize(source.width(), source.height(), lensType);
  std::chrono::steady_clock::time_point t0;
  SiftImage grey;
  {
    vigra::BasicImage<typename Image::value_type> scratch;
    grey = WorkingGrey(source, scratch, ws, t0, workspace);
  }
  DetectFromGrey<Image>(std::move(grey), ws, lensType, t0, features, workspace);
  return true;
}

}  // namespace sift_detail

template <class Image>
bool DetectSiftFeatures(const Image& source, std::vector<SiftFeature>& features,
                        unsigned lensType) {
  return sift_detail::DetectWithOwnScratch(source, features, lensType, nullptr);
}

template <class Image>
bool DetectSiftFeatures(const Image& source, std::vector<SiftFeature>& features,
                        unsigned lensType, SiftWorkspace& workspace) {
  return sift_detail::DetectWithOwnScratch(source, features, lensType, &workspace);
}

}  // namespace VQ::Features
