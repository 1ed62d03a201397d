#pragma once
// One exposure gain per photo, fitted so that matching colours in the overlaps have the same
// luminance once each photo is scaled by its gain. The reference photo keeps 1.0; the others
// come from a Levenberg-Marquardt least-squares fit (MINPACK lmdif, forward-difference
// Jacobian). The matches that fit worst are dropped and the fit runs once more, at most twice
// in all.
//
// Threads: an optimiser is used by one thread at a time; it touches only its own members.
#include <cstdint>
#include <string>
#include <vector>

#include "render/color/color_samples.h"

namespace VQ::Render {

class ExposureOptimizer {
 public:
  // Fits `gains` from `correspondences`; set imageCount, referenceImage and correspondences
  // first. Afterwards `gains` holds imageCount values, the statistics hold the last
  // iteration's figures and `correspondences` the matches that survived. Always true;
  // std::invalid_argument when the photo count, reference or a match's photo is out of range.
  bool Optimize();

  // Residual function of the fit: x holds the gains of every photo but the reference, in
  // photo order; one residual per correspondence, |Y(ga colorA) - Y(gb colorB)|.
  void ComputeResiduals(const double* x, double* residuals);

  std::vector<ColorCorrespondence> correspondences;
  std::vector<double> gains;  // empty until fitted or set by the caller
  int32_t imageCount = -1;
  int32_t referenceImage = -1;
  float meanError = -1.0f;
  float stdError = -1.0f;
  // When set, the fit's lines go here, without colour, instead of to stdout.
  std::string* transcript = nullptr;
};

}  // namespace VQ::Render
