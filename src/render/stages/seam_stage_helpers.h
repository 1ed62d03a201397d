#pragma once
// Small helpers of the seam stages. Included only by the stage bodies.
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

namespace seam_stage_detail {

// Yaws of a pair (a, b) moved into one turn so that "smaller" means "further left".
inline void UnwrappedYaws(double yawA, double yawB, double& ya, double& yb) {
  ya = yawA + 180.0;
  yb = yawB + 180.0;
  if (ya < 0) ya += 360.0;
  if (yb < 0) yb += 360.0;
  if (std::fabs(ya - yb) > 180.0) {
    if (ya > 180.0 && yb <= 180.0) yb += 360.0;
    if (yb > 180.0 && ya <= 180.0) ya += 360.0;
  }
}

// body(i) for i in [0, n) on OpenMP threads (static schedule); the first exception thrown
// inside leaves after the loop.
template <class Body>
void ParallelOver(int n, const Body& body) {
  std::exception_ptr failure;
#pragma omp parallel for schedule(static)
  for (int i = 0; i < n; ++i) {
    try {
      body(i);
    } catch (...) {
#pragma omp critical(vq_smart_seam_failure)
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

inline std::string Format(const char* format, int a, int b) {
  char line[128];
  std::snprintf(line, sizeof line, format, a, b);
  return line;
}

}  // namespace seam_stage_detail
