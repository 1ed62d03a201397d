/*
 * Collects colour samples from the overlap of two photos and turns them into correspondences with
 * colours and positions in both source photos. SampleColorPair reads the images on a coarse grid,
 * stores the samples in the gain solver's slot for the pair, filters them there with
 * FilterSamplesByRatio and maps the survivors back through both transforms. Both filters reduce
 * colours to luma, try RansacTrialCount seeded models and keep the samples near the model with the
 * most votes. The ratio filter fits yb = r * ya, the line filter yb = slope * ya + offset.
 */
#include "render/color/color_samples.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <stdexcept>

#include <vigra/numerictraits.hxx>

#include "render/color/gain_solver.h"

namespace VQ::Render {

namespace {

// The C runtime's classic generator; one per call, so draws never leak between threads.
class TrialRandom {
 public:
  void Seed(uint32_t seed) { state_ = seed; }
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return int((state_ >> 16) & 0x7FFFu);
  }

 private:
  uint32_t state_ = 1;
};

// Single-precision weights, used by the ratio filter. LumaDouble can differ in the last bits, so
// exchanging the two may flip samples that sit right at a threshold.
float LumaSingle(const float c[3]) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }

float LumaDouble(const float c[3]) {
  return float(0.299 * double(c[0]) + 0.587 * double(c[1]) + 0.114 * double(c[2]));
}

// The factor is 512 / 256 = 2 at 8 bits and 131072 / 256 = 512 at 16 bits, so a value of 20
// becomes 40 or 10240.
float ScaledThreshold(int bits, float eightBitValue) {
  if (bits != 8 && bits != 16)
    throw std::invalid_argument("colour sample filter: sample depth must be 8 or 16 bits");
  return float(1 << (bits + 1)) * eightBitValue / 256.0f;
}

}  // namespace

// The positions in the two source photos are not set here; SampleColorPair fills them in
// afterwards.
ColorCorrespondence CorrespondenceOf(const ColorSample& sample, float panoX, float panoY) {
  ColorCorrespondence cc;
  cc.imageA = sample.imageA;
  cc.imageB = sample.imageB;
  for (int c = 0; c < 3; ++c) {
    cc.colorA[c] = sample.colorA[c];
    cc.colorB[c] = sample.colorB[c];
  }
  cc.panoX = panoX;
  cc.panoY = panoY;
  cc.maxValue = 255.0f;
  cc.flag = 0;
  return cc;
}

// Comes to 1839 trials: an event with chance 0.0025 per trial then happens at least once with a
// probability of about 99%.
int RansacTrialCount() {
  return int(std::floor(std::log(0.00999999f) / std::log(0.9975f)));
}

// False only for an empty input. The result is also true when every sample has been removed, so
// callers must look at the size.
bool FilterSamplesByRatio(std::vector<ColorSample>& samples, int bits) {
  const float threshold = ScaledThreshold(bits, 20.0f);
  const int c = int(samples.size());
  if (c == 0) return false;

  std::vector<float> ya(c), yb(c);
  for (int s = 0; s < c; ++s) {
    ya[s] = LumaSingle(samples[s].colorA);
    yb[s] = LumaSingle(samples[s].colorB);
  }

  const int trials = RansacTrialCount();
  TrialRandom rng;
  int best = -1;
  float bestRatio = -1.0f;
  for (int t = 0; t < trials; ++t) {
    rng.Seed(uint32_t(t));
    const int k = rng.Next() % c;
    // Equal lumas and a nearly black first luma give no ratio to try, so the trial is skipped.
    if (yb[k] - ya[k] == 0.0f || std::fabs(ya[k]) < 0.002f) continue;
    const float r = yb[k] / ya[k];
    int inliers = 0;
    for (int s = 0; s < c; ++s)
      if (std::fabs(ya[s]) >= 0.002f && std::fabs(yb[s] - r * ya[s]) <= threshold) ++inliers;
    // The strict comparison keeps the earliest of equally supported ratios, which makes the result
    // repeatable.
    if (inliers > best) {
      best = inliers;
      bestRatio = r;
    }
  }

  // Lumas of non-negative colours cannot give a negative ratio, so -1 means that no trial produced
  // a model.
  if (bestRatio == -1.0f) {
    samples.clear();
    return true;
  }
  std::size_t kept = 0;
  for (int s = 0; s < c; ++s) {
    // Samples too dark to vote are still kept. For the others, a ratio of 1.2 and ya = 100 predict
    // 120, so at 8 bits yb may lie from 80 to 160.
    if (std::fabs(ya[s]) >= 0.002f && std::fabs(yb[s] - bestRatio * ya[s]) > threshold) continue;
    samples[kept++] = samples[s];
  }
  samples.resize(kept);
  return true;
}

