#pragma once
// Synthetic panoramas and strips, a recording listener, scopes for the whole-pass limits and the
// memory figures, and pixel comparisons with a tolerance, for the projection-transform tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>
#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "platform/memory.h"
#include "scubicsphere/pass_control.h"
#include "scubicsphere/progress_listener.h"
#include "support/image_fixtures.h"
#include "support/recording_listener.h"

namespace VQ::Test::Scs {

constexpr double kPi = 3.14159265358979323846;

template <class T>
using Rgb = vigra::RGBValue<T>;
template <class T>
using MemRgb = vigra::BasicImage<Rgb<T>>;
template <class T>
using CachedRgb = vigra::CachedFileImage<Rgb<T>>;

using PixelChannels = ::testing::Types<unsigned char, unsigned short, unsigned int>;

template <class T>
constexpr double kMax = static_cast<double>(std::numeric_limits<T>::max());

// 16-bit sphere whose red channel is the column and green the row, both times `scale`; blue
// is constant.
inline MemRgb<unsigned short> CoordinateSphere(int w, int h, int scale = 1) {
  MemRgb<unsigned short> img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img(x, y) = Rgb<unsigned short>(static_cast<unsigned short>(x * scale),
                                      static_cast<unsigned short>(y * scale), 1000);
  return img;
}

// A sphere that is a smooth function of the viewing direction (so continuous across the seam
// and at the poles), scaled to the channel range; `seamFlat` makes the columns within 4 of the
// seam equal to column 0's value so that edge replication and wrap-around read the same.
template <class T>
MemRgb<T> SmoothSphere(int w, int h, bool seamFlat = false) {
  MemRgb<T> img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int xs = seamFlat && (x < 4 || x >= w - 4) ? 0 : x;
      const double lon = 2 * kPi * xs / w, pol = kPi * y / h;
      const double dx = std::sin(pol) * std::sin(lon), dy = std::cos(pol),
                   dz = std::sin(pol) * std::cos(lon);
      const double c[3] = {0.5 + 0.35 * dx + 0.1 * dy * dz, 0.5 + 0.4 * dy,
                           0.5 + 0.3 * dz - 0.1 * dx * dy};
      Rgb<T> p;
      for (int k = 0; k < 3; ++k) p[k] = static_cast<T>(c[k] * kMax<T> + 0.5);
      img(x, y) = p;
    }
  return img;
}

// A strip of six N x N faces of uniform colours.
template <class T>
MemRgb<T> UniformFaceStrip(int n, const Rgb<T> colours[6]) {
  MemRgb<T> img(6 * n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < 6 * n; ++x) img(x, y) = colours[x / n];
  return img;
}

// Largest channel difference of two images of the same size (the maximum of T when the sizes
// differ).
template <class T>
double MaxChannelDiff(const MemRgb<T>& a, const MemRgb<T>& b) {
  if (a.width() != b.width() || a.height() != b.height()) return kMax<T>;
  double m = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      for (int c = 0; c < 3; ++c)
        m = std::max(m, std::fabs(double(a(x, y)[c]) - double(b(x, y)[c])));
  return m;
}

// Mean absolute channel difference in 8-bit units.
template <class T>
double MeanAbsDiff8(const MemRgb<T>& a, const MemRgb<T>& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      for (int c = 0; c < 3; ++c) sum += std::fabs(double(a(x, y)[c]) - double(b(x, y)[c]));
  return sum / (3.0 * a.width() * a.height()) * 255.0 / kMax<T>;
}

using VQ::Test::RecordingListener;

// Whole-pass limits for one scope; the defaults after.
class LimitsScope {
 public:
  explicit LimitsScope(const VQ::SCubicSphere::WholePassLimits& limits) {
    VQ::SCubicSphere::SetWholePassLimits(limits);
  }
  ~LimitsScope() { VQ::SCubicSphere::SetWholePassLimits(VQ::SCubicSphere::WholePassLimits()); }
  LimitsScope(const LimitsScope&) = delete;
  LimitsScope& operator=(const LimitsScope&) = delete;
};

// Limits under which every transform takes its block pass; small bands and blocks so that a
// small image still has several.
inline VQ::SCubicSphere::WholePassLimits BlockPassOnly(std::int64_t bandPixels = 104857600,
                                                       int block = 1000) {
  VQ::SCubicSphere::WholePassLimits l;
  l.sphereToCubic = -1;
  l.cubicToSphere = -1;
  l.littlePlanet = -1;
  l.cylinderToCubic = -1;
  l.sphereToCubicBand = bandPixels;
  l.cylinderToCubicBand = bandPixels;
  l.cubicToSphereBlock = block;
  return l;
}

// The system reports `availBytes` of free memory for one scope.
class AvailableMemoryScope {
 public:
  explicit AvailableMemoryScope(std::uint64_t availBytes) {
    VQ::Platform::MemoryStatus st;
    st.totalPhysical = st.totalVirtual = std::uint64_t(64) << 30;
    st.availPhysical = st.availVirtual = availBytes;
    VQ::Platform::SetMemoryStatusOverride(st);
  }
  ~AvailableMemoryScope() { VQ::Platform::SetMemoryStatusOverride(std::nullopt); }
  AvailableMemoryScope(const AvailableMemoryScope&) = delete;
  AvailableMemoryScope& operator=(const AvailableMemoryScope&) = delete;
};

// Standard output of one scope (the transforms' diagnostics).
class StdoutCapture {
 public:
  StdoutCapture() { ::testing::internal::CaptureStdout(); }
  ~StdoutCapture() {
    if (!taken_) ::testing::internal::GetCapturedStdout();
  }
  std::string Text() {
    taken_ = true;
    return ::testing::internal::GetCapturedStdout();
  }
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

 private:
  bool taken_ = false;
};

}  // namespace VQ::Test::Scs
