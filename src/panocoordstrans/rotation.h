#pragma once
// Orientation arithmetic: 3x3 rotations from and to yaw/pitch/roll, products, inverses,
// rotations about an axis, and the single-precision helpers of the panorama panels.
// RotationMatrix works in radians; the angle lists of ApplyToAngles are degrees.
// Plain values and pure functions: any thread.
#include <cstdint>

struct Vector3 {
  double x = 0, y = 0, z = 0;
};

struct RotationMatrix {
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // row-major, M[row][column]

  // Rz(y) * Ry(p) * Rx(r), radians.
  static RotationMatrix FromYawPitchRoll(double yaw, double pitch, double roll);
  // Inverse of FromYawPitchRoll for |pitch| < 90 degrees (radians).
  void ToYawPitchRoll(double& yaw, double& pitch, double& roll) const;
  // a * b
  static RotationMatrix Multiply(const RotationMatrix& a, const RotationMatrix& b);
  // Adjugate over determinant; the identity when the determinant is exactly 0.
  RotationMatrix Inverse() const;
  double Determinant() const;
  // M^T * v
  Vector3 ApplyTransposed(const Vector3& v) const;
  void DivideBy(double s);
  void SetZero();
  void SetIdentity();
  void CopyFrom(const RotationMatrix& other);
  // Rotation by `angle` about the normalised axis (the transpose of the usual right-handed
  // form); the identity for an axis shorter than 0.01.
  static RotationMatrix FromAxisAngle(const Vector3& axis, double angle);
  // Replaces each of the n images' angles (degrees) by those of r * FromYawPitchRoll(angles).
  static void ApplyToAngles(const RotationMatrix& r, int n, float* yaw, float* pitch, float* roll);
  static void ApplyToAngles(const RotationMatrix& r, int n, double* yaw, double* pitch,
                            double* roll);
};

// v *= s in place; the result also goes to `out`.
void ScaleVector(Vector3& v, double s, Vector3& out);
double VectorLength(const Vector3& v);
Vector3 CrossProduct(const Vector3& a, const Vector3& b);
double DotProduct(const Vector3& a, const Vector3& b);
// Normalises in place; false (and v unchanged) when its squared length is below 1e-7.
bool NormalizeVector(Vector3& v);
// A normalised copy (an unchanged copy when the squared length is below 1e-7).
Vector3 NormalizedCopy(const Vector3& v);
float AsinF(float x);
float Atan2F(float y, float x);

// Inverts nine row-major floats in place (in double precision; identity when singular).
void InvertRotation3x3f(float m[9]);
// Angles in degrees of nine row-major floats, yaw and roll with the sign opposite to
// RotationMatrix::ToYawPitchRoll, pitch with the same.
void ToYawPitchRollF(const float m[9], float& yaw, float& pitch, float& roll);
// Rotation carrying the direction of pixel (x1, y1) of a W x H equirectangular panorama onto
// that of (x2, y2), as nine row-major floats; the identity for the same or opposite pixels.
void RotationBetweenPanoPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w,
                               int32_t h, float m[9]);