// Two samples define each trial line: (50, 60) and (150, 170) give slope 1.1 and offset 5. At ya =
// 100 that predicts 115, and the 8-bit threshold of 20 keeps yb from 95 to 135.
bool FilterSamplesByLine(std::vector<ColorSample>& samples, int bits) {
  const float threshold = ScaledThreshold(bits, 10.0f);
  const int c = int(samples.size());
  if (c == 0) return false;

  std::vector<float> ya(c), yb(c);
  for (int s = 0; s < c; ++s) {
    ya[s] = LumaDouble(samples[s].colorA);
    yb[s] = LumaDouble(samples[s].colorB);
  }

  const int trials = RansacTrialCount();
  TrialRandom rng;
  int best = -1;
  float bestSlope = -1.0f, bestOffset = -1.0f;
  for (int t = 0; t < trials; ++t) {
    rng.Seed(uint32_t(t));
    int k1 = 0, k2 = 0, draw = 0;
    bool differ = false;
    for (; draw < 5; ++draw) {
      k1 = rng.Next() % c;
      k2 = rng.Next() % c;
      if (k1 != k2) {
        differ = true;
        break;
      }
    }
    // Only a pair of different samples found within the first four draws is used. A single sample
    // never yields a pair, so such a list ends up cleared.
    if (!differ || draw == 4) continue;
    const float dx = ya[k2] - ya[k1];
    // Equal lumas in the first photo would make the line vertical, with no finite slope.
    if (dx == 0.0f) continue;
    const float slope = (yb[k2] - yb[k1]) / dx;
    const float offset = yb[k1] - slope * ya[k1];
    int inliers = 0;
    for (int s = 0; s < c; ++s)
      if (std::fabs(yb[s] - slope * ya[s] - offset) <= threshold) ++inliers;
    if (inliers > best) {
      best = inliers;
      bestSlope = slope;
      bestOffset = offset;
    }
  }

  if (bestSlope == -1.0f && bestOffset == -1.0f) {
    samples.clear();
    return true;
  }
  std::size_t kept = 0;
  for (int s = 0; s < c; ++s) {
    if (std::fabs(yb[s] - bestSlope * ya[s] - bestOffset) > threshold) continue;
    // Compacts in place: kept never runs ahead of s, so no unread sample is overwritten.
    samples[kept++] = samples[s];
  }
  samples.resize(kept);
  return true;
}

