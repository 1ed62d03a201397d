#pragma once
// Levelling of a solved image set: a common rotation of all orientations fits the control
// points equally well, so the set is turned until its vertical is the panorama's vertical.
// Angles are degrees (yaw, pitch, roll of RotationMatrix::FromYawPitchRoll).
// Pure functions; any thread.
#include <cstdint>

// Makes the normal of the plane the images' horizontal axes lie in (the eigenvector of their
// scatter matrix with the smallest eigenvalue) the vertical. A set of 0 images is left alone.
void StraightenPanorama(int32_t count, double* yaw, double* pitch, double* roll);

// Turns every orientation so that the vertical follows the first image's. Returns the angle
// it turned by, in degrees. A set of 0 images is left alone.
double CentreFirstImage(int32_t count, double* yaw, double* pitch, double* roll);

// Cyclic Jacobi eigen-decomposition of the symmetric 3x3 matrix a (row-major, overwritten).
// v receives the eigenvectors as rows, d the eigenvalues, idx their order from largest to
// smallest. sweep_limit: in, the most sweeps allowed (a limit of L runs at most L - 1);
// out, the sweeps run (the limit when it was reached). tolerance: in, the convergence ratio
// of the off-diagonal size; out, the last sum of squares of the off-diagonal elements.
// False when the off-diagonal size grew between sweeps (rounding only); the values reached
// are returned then.
bool JacobiEigenSymmetric3(double a[9], double v[9], double d[3], int32_t idx[3],
                           int32_t& sweep_limit, int32_t& rotations, double& tolerance);

// idx := 0, 1, 2 sorted by descending value; equal values keep their index order.
void SortIndicesDescending3(const double values[3], int32_t idx[3]);
