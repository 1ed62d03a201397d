/*
 * Finds one gain per photo by alternating a least-squares fit with the removal of badly fitting
 * matches. Optimize passes its own object through lmdif as an untyped pointer, and the callback
 * leads back to ComputeResiduals, which copies the trial gains into the member gains before it
 * reads them. That makes gains scratch space during a fit, rewritten afterwards from the solution
 * or from the last acceptable one. Each round also shrinks correspondences in place, so a repeated
 * call starts from the survivors of the previous one.
 */
#include "render/color/exposure_optimizer.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

#include <cminpack.h>

#include "render/records/console_text.h"

namespace VQ::Render {

namespace {

constexpr double kTolerance = 1e-8;
constexpr int kMaxEvaluations = 400;
// lmdif takes the square root of this as its relative step, so a gain of 1 is varied by 1e-4. A
// luminance of 100 then moves by 0.01, well above the rounding of a float residual.
constexpr double kDifferenceStep = 1e-8;
constexpr int kScaleByColumnNorms = 1;
constexpr double kStepBound = 1.0;
constexpr int kMaxIterations = 2;
constexpr double kMinGain = 0.05;
constexpr double kMaxGain = 20.0;

int ResidualCallback(void* self, int /*m*/, int /*n*/, const double* x, double* fvec,
                     int /*iflag*/) {
  // lmdif goes on as long as the callback returns a value that is not negative.
  static_cast<ExposureOptimizer*>(self)->ComputeResiduals(x, fvec);
  return 0;
}

double Luma(const float c[3], double gain) {
  return 0.299 * (gain * c[0]) + 0.587 * (gain * c[1]) + 0.114 * (gain * c[2]);
}

// Restores the normal text colour on every way out; nothing for a transcript.
struct GreenText {
  explicit GreenText(bool on) : on(on) {
    if (on) SetConsoleColour(ConsoleColour::kBrightGreen);
  }
  ~GreenText() {
    if (on) SetConsoleColour(ConsoleColour::kBrightWhite);
  }
  bool on;
};

// One line of the fit, to stdout or onto the transcript.
__attribute__((format(printf, 2, 3))) void Say(std::string* transcript, const char* format, ...) {
  char text[160];
  va_list args;
  va_start(args, format);
  // Text beyond 159 characters is cut off, not written past the buffer.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (transcript)
    *transcript += text;
  else
    std::fputs(text, stdout);
}

}  // namespace

void ExposureOptimizer::ComputeResiduals(const double* x, double* residuals) {
  // v counts fitted gains only. With three photos and reference 1, x[0] goes to photo 0 and x[1]
  // to photo 2, while photo 1 keeps the 1.0 that Optimize assigned.
  for (int p = 0, v = 0; p < imageCount; ++p)
    if (p != referenceImage) gains[std::size_t(p)] = x[v++];
  for (std::size_t c = 0; c < correspondences.size(); ++c) {
    const ColorCorrespondence& cc = correspondences[c];
    const double ya = Luma(cc.colorA, gains[std::size_t(cc.imageA)]);
    const double yb = Luma(cc.colorB, gains[std::size_t(cc.imageB)]);
    residuals[c] = double(float(std::fabs(ya - yb)));
  }
}

bool ExposureOptimizer::Optimize() {
  if (imageCount < 1 || referenceImage < 0 || referenceImage >= imageCount)
    throw std::invalid_argument("ExposureOptimizer: photo count or reference photo not set");
  for (const ColorCorrespondence& cc : correspondences)
    if (cc.imageA < 0 || cc.imageA >= imageCount || cc.imageB < 0 || cc.imageB >= imageCount)
      throw std::invalid_argument("ExposureOptimizer: correspondence names an unknown photo");

  GreenText colour(transcript == nullptr);
  const std::size_t photos = static_cast<std::size_t>(imageCount);
  const std::size_t m0 = correspondences.size();
  const std::size_t k = photos - 1;
  // Gains of the last round that passed the range check. They start at 1, so a bad first round
  // leaves every photo unscaled.
  std::vector<float> accepted(k, 1.0f);
  int iteration = 0;
  bool done = false;
  while (!done) {
    const std::size_t m = correspondences.size();
    // Every round starts again from 1, not from the previous round's solution.
    gains.assign(photos, 1.0);
    std::vector<double> x(k, 1.0);

    // lmdif needs at least as many residuals as unknowns. With too few matches, or a single photo,
    // x simply stays at 1.
    if (k > 0 && m >= k) {
      std::vector<double> fvec(m), fjac(m * k), wa4(m);
      std::vector<double> diag(k), qtf(k), wa1(k), wa2(k), wa3(k);
      std::vector<int> ipvt(k);
      int nfev = 0;
      lmdif(ResidualCallback, this, int(m), int(k), x.data(), fvec.data(), kTolerance,
            kTolerance, kTolerance, kMaxEvaluations, kDifferenceStep, diag.data(),
            kScaleByColumnNorms, kStepBound, 0, &nfev, fjac.data(), int(m), ipvt.data(),
            qtf.data(), wa1.data(), wa2.data(), wa3.data(), wa4.data());
    }

    bool bad = false;
    // The range check applies from three photos on; the single free gain of a pair is taken as
    // fitted.
    if (imageCount > 2) {
      for (std::size_t p = 0, v = 0; p < photos; ++p) {
        if (int(p) == referenceImage) continue;
        const double g = x[v++];
        if (g > kMaxGain || g < kMinGain) {
          Say(transcript, "\t\t\t *bad gain %f*\n", g);
          bad = true;
          break;
        }
      }
    }
    // gains must be written again even after a good fit, because the callback's last trial point
    // need not be the solution in x.
    for (std::size_t p = 0, v = 0; p < photos; ++p) {
      if (int(p) == referenceImage) continue;
      if (bad) {
        gains[p] = double(accepted[v]);
      } else {
        gains[p] = x[v];
        accepted[v] = float(x[v]);
      }
      ++v;
    }
    // A bad round is the last, but its statistics and match removal below still run, using the
    // restored gains.
    if (bad) done = true;

    std::vector<float> e(m);
    float sum = 0.0f;
    for (std::size_t c = 0; c < m; ++c) {
      const ColorCorrespondence& cc = correspondences[c];
      const double ga = gains[std::size_t(cc.imageA)], gb = gains[std::size_t(cc.imageB)];
      e[c] = float(std::fabs(0.587 * (cc.colorA[1] * ga - cc.colorB[1] * gb) +
                             0.299 * (cc.colorA[0] * ga - cc.colorB[0] * gb) +
                             0.114 * (cc.colorA[2] * ga - cc.colorB[2] * gb)));
      sum += e[c];
    }
    if (m > 0) {
      meanError = sum / float(m);
      float squares = 0.0f;
      for (float v : e) {
        const double d = double(v) - double(meanError);
        squares = float(double(squares) + d * d);
      }
      stdError = std::sqrt(squares / float(m));
    } else {
      meanError = stdError = std::numeric_limits<float>::quiet_NaN();
    }

    // With a mean of 4 and a deviation of 3 the bound is 10: an error of 9.9 stays, one of exactly
    // 10 goes.
    const float bound = 2.0f * stdError + meanError;
    std::vector<ColorCorrespondence> retained;
    retained.reserve(m);
    for (std::size_t c = 0; c < m; ++c)
      if (e[c] < bound) retained.push_back(correspondences[c]);
    if (retained.size() == m) done = true;
    correspondences.swap(retained);
    const std::size_t kept = correspondences.size();
    // m0 is the count before the first round. From 100 matches, 30 survivors end the fit and 31
    // allow another round.
    if (0.3f * float(m0) >= float(kept)) done = true;
    if (iteration == kMaxIterations - 1) done = true;

    ++iteration;
    Say(transcript, "\t\t %d th iter *using %d cpts in total %d cpts*\n", iteration, int(kept),
        int(m0));
    Say(transcript, "\t\t %d th iter *[exposure correction opt std and mean_error][%f,%f]*\n",
        iteration, double(stdError), double(meanError));
  }
  return true;
}

}  // namespace VQ::Render
