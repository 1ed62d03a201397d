#pragma once
// Bodies of projection.h; included only by projection_rgb8.cpp and projection_rgb16.cpp.
#include <cmath>

#include <vigra/accessor.hxx>
#include <vigra/error.hxx>

#include "render/projection/photo_mapping.h"
#include "render/projection/projection.h"
#include "render/projection/sampler.h"

template <class T>
void ProjectPhotoToWindow(VQ::Render::ConstMemIter<vigra::RGBValue<T>> photoUpperLeft,
                          VQ::Render::ConstMemIter<vigra::RGBValue<T>> photoLowerRight,
                          VQ::Render::ConstMemIter<T> photoMask,
                          VQ::Render::MemIter<vigra::RGBValue<T>> destUpperLeft,
                          VQ::Render::MemIter<vigra::RGBValue<T>> destLowerRight,
                          VQ::Render::MemIter<T> destMask, const ProjParams& proj,
                          const ImageParams& photo, const ImageParams& pano,
                          const CropInfo& crop, int ox, int oy, bool hasMask, float gainR,
                          float gainG, float gainB) {
  using namespace VQ::Render;
  using Pixel = vigra::RGBValue<T>;
  vigra_precondition(photoLowerRight.x - photoUpperLeft.x >= static_cast<int>(photo.width) &&
                         photoLowerRight.y - photoUpperLeft.y >= static_cast<int>(photo.height),
                     "srcImageRange(): ROI rectangle outside image.");
  const int ww = destLowerRight.x - destUpperLeft.x;
  const int wh = destLowerRight.y - destUpperLeft.y;
  if (ww <= 0 || wh <= 0) return;

  detail::HalfTurnMapping alt;
  const bool hasAlt = detail::PrepareHalfTurn(photo, pano, proj, alt);
  const double baseX = static_cast<double>(crop.left + ox) - (crop.pano_width * 0.5 - 0.5);
  const double baseY = static_cast<double>(crop.top + oy) - (crop.pano_height * 0.5 - 0.5);
  const T full = FullValue<T>();
  const vigra::StandardConstValueAccessor<Pixel> acc;

#pragma omp parallel for schedule(static)
  for (int j = 0; j < wh; ++j) {
    const double Y = baseY + j;
    Pixel* out = destUpperLeft[j];
    T* outMask = destMask[oy + j] + ox;
    for (int i = 0; i < ww; ++i) {
      const double X = baseX + i;
      double u, v;
      if (!detail::MapToPhoto(proj, photo, X, Y, u, v)) {
        if (!hasAlt || !detail::MapToPhoto(alt.proj, alt.photo, alt.TurnedX(X), Y, u, v))
          continue;
      }
      if (hasMask && photoMask(static_cast<int>(std::floor(u + 0.5)),
                               static_cast<int>(std::floor(v + 0.5))) == full)
        continue;
      outMask[i] = full;
      out[i] = SampleBilinearRGB(photoUpperLeft, photoLowerRight, acc, u, v, gainR, gainG, gainB);
    }
  }
}

template <class T>
void ProjectCoverageMask(VQ::Render::MemIter<T> maskUpperLeft, VQ::Render::MemIter<T> maskLowerRight,
                         const ProjParams& proj, const ImageParams& photo, const CropInfo& crop,
                         int ox, int oy) {
  const int w = maskLowerRight.x - maskUpperLeft.x;
  const int h = maskLowerRight.y - maskUpperLeft.y;
  const PanoRegion region{crop.pano_width, crop.pano_height, crop.left + ox, crop.top + oy};
  const T full = VQ::Render::FullValue<T>();
#pragma omp parallel for schedule(static)
  for (int y = 0; y < h; ++y) {
    T* row = maskUpperLeft[y];
    for (int x = 0; x < w; ++x) {
      double px, py;
      float ratio = 0.0f;
      if (PanoToSourcePixel(proj, photo, region, x, y, 0.0, 0.0, px, py, true, ratio))
        row[x] = full;
    }
  }
}
