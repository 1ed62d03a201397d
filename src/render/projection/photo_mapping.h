#pragma once
// The per-pixel test shared by the photo projections: panorama position to photo pixel,
// with the image-circle test of the circular lens kinds and inclusive bounds on the photo.
// And the half-turned second mapping tried when the first cannot reach a direction.
// Inline; re-entrant; the records are only read.
#include "panocoordstrans/panocoordstrans.h"

namespace VQ::Render::detail {

// (X, Y) relative to the panorama centre; (u, v) become absolute photo pixel positions.
inline bool MapToPhoto(const ProjParams& proj, const ImageParams& photo, double X, double Y,
                       double& u, double& v) {
  if (!proj.PanoToImage(X, Y, u, v, true)) return false;
  if ((photo.type == VQ::Camera::kCircularFisheye || photo.type == VQ::Camera::kDrumFisheye) &&
      !(u * u + v * v < photo.circle_radius2))
    return false;
  u += photo.circle_cx;
  v += photo.circle_cy;
  return u >= 0.0 && u <= static_cast<double>(photo.width) - 1.0 && v >= 0.0 &&
         v <= static_cast<double>(photo.height) - 1.0;
}

// The photo turned by 180 degrees of yaw, with the transform to it. A yaw turn is a
// horizontal move by half a turn of panorama columns (pi times the panorama distance), so the
// turned copy is asked about the column half a turn away, which is where it sees the same
// direction.
struct HalfTurnMapping {
  ImageParams photo;
  ProjParams proj;
  double halfTurn = 0;
  double TurnedX(double X) const {
    const double x = X + halfTurn;
    return x > halfTurn ? x - 2.0 * halfTurn : x;
  }
};

// Prepares the turned mapping for photos whose description asks for it (first field set) on
// panoramas where a yaw turn is a column shift (equirectangular, cylindrical).
inline bool PrepareHalfTurn(const ImageParams& photo, const ImageParams& pano,
                            const ProjParams& proj, HalfTurnMapping& out) {
  if (photo.tilt_enabled == 0) return false;
  if (pano.type != VQ::Camera::kEquirectangular && pano.type != VQ::Camera::kCylindrical)
    return false;
  out.photo = photo;
  out.photo.yaw += 180.0;
  pano.InitProjParams(out.photo, out.proj, 0);
  out.halfTurn = VQ::Camera::kPi * proj.distance;
  return true;
}

}  // namespace VQ::Render::detail
