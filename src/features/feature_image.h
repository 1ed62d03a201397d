#pragma once
// Detection images of circular and drum fisheye photos: the square around the lens's image
// circle is cut out, scaled to 1024 x 1024 and unwrapped from the equidistant fisheye
// projection into an equirectangular image with the lens's field of view. The single-point
// mappings carry feature positions from that image back to the fisheye square.
//
// Instances: RGB with 8-bit and with 16-bit samples. Threads: the remaps run OpenMP loops of
// their own; a cached image is used by one thread at a time; the point mappings are pure.
#include <cstdint>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>
#include <vigra/utilities.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "datamodel/records.h"
#include "panocoordstrans/panocoordstrans.h"
#include "render/projection/sampler.h"

namespace VQ::Features {

constexpr int kFeatureImageSize = 1024;

// Crop offsets: [0] left margin, [1] right end, [2] top margin, [3] bottom end (last column
// and row of the copied area inside the square).
struct CropOffsets {
  std::int32_t v[4] = {0, 0, 0, 0};
  std::int32_t& operator[](int i) { return v[i]; }
  std::int32_t operator[](int i) const { return v[i]; }
};

// Cuts the square of side 2 x trunc(radius) around (x, y) out of `source` into `square`.
// False (nothing written) for a centre outside the photo or a radius below 1.
template <class Pixel>
bool CropCirclePatch(const vigra::CachedFileImage<Pixel>& source, int x, int y, double radius,
                     vigra::CachedFileImage<Pixel>& square, std::int32_t& left, std::int32_t& top,
                     std::int32_t& right, std::int32_t& bottom, std::int32_t& swapFlag);

// The crop of the record's circle (Center_X, Center_Y, Radius).
template <class Pixel>
bool CropImageCircle(const ImageInfo& info, const vigra::CachedFileImage<Pixel>& source,
                     vigra::CachedFileImage<Pixel>& square, CropOffsets& offsets,
                     std::int32_t& swapFlag);

// The whole preparation of a fisheye photo's detection image (1024 x 1024).
template <class Pixel>
void PrepareFeatureImage(const ImageInfo& info, const vigra::CachedFileImage<Pixel>& source,
                         vigra::BasicImage<Pixel>& featureImage, CropOffsets& offsets,
                         std::int32_t& swapFlag);

// Sizes `featureImage` to 1024 x 1024 and remaps `working` into it, the portrait variant when
// swapFlag is set; writes nothing when fov is negative.
template <class Pixel>
void RemapFeatureImage(const vigra::BasicImage<Pixel>& working, vigra::BasicImage<Pixel>& featureImage,
                       double fov, std::int32_t swapFlag);

// Field of view the preparation unwraps with: the larger of the two, 183 for a lens recorded
// as exactly 180 degrees.
double FeatureImageFov(const ImageInfo& info);

// Copies the source region to the destination at (dx, dy), skipping pixels outside it.
template <class SrcIter, class SrcAcc, class DestIter, class DestAcc>
void CopyRegionAtOffset(SrcIter sul, SrcIter slr, SrcAcc sa, DestIter dul, DestIter dlr, DestAcc da,
                        int dx, int dy) {
  const int w = slr.x - sul.x, h = slr.y - sul.y;
  const int dw = dlr.x - dul.x, dh = dlr.y - dul.y;
  for (int r = 0; r < h; ++r) {
    const int ty = r + dy;
    if (ty < 0 || ty >= dh) continue;
    for (int c = 0; c < w; ++c) {
      const int tx = c + dx;
      if (tx < 0 || tx >= dw) continue;
      da.set(sa(sul, vigra::Diff2D(c, r)), dul, vigra::Diff2D(tx, ty));
    }
  }
}
template <class SrcIter, class SrcAcc, class DestIter, class DestAcc>
void CopyRegionAtOffset(vigra::triple<SrcIter, SrcIter, SrcAcc> src,
                        vigra::triple<DestIter, DestIter, DestAcc> dest, int dx, int dy) {
  CopyRegionAtOffset(src.first, src.second, src.third, dest.first, dest.second, dest.third, dx, dy);
}

// Equidistant fisheye (source) into equirectangular (destination); fields of view in degrees.
// Destination pixels whose source point falls outside the source keep their value. The
// portrait variant runs the longitude down the image. In-memory images only (rows in
// parallel). Always true.
template <class SrcIter, class SrcAcc, class DestIter, class DestAcc>
bool RemapFisheyeToEquirectAxes(SrcIter sul, SrcIter slr, SrcAcc sa, DestIter dul, DestIter dlr,
                                DestAcc da, double sourceFov, double destinationFov, bool swapped) {
  const int sw = slr.x - sul.x, sh = slr.y - sul.y;
  const int dw = dlr.x - dul.x, dh = dlr.y - dul.y;
  const double rad = 2.0 * VQ::Camera::kPi / 360.0;
  const double d = (swapped ? dh : dw) / (destinationFov * rad);
  const double k = ((swapped ? sh : sw) / (sourceFov * rad)) / d;
  const double scx = (sw + 1) * 0.5 - 0.5, scy = (sh + 1) * 0.5 - 0.5;
  const double dcx = (dw + 1) * 0.5 - 0.5, dcy = (dh + 1) * 0.5 - 0.5;
#pragma omp parallel for schedule(static)
  for (int i = 0; i < dh; ++i) {
    for (int j = 0; j < dw; ++j) {
      double u, v, xs, ys;
      if (!swapped) {
        ::EquirectToAzimuthalEquidistant(j - dcx, i - dcy, u, v, d);
        xs = u * k + scx;
        ys = v * k + scy;
      } else {
        ::EquirectToAzimuthalEquidistant(i - dcy, j - dcx, u, v, d);
        xs = v * k + scx;
        ys = u * k + scy;
      }
      if (xs >= 0.0 && xs <= sw - 1 && ys >= 0.0 && ys <= sh - 1)
        da.set(SampleBilinearRGB(sul, slr, sa, xs, ys, 1.0f, 1.0f, 1.0f), dul,
               vigra::Diff2D(j, i));
    }
  }
  return true;
}

template <class SrcIter, class SrcAcc, class DestIter, class DestAcc>
bool RemapFisheyeToEquirect(SrcIter sul, SrcIter slr, SrcAcc sa, DestIter dul, DestIter dlr,
                            DestAcc da, double sourceFov, double destinationFov) {
  return RemapFisheyeToEquirectAxes(sul, slr, sa, dul, dlr, da, sourceFov, destinationFov, false);
}
template <class SrcIter, class SrcAcc, class DestIter, class DestAcc>
bool RemapFisheyeToEquirectSwapped(SrcIter sul, SrcIter slr, SrcAcc sa, DestIter dul,
                                   DestIter dlr, DestAcc da, double sourceFov,
                                   double destinationFov) {
  return RemapFisheyeToEquirectAxes(sul, slr, sa, dul, dlr, da, sourceFov, destinationFov, true);
}
template <class SrcIter, class SrcAcc, class DestIter, class DestAcc>
bool RemapFisheyeToEquirect(vigra::triple<SrcIter, SrcIter, SrcAcc> src,
                            vigra::triple<DestIter, DestIter, DestAcc> dest, double sourceFov,
                            double destinationFov) {
  return RemapFisheyeToEquirectAxes(src.first, src.second, src.third, dest.first, dest.second,
                                    dest.third, sourceFov, destinationFov, false);
}
template <class SrcIter, class SrcAcc, class DestIter, class DestAcc>
bool RemapFisheyeToEquirectSwapped(vigra::triple<SrcIter, SrcIter, SrcAcc> src,
                                   vigra::triple<DestIter, DestIter, DestAcc> dest,
                                   double sourceFov, double destinationFov) {
  return RemapFisheyeToEquirectAxes(src.first, src.second, src.third, dest.first, dest.second,
                                    dest.third, sourceFov, destinationFov, true);
}

// A point of the equirectangular feature image to the fisheye square (no range test).
bool MapEquirectPointToFisheye(double x, double y, unsigned eqWidth, unsigned eqHeight,
                               unsigned fishWidth, unsigned fishHeight, double eqFov,
                               double fishFov, double& outX, double& outY);
bool MapEquirectPointToFisheyeSwapped(double x, double y, unsigned eqWidth, unsigned eqHeight,
                                      unsigned fishWidth, unsigned fishHeight, double eqFov,
                                      double fishFov, double& outX, double& outY);

using RGB8 = vigra::RGBValue<vigra::UInt8>;
using RGB16 = vigra::RGBValue<vigra::UInt16>;
#define VQ_FEATIMG_EXTERN(P)                                                                    \
  extern template bool CropCirclePatch<P>(const vigra::CachedFileImage<P>&, int, int, double,    \
                                          vigra::CachedFileImage<P>&, std::int32_t&,             \
                                          std::int32_t&, std::int32_t&, std::int32_t&,           \
                                          std::int32_t&);                                        \
  extern template bool CropImageCircle<P>(const ImageInfo&, const vigra::CachedFileImage<P>&,   \
                                          vigra::CachedFileImage<P>&, CropOffsets&,              \
                                          std::int32_t&);                                        \
  extern template void PrepareFeatureImage<P>(const ImageInfo&, const vigra::CachedFileImage<P>&, \
                                              vigra::BasicImage<P>&, CropOffsets&, std::int32_t&); \
  extern template void RemapFeatureImage<P>(const vigra::BasicImage<P>&, vigra::BasicImage<P>&,  \
                                            double, std::int32_t);
VQ_FEATIMG_EXTERN(RGB8)
VQ_FEATIMG_EXTERN(RGB16)
#undef VQ_FEATIMG_EXTERN

}  // namespace VQ::Features
