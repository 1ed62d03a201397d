/*
 * Turns a fisheye photo into the square image used for feature detection, and maps points of that
 * image back to the fisheye square. PrepareFeatureImage runs the chain: CropImageCircle cuts the
 * circle out and decides the orientation, a linear resize brings the square to the working size,
 * and RemapFeatureImage unwraps it. The orientation flag chosen by the crop selects the remap, and
 * points must go back through the mapping of the same orientation, with the same fields of view.
 */
#include "features/feature_image.h"

#include <cmath>
#include <memory>

#include <vigra/resizeimage.hxx>
#include <vigra/stdimage.hxx>

namespace VQ::Features {

double FeatureImageFov(const ImageInfo& info) {
  // Angles of 180 and 120 give 180 and so end as 183, while 179 and 120 stay at 179.
  double fov = std::max(info.VFov, info.HFov);
  // A lens recorded as exactly 180 degrees is unwrapped a little wider.
  if (std::fabs(fov - 180.0) < 1e-6) fov = 183.0;
  return fov;
}

// The square may reach past the photo; only the overlap is copied, and the offsets tell where it
// lies. With centre x = 5 and radius 10 the square starts at column -5, so left is 5.
template <class Pixel>
bool CropCirclePatch(const vigra::CachedFileImage<Pixel>& source, int x, int y, double radius,
                     vigra::CachedFileImage<Pixel>& square, std::int32_t& left, std::int32_t& top,
                     std::int32_t& right, std::int32_t& bottom, std::int32_t& swapFlag) {
  const int W = source.width(), H = source.height();
  // Written as a negated comparison so that a NaN radius is refused too.
  if (x < 0 || x >= W || y < 0 || y >= H || !(radius >= 1.0)) return false;
  const int size = 2 * static_cast<int>(radius);
  // A square that already has the right size is not resized, so its pixels outside the copied area
  // keep what they held. PrepareFeatureImage passes a 1 x 1 image, which always differs because
  // the side is at least 2.
  if (square.width() != size || square.height() != size) square.Resize(size, size, Pixel());
  const int xa = static_cast<int>(std::trunc(x - radius));
  const int ya = static_cast<int>(std::trunc(y - radius));
  const int xb = static_cast<int>(std::trunc(x + radius));
  const int yb = static_cast<int>(std::trunc(y + radius));
  const int cx0 = std::max(0, xa), cy0 = std::max(0, ya);
  const int cx1 = std::min(W, xb), cy1 = std::min(H, yb);
  left = cx0 - xa;
  top = cy0 - ya;
  // The cap keeps the value inside the square. With x = 100 and radius 10.5 the columns 89 to 110
  // span 21 but the side is 20, so right becomes 19.
  right = std::min(size - 1, left + (cx1 - cx0));
  bottom = std::min(size - 1, top + (cy1 - cy0));
  if (cx1 > cx0 && cy1 > cy0)
    CopyRegionAtOffset(vigra::srcImageRange(source, vigra::Rect2D(cx0, cy0, cx1, cy1)),
                       vigra::destImageRange(square), left, top);
  // Compares the width missing at the sides with the height missing above and below. A side of 20
  // with left 0, right 19, top 5 and bottom 15 gives 1 < 10, so the flag is 1; a tie gives 0.
  swapFlag = (left + size - right) < (top + size - bottom) ? 1 : 0;
  return true;
}

template <class Pixel>
bool CropImageCircle(const ImageInfo& info, const vigra::CachedFileImage<Pixel>& source,
                     vigra::CachedFileImage<Pixel>& square, CropOffsets& offsets,
                     std::int32_t& swapFlag) {
  // The patch function takes left, top, right, bottom, but the offsets are stored as left, right,
  // top, bottom, hence the indices 0, 2, 1, 3.
  return CropCirclePatch(source, info.Center_X, info.Center_Y, static_cast<double>(info.Radius),
                         square, offsets[0], offsets[2], offsets[1], offsets[3], swapFlag);
}

template <class Pixel>
void RemapFeatureImage(const vigra::BasicImage<Pixel>& working, vigra::BasicImage<Pixel>& featureImage,
                       double fov, std::int32_t swapFlag) {
  if (featureImage.width() != kFeatureImageSize || featureImage.height() != kFeatureImageSize)
    featureImage.resize(kFeatureImageSize, kFeatureImageSize, Pixel());
  // The test follows the resize, so the caller gets an image of the expected size even when
  // nothing is remapped.
  if (fov < 0) return;
  // Source and destination share one field of view, so for a working image of the same size the
  // remap's scale factor is 1.
  if (swapFlag)
    RemapFisheyeToEquirectSwapped(vigra::srcImageRange(working), vigra::destImageRange(featureImage),
                                  fov, fov);
  else
    RemapFisheyeToEquirect(vigra::srcImageRange(working), vigra::destImageRange(featureImage), fov,
                           fov);
}

template <class Pixel>
void PrepareFeatureImage(const ImageInfo& info, const vigra::CachedFileImage<Pixel>& source,
                         vigra::BasicImage<Pixel>& featureImage, CropOffsets& offsets,
                         std::int32_t& swapFlag) {
  // Both intermediates are scoped, so they go on every path, exceptions included.
  auto square = std::make_unique<vigra::CachedFileImage<Pixel>>(1, 1, Pixel());
  // The crop works on copies, so an exception in the crop or the resize leaves the caller's
  // offsets and flag as they were.
  CropOffsets cropped = offsets;
  std::int32_t swap = swapFlag;
  CropImageCircle(info, source, *square, cropped, swap);
  // A plain in-memory image, because the remap reads it from several threads at once and a cached
  // image serves only one.
  vigra::BasicImage<Pixel> working(kFeatureImageSize, kFeatureImageSize, Pixel());
  vigra::resizeImageLinearInterpolation(vigra::srcImageRange(*square), vigra::destImageRange(working));
  // The remap needs only `working`, so the square is given up before it starts.
  square.reset();
  offsets = cropped;
  swapFlag = swap;
  RemapFeatureImage(working, featureImage, FeatureImageFov(info), swapFlag);
}

// Uses the same centring and scaling as the remap that made the image, so a feature lands on the
// spot its pixel was sampled from. Both fields of view must be above zero, since they are
// divisors.
bool MapEquirectPointToFisheye(double x, double y, unsigned eqWidth, unsigned eqHeight,
                               unsigned fishWidth, unsigned fishHeight, double eqFov,
                               double fishFov, double& outX, double& outY) {
  const double rad = 2.0 * VQ::Camera::kPi / 360.0;
  // Pixels per radian of the equirectangular image: 1024 pixels over 180 degrees give about 326.
  const double d = eqWidth / (eqFov * rad);
  double u, v;
  ::EquirectToAzimuthalEquidistant(x - (eqWidth + 1) * 0.5 + 0.5,
                                             y - (eqHeight + 1) * 0.5 + 0.5, u, v, d);
  // Converts to pixels of the fisheye square. With equal fields of view, a 2000-pixel square and a
  // 1024-pixel image give 1.953125.
  const double k = (fishWidth / (fishFov * rad)) / d;
  outX = (fishWidth + 1) * 0.5 - 0.5 + u * k;
  outY = (fishHeight + 1) * 0.5 - 0.5 + v * k;
  return true;
}

// The portrait counterpart: y goes in as the longitude, and u and v trade places on the way out.
// The scales come from the widths, which match the heights used by the swapped remap as long as
// both images are square.
bool MapEquirectPointToFisheyeSwapped(double x, double y, unsigned eqWidth, unsigned eqHeight,
                                      unsigned fishWidth, unsigned fishHeight, double eqFov,
                                      double fishFov, double& outX, double& outY) {
  const double rad = 2.0 * VQ::Camera::kPi / 360.0;
  const double d = eqWidth / (eqFov * rad);
  double u, v;
  ::EquirectToAzimuthalEquidistant(y - (eqHeight + 1) * 0.5 + 0.5,
                                             x - (eqWidth + 1) * 0.5 + 0.5, u, v, d);
  const double k = (fishWidth / (fishFov * rad)) / d;
  outX = (fishWidth + 1) * 0.5 - 0.5 + v * k;
  outY = (fishHeight + 1) * 0.5 - 0.5 + u * k;
  return true;
}

// The header declares these instances extern, so the definitions must be generated here. A further
// pixel type needs a line in both places, or its users will not link.
#define VQ_FEATIMG_INST(P)                                                                      \
  template bool CropCirclePatch<P>(const vigra::CachedFileImage<P>&, int, int, double,           \
                                   vigra::CachedFileImage<P>&, std::int32_t&, std::int32_t&,     \
                                   std::int32_t&, std::int32_t&, std::int32_t&);                 \
  template bool CropImageCircle<P>(const ImageInfo&, const vigra::CachedFileImage<P>&,          \
                                   vigra::CachedFileImage<P>&, CropOffsets&, std::int32_t&);     \
  template void PrepareFeatureImage<P>(const ImageInfo&, const vigra::CachedFileImage<P>&,      \
                                       vigra::BasicImage<P>&, CropOffsets&, std::int32_t&);      \
  template void RemapFeatureImage<P>(const vigra::BasicImage<P>&, vigra::BasicImage<P>&, double, \
                                     std::int32_t);
VQ_FEATIMG_INST(RGB8)
VQ_FEATIMG_INST(RGB16)

}  // namespace VQ::Features
