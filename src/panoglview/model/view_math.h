#pragma once
// View maths of the OpenGL previews, free of GL: the model-view matrix kept from pan and tilt,
// the direction under a client pixel, the visible region and the sphere tiles it touches.
// Plain functions, usable from any thread.
#include <array>
#include <cstdint>
#include <vector>

#include "panoglview/model/view_types.h"

namespace VQ::PanoGLView {

// What the view maths read of a canvas.
struct ViewGeometry {
  double pan = 0.0;
  double tilt = 0.0;
  double fov = 75.0;
  double aspect = 1.0;  // client width / height
  int clientWidth = 1;
  int clientHeight = 1;
};

// Longitude (degrees, from atan2: -180..180) and colatitude (0 at the top, 180 at the bottom).
struct PanoAngles {
  double lon = 0.0;
  double colat = 0.0;
};

// The direction under client pixel (x, y) for the view plus `delta`.
PanoAngles ScreenToAngles(const ViewGeometry& view, double x, double y,
                          const PanoViewAngles& delta = {});
// The pan and tilt shown to the user for a direction: pan in [-180, 180], tilt positive up.
double DisplayedPan(double lon);
double DisplayedTilt(double colat);
// The tilt the limits compare (positive down, as the view's tilt).
inline double LimitTilt(double colat) { return colat - 90.0; }

struct VisibleRegion {
  PanoAngleRange colat;
  PanoAngleRange lon;  // [0, 360); l1 < l0 when the region crosses longitude 0
};
VisibleRegion GetVisibleRegion(const ViewGeometry& view, const PanoViewAngles& delta = {});

// One flag per sphere tile (row by row from the top) for the tiles of the region: rows and
// columns from the region's corners, inclusive, wrapping.
std::vector<std::uint8_t> MarkVisibleTiles(const VisibleRegion& region, int tiles_across,
                                           int tiles_down, double tile_angle_h,
                                           double tile_angle_v);

// A 4 x 4 matrix in OpenGL's column order.
using Matrix4 = std::array<float, 16>;
Matrix4 IdentityMatrix();
// m times a rotation of `degrees` about the axis (x, y, z), as glRotate applies it.
Matrix4 Rotated(const Matrix4& m, double degrees, double x, double y, double z);
// Identity rotated by `tilt` about x, then by `pan` about y.
Matrix4 ViewMatrixFor(double tilt, double pan);
// `m` turned by `d_tilt` about the eye's horizontal axis (the matrix's first row), then by
// `d_pan` about the world's vertical axis.
Matrix4 RotateViewBy(const Matrix4& m, double d_tilt, double d_pan);
// m times the column vector (x, y, z, 0).
std::array<double, 3> TransformDirection(const Matrix4& m, double x, double y, double z);
// The transpose's product: the world direction a rotation matrix maps onto (x, y, z).
std::array<double, 3> InverseTransformDirection(const Matrix4& m, double x, double y, double z);

}  // namespace VQ::PanoGLView