// False means that no sample was found or none survived the filter; true does not promise a
// correspondence, as all may fail the mapping. New ones are appended to colorCorrespondences, so
// concurrent calls need separate vectors.
template <class T>
bool SampleColorPair(const ColorPairSource<T>& src, GainSolver& gainSolver,
                     std::vector<ColorCorrespondence>& colorCorrespondences, std::string* line) {
  if (!src.imageI || !src.imageJ || !src.maskI || !src.maskJ || !src.transformI ||
      !src.transformJ)
    throw std::invalid_argument("SampleColorPair: missing image, mask or transform");
  const int n = gainSolver.imageCount;
  if (src.i < 0 || src.j <= src.i || src.j >= n ||
      int(gainSolver.pairSamples.size()) != n)
    throw std::invalid_argument("SampleColorPair: photo pair outside the gain solver");

  const IntRect& r = src.overlap;
  // The rectangle includes its last column and row. An empty one skips the bounds check below,
  // yields no samples and returns false.
  const int w = r.x1 - r.x0 + 1;
  const int h = r.y1 - r.y0 + 1;
  auto inside = [&](int width, int height) {
    return r.x0 >= 0 && r.y0 >= 0 && r.x1 < width && r.y1 < height;
  };
  if (w > 0 && h > 0 &&
      (!inside(src.imageI->width(), src.imageI->height()) ||
       !inside(src.imageJ->width(), src.imageJ->height()) ||
       !inside(src.maskI->width(), src.maskI->height()) ||
       !inside(src.maskJ->width(), src.maskJ->height())))
    throw std::out_of_range("SampleColorPair: overlap rectangle outside the working images");

  auto& slot = gainSolver.pairSamples[src.i][src.j];
  // Replaces samples from an earlier call for this pair. The slot stays filled with an empty list
  // when false is returned.
  slot = std::make_unique<std::vector<ColorSample>>();
  std::vector<ColorSample>& samples = *slot;

  const T full = vigra::NumericTraits<T>::max();
  const int bits = sizeof(T) == 1 ? 8 : 16;
  // Every sixth pixel in both directions: a 600 x 300 overlap offers 100 x 50 = 5000 candidates.
  for (int y = 0; y < h; y += 6) {
    for (int x = 0; x < w; x += 6) {
      const int px = r.x0 + x, py = r.y0 + y;
      // Both masks must hold the type's maximum, 255 or 65535, so partly covered pixels are left
      // out.
      if ((*src.maskI)(px, py) != full || (*src.maskJ)(px, py) != full) continue;
      const vigra::RGBValue<T>& a = (*src.imageI)(px, py);
      const vigra::RGBValue<T>& b = (*src.imageJ)(px, py);
      ColorSample s;
      s.imageA = src.i;
      s.imageB = src.j;
      for (int c = 0; c < 3; ++c) {
        s.colorA[c] = float(a[c]);
        s.colorB[c] = float(b[c]);
      }
      s.x = x;
      s.y = y;
      samples.push_back(s);
    }
  }
  const int gridCount = int(samples.size());
  if (gridCount == 0) return false;

  FilterSamplesByRatio(samples, bits);
  const int filteredCount = int(samples.size());
  if (filteredCount == 0) return false;

  // The lens type is read from photo i alone, and the circle test then applies to both photos.
  const bool circleTest = src.transformI->image_type == VQ::Camera::kCircularFisheye ||
                          src.transformI->image_type == VQ::Camera::kDrumFisheye;
  auto inCircle = [](double px, double py, double c) {
    const double d2 = double(float((px - c) * (px - c) + (py - c) * (py - c)));
    // 0.9604 is 0.98 squared, so points must lie within 98% of the radius: 1960 pixels for a photo
    // 4000 wide.
    return d2 < c * c * 0.9604;
  };
  int appended = 0;
  for (ColorSample& s : samples) {
    // Coordinates were relative to the overlap until now. The shift comes before any skip, so all
    // stored samples end up in panorama coordinates.
    s.x += r.x0;
    s.y += r.y0;
    const double X = double(s.x - src.zoomedWidth / 2);
    const double Y = double(s.y - src.zoomedHeight / 2);
    double ua = 0, va = 0, ub = 0, vb = 0;
    // A point without an image in either photo gives no correspondence.
    if (!src.transformI->PanoToImage(X, Y, ua, va, true)) continue;
    if (!src.transformJ->PanoToImage(X, Y, ub, vb, true)) continue;
    // Adding half the photo size moves the origin from the centre to the corner.
    const double xa = ua + 0.5 * src.srcWidthI, ya = va + 0.5 * src.srcHeightI;
    const double xb = ub + 0.5 * src.srcWidthJ, yb = vb + 0.5 * src.srcHeightJ;
    // The fisheye circle is centred at half the width on both axes.
    if (circleTest &&
        (!inCircle(xa, ya, 0.5 * src.srcWidthI) || !inCircle(xb, yb, 0.5 * src.srcWidthJ)))
      continue;
    // Written as a negated condition so that a NaN coordinate is skipped too.
    if (!(xa > 0 && xa < src.srcWidthI && ya > 0 && ya < src.srcHeightI && xb > 0 &&
          xb < src.srcWidthJ && yb > 0 && yb < src.srcHeightJ))
      continue;
    ColorCorrespondence cc = CorrespondenceOf(s, float(s.x), float(s.y));
    cc.imageAX = float(xa);
    cc.imageAY = float(ya);
    cc.imageBX = float(xb);
    cc.imageBY = float(yb);
    colorCorrespondences.push_back(cc);
    ++appended;
  }

  char text[128];
  std::snprintf(text, sizeof text, "\t\t[info]sample ccpts in overlap[%d,%d],filter[%d->%d->%d]\n",
                src.i, src.j, gridCount, filteredCount, appended);
  if (line)
    *line = text;
  else
    std::fputs(text, stdout);
  return true;
}

// The template body lives in this source file, so other files can link only against the pixel
// types instantiated here.
template bool SampleColorPair<vigra::UInt8>(const ColorPairSource<vigra::UInt8>&, GainSolver&,
                                            std::vector<ColorCorrespondence>&, std::string*);
template bool SampleColorPair<vigra::UInt16>(const ColorPairSource<vigra::UInt16>&, GainSolver&,
                                             std::vector<ColorCorrespondence>&, std::string*);

}  // namespace VQ::Render
