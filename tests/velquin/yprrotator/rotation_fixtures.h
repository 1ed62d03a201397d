#pragma once
// Spherical test panoramas (8-bit RGBA, W = 2H), an independent double-precision statement of
// the rotation rule to compare the rotators with, rotation matrices (nine row-major floats) and
// comparisons that name the first difference. Shared by the rotator, drag-rotation and
// benchmark programs.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace VQ::Test {

using Matrix9 = std::array<float, 9>;
using Rgba = std::vector<std::uint8_t>;

// Every byte random (alpha too), from a fixed seed.
Rgba NoisePanorama(int w, int h, std::uint32_t seed);
// Colours that change slowly with the direction (a few steps per pixel), alpha varying.
Rgba SmoothPanorama(int w, int h);

Matrix9 Identity();
// The rotation by `yaw` about the vertical axis, then `pitch`, then `roll` (degrees): the
// preview's turns Rz * Ry * Rx, asymmetric whenever two of the angles are non-zero.
Matrix9 YawPitchRoll(double yaw, double pitch, double roll);
Matrix9 Multiply(const Matrix9& a, const Matrix9& b);
Matrix9 Transpose(const Matrix9& m);
double MaxDifference(const Matrix9& a, const Matrix9& b);

// The unit direction of pixel (x, y) (fractional positions allowed) and the pixel a direction
// falls on, as the panels define them, in double precision.
std::array<double, 3> PixelDirection(double x, double y, int w, int h);
void DirectionPixel(const std::array<double, 3>& d, int w, int h, double* x, double* y);
// d (a row vector) times m.
std::array<double, 3> RowTimes(const std::array<double, 3>& d, const Matrix9& m);

// Where output pixel (j, i) samples the source under `r` (the matrix the rotator receives), in
// double precision; within 1/1024 pixel of the seam it is column 0, as the rule has it.
void ReferenceSourcePosition(int j, int i, int w, int h, const Matrix9& r, double* sx, double* sy);
// The rule written out plainly in double precision (no snapping but at the seam): the RGB of
// every output pixel of `source` turned by `r`, alpha copied from the source.
Rgba ReferenceRotate(const Rgba& source, int w, int h, const Matrix9& r);

// Largest difference of R, G and B (A too when `alpha`) over rows [firstRow, h); `where` gets
// the first pixel with that difference. Row 0 lies on the pole, one direction whose column the
// rounding chooses, so comparisons with the double-precision rule start at row 1.
int MaxChannelDifference(const Rgba& a, const Rgba& b, int w, int h, bool alpha,
                         std::string* where = nullptr, int firstRow = 0);
// Equal bytes in rows [firstRow, h), channels R, G, B (A too when `alpha`).
::testing::AssertionResult SameRows(const Rgba& a, const Rgba& b, int w, int h, int firstRow,
                                    bool alpha);

}  // namespace VQ::Test
