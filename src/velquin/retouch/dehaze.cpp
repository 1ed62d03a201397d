/*
 * Estimates how much of the scene's own light reaches each pixel of a small working copy, and
 * smooths that map along the picture's edges. dehazer_zoom makes the working copy once and calls
 * Compute. Its first run derives the dark channel, guide, histogram and atmosphere colour; later
 * runs repeat only RawTransmission and GuidedFilter, so a new degree is cheap. The state carries
 * everything between calls, with the result in work[0], while hasWorkingCopy and runCount tell
 * what has still to be made. With wrap set, the left and right edges are neighbours; top and
 * bottom are clamped.
 */
#include "velquin/retouch/dehaze.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "velquin/retouch/dehaze_steps.h"

namespace VQ::Retouch {

namespace {

constexpr float kEpsilon = 0.001f;

// Runs f(y) for every row; rows are independent.
template <class F>
void ForRows(int height, F f) {
#pragma omp parallel for schedule(static)
  for (int y = 0; y < height; ++y) f(y);
}

template <class Image>
void EnsureSize(Image& image, int w, int h) {
  // An image that already has the right size keeps its contents.
  if (image.width() != w || image.height() != h)
    image.resize(w, h, typename Image::value_type());
}

// Rect(l, m) of the integral image between rows t and b (see BoxSum).
inline double Rect(const SumImage& s, int t, int b, int l, int m) {
  return s(m, b) - s(l, b) - s(m, t) + s(l, t);
}

// The look-ups of BoxSum for any Rect.
template <class RectFn>
double BoxLookups(int w, int x, int r, bool wrap, RectFn rect) {
  if (!wrap) return rect(std::max(x - r, 0), std::min(x + r, w - 1));
  // A box over an edge is split in two. With w = 10, x = 1 and r = 3 the parts are rect(8, 9) and
  // rect(0, 4), that is column 9 and columns 1 to 4. With wrap the radius must not exceed half the
  // width, or a part would reach outside the row.
  if (x - r < 0) return rect(w + x - r, w - 1) + rect(0, x + r);
  if (x + r >= w) return rect(0, x + r - w) + rect(x - r, w - 1);
  return rect(x - r, x + r);
}

// The loop takes its size from `out`, so the caller must have sized it.
template <class F>
void Elementwise(FloatImage& out, F f) {
  const int w = out.width();
  ForRows(out.height(), [&](int y) {
    for (int x = 0; x < w; ++x) out(x, y) = f(x, y);
  });
}

}  // namespace

// Both outputs must already have the working copy's size. The guide is the luma scaled to 0..1,
// the range the guided filter's epsilon relates to.
void MinChannelAndGray(const vigra::BasicImage<vigra::RGBValue<unsigned char>>& working,
                       vigra::BasicImage<unsigned char>& minimum, FloatImage& guide) {
  const int w = working.width();
  ForRows(working.height(), [&](int y) {
    for (int x = 0; x < w; ++x) {
      const auto& p = working(x, y);
      minimum(x, y) = std::min({p[0], p[1], p[2]});
      const float g = ((0.587f * p[1] + 0.299f * p[0]) + 0.114f * p[2]) / 255.0f;
      guide(x, y) = std::min(1.0f, std::max(0.0f, g));
    }
  });
}

void DarkChannelMinFilter(const vigra::BasicImage<unsigned char>& minimum,
                          vigra::BasicImage<unsigned char>& dark, bool wrap) {
  const int w = minimum.width(), h = minimum.height();
  // The 6 x 6 minimum as a minimum over 6 columns, then over 6 rows of those.
  std::vector<int> columns(static_cast<std::size_t>(w) * 6);
  for (int x = 0; x < w; ++x)
    for (int k = 0; k < 6; ++k) {
      // The window is not centred: it runs from 3 pixels before to 2 after, here and for the rows
      // below.
      const int xx = x + k - 3;
      // Taken from the other side; the modulo also covers pictures narrower than the window.
      columns[static_cast<std::size_t>(x) * 6 + k] =
          wrap ? (xx % w + w) % w : std::min(w - 1, std::max(0, xx));
    }
  vigra::BasicImage<unsigned char> across(w, h);
  ForRows(h, [&](int y) {
    const unsigned char* row = &minimum(0, y);
    for (int x = 0; x < w; ++x) {
      const int* c = &columns[static_cast<std::size_t>(x) * 6];
      across(x, y) = std::min({row[c[0]], row[c[1]], row[c[2]], row[c[3]], row[c[4]], row[c[5]]});
    }
  });
  // Reads rows above and below its own, so it can start only when the pass over the columns is
  // complete.
  ForRows(h, [&](int y) {
    const unsigned char* rows[6];
    for (int k = 0; k < 6; ++k) rows[k] = &across(0, std::min(h - 1, std::max(0, y + k - 3)));
    for (int x = 0; x < w; ++x)
      dark(x, y) = std::min({rows[0][x], rows[1][x], rows[2][x], rows[3][x], rows[4][x], rows[5][x]});
  });
}

WorkingCopySize WorkingCopyOf(int width, int height) {
  // Smaller pictures are enlarged as well: 1600 x 800 gets scale 0.5, 400 x 200 gets scale 2, and
  // both end as 800 x 400.
  const float s = 800.0f / static_cast<float>(std::max(width, height));
  // A very elongated picture keeps at least one row or column.
  return WorkingCopySize{s, std::max(1, static_cast<int>(static_cast<float>(width) * s)),
                         std::max(1, static_cast<int>(static_cast<float>(height) * s))};
}

int AtmosphereThreshold(const std::vector<std::uint32_t>& histogram, int width, int height) {
  // One pixel in a thousand, cut to a whole number: 320 for 800 x 400, and 0 below 1000 pixels.
  const std::int64_t m = static_cast<std::int64_t>(static_cast<double>(width) * 0.001 * height);
  std::int64_t above = 0;
  for (int b = 255; b >= 0; --b) {
    const std::int64_t own = histogram[static_cast<std::size_t>(b)];
    // The level that would reach m is left out if brighter pixels exist. With m = 320 and counts
    // of 100, 50 and 400 at levels 255, 254 and 253, the result is 254 and 150 pixels are
    // selected. If level 255 alone holds 400, it is returned itself. With m = 0 the answer is 255
    // even if that level is empty.
    if (above + own >= m) return above > 0 ? std::min(b + 1, 255) : b;
    above += own;
  }
  return 255;
}

void EstimateAtmosphere(const vigra::BasicImage<vigra::RGBValue<unsigned char>>& working,
                        const vigra::BasicImage<unsigned char>& dark,
                        const std::vector<std::uint32_t>& histogram, int threshold,
                        unsigned char atmosphere[3]) {
  // Without a selected pixel the mean would divide by zero; the brightest dark pixels stand in.
  std::uint64_t selected = 0;
  for (int b = threshold; b < 256; ++b) selected += histogram[static_cast<std::size_t>(b)];
  if (selected == 0) {
    threshold = 0;
    for (int b = 255; b >= 0; --b)
      if (histogram[static_cast<std::size_t>(b)] > 0) {
        threshold = b;
        break;
      }
  }
  std::uint64_t sum[3] = {0, 0, 0}, count = 0;
  for (int y = 0; y < working.height(); ++y)
    for (int x = 0; x < working.width(); ++x) {
      // The dark channel picks the pixels, but the mean is taken over their colours in the working
      // copy.
      if (dark(x, y) < threshold) continue;
      const auto& p = working(x, y);
      for (int c = 0; c < 3; ++c) sum[c] += p[c];
      ++count;
    }
  for (int c = 0; c < 3; ++c)
    atmosphere[c] = count ? static_cast<unsigned char>(sum[c] / count) : 0;
}

void RawTransmission(const vigra::BasicImage<unsigned char>& dark, int atmosphereLuma,
                     float omega, FloatImage& out) {
  const float luma = static_cast<float>(atmosphereLuma);
  Elementwise(out, [&](int x, int y) {
    // With dark 100, luma 200 and omega 0.8 the transmission is 1 - 0.5 * 0.8 = 0.6. A black
    // atmosphere counts as no haze and gives 1. Dark values above the luma can push the result
    // below 0, which the clamp catches.
    const float q = atmosphereLuma > 0 ? dark(x, y) / luma : 0.0f;
    return std::min(1.0f, std::max(0.0f, 1.0f - q * omega));
  });
}

void IntegralImage(const FloatImage& source, SumImage& sums) {
  const int w = source.width(), h = source.height();
  EnsureSize(sums, w, h);
  // Each row adds to the one above it, so this loop cannot be split over threads like the others.
  for (int y = 0; y < h; ++y) {
    double row = 0;
    for (int x = 0; x < w; ++x) {
      row += source(x, y);
      sums(x, y) = (y > 0 ? sums(x, y - 1) : 0.0) + row;
    }
  }
}

double BoxSum(const SumImage& sums, int x, int y, int radius, bool wrap) {
  const int t = std::max(y - radius, 0);
  const int b = std::min(y + radius, static_cast<int>(sums.height()) - 1);
  return BoxLookups(sums.width(), x, radius, wrap,
                    [&](int l, int m) { return Rect(sums, t, b, l, m); });
}

// Uses the same look-ups as BoxSum, so the mean divides by exactly the pixels that were summed. In
// a 10 x 10 picture with wrap, x = 1, y = 5 and radius 3 give 6 rows of 5 columns, so 30. A radius
// of 0 or a single row gives 0.
int BoxCount(int width, int height, int x, int y, int radius, bool wrap) {
  // Rect on the integral of ones, S(y, x) = (x + 1)(y + 1): (b - t)(m - l).
  const int rows = std::min(y + radius, height - 1) - std::max(y - radius, 0);
  return static_cast<int>(
      BoxLookups(width, x, radius, wrap, [&](int l, int m) { return double(rows) * (m - l); }));
}

// Fits a line a * I + b to p in the box around each pixel, then averages the lines that cover a
// pixel and evaluates them at its guide value. The input is in work[0], at the guide's size, and
// the result replaces it.
void GuidedFilter(const FloatImage& guide, int radius, float epsilon, bool wrap,
                  FloatImage work[7]) {
  const int w = guide.width(), h = guide.height();
  // Starts at 1 because resizing work[0] would wipe the input.
  for (int i = 1; i < 7; ++i) EnsureSize(work[i], w, h);
  const FloatImage& I = guide;
  FloatImage &p = work[0], &a = work[1], &b = work[2], &ip = work[3], &ii = work[4];
  // Two passes over the box means, each reading integral images made just before it.
  SumImage sI, sP, sIP, sII;
  ForRows(h, [&](int y) {
    for (int x = 0; x < w; ++x) {
      ip(x, y) = I(x, y) * p(x, y);
      ii(x, y) = I(x, y) * I(x, y);
    }
  });
  IntegralImage(I, sI);
  IntegralImage(p, sP);
  IntegralImage(ip, sIP);
  IntegralImage(ii, sII);
  ForRows(h, [&](int y) {
    for (int x = 0; x < w; ++x) {
      const int n = BoxCount(w, h, x, y, radius, wrap);
      // An empty box stands for the pixel alone.
      const double mI = n ? BoxSum(sI, x, y, radius, wrap) / n : I(x, y);
      const double mP = n ? BoxSum(sP, x, y, radius, wrap) / n : p(x, y);
      const double mIP = n ? BoxSum(sIP, x, y, radius, wrap) / n : ip(x, y);
      const double mII = n ? BoxSum(sII, x, y, radius, wrap) / n : ii(x, y);
      // Covariance over variance, with epsilon deciding what counts as an edge. Where the guide is
      // flat, a is near 0 and b near the mean of p, so p is smoothed. Where p follows the guide
      // with variance 0.009, a is 0.009 / 0.010 = 0.9 and the edge stays.
      const double ax = (mIP - mI * mP) / (mII - mI * mI + epsilon);
      a(x, y) = static_cast<float>(ax);
      b(x, y) = static_cast<float>(mP - ax * mI);
    }
  });
  IntegralImage(a, sI);
  IntegralImage(b, sP);
  ForRows(h, [&](int y) {
    for (int x = 0; x < w; ++x) {
      const int n = BoxCount(w, h, x, y, radius, wrap);
      const double mA = n ? BoxSum(sI, x, y, radius, wrap) / n : a(x, y);
      const double mB = n ? BoxSum(sP, x, y, radius, wrap) / n : b(x, y);
      // Overwriting p in place is possible because this pass reads only a, b, their sums and the
      // guide.
      p(x, y) = static_cast<float>(mA * I(x, y) + mB);
    }
  });
}

}  // namespace VQ::Retouch

using namespace VQ::Retouch;

DehazeState& DehazeState::Init(DehazeState& state) {
  Release(state);
  state.atmosphere[0] = state.atmosphere[1] = state.atmosphere[2] = 0;
  state.atmosphereLuma = 0;
  state.t0 = 0.1f;
  // Change wrap after Init and before the first Compute: the dark channel is made with it on that
  // run only, while the filter reads it each time.
  state.wrap = true;
  return state;
}

void DehazeState::Release(DehazeState& state) {
  // resize, not assignment: VIGRA refuses to assign an empty image to an empty one.
  state.working.resize(0, 0);
  state.minimum.resize(0, 0);
  state.dark.resize(0, 0);
  state.guide.resize(0, 0);
  for (FloatImage& w : state.work) w.resize(0, 0);
  std::vector<std::uint32_t>().swap(state.histogram);
  state.hasWorkingCopy = false;
  state.runCount = 0;
  state.width = state.height = 0;
}

// Needs the working copy and its size in the state.
bool DehazeState::Compute(DehazeState& s, int degree) {
  if (!s.hasWorkingCopy) return false;
  const int w = s.width, h = s.height;
  if (s.runCount == 0) {
    EnsureSize(s.minimum, w, h);
    EnsureSize(s.guide, w, h);
    EnsureSize(s.dark, w, h);
    MinChannelAndGray(s.working, s.minimum, s.guide);
    DarkChannelMinFilter(s.minimum, s.dark, s.wrap);
    s.histogram.assign(256, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ++s.histogram[s.dark(x, y)];
    EstimateAtmosphere(s.working, s.dark, s.histogram, AtmosphereThreshold(s.histogram, w, h),
                       s.atmosphere);
    // The cast drops the fraction, so a very dark atmosphere can give 0, which RawTransmission
    // handles.
    s.atmosphereLuma = static_cast<unsigned char>(
        0.299f * s.atmosphere[0] + 0.587f * s.atmosphere[1] + 0.114f * s.atmosphere[2]);
    for (FloatImage& image : s.work) EnsureSize(image, w, h);
  }
  // Rewrites work[0] from the dark channel, so a run never filters the previous result again. The
  // degree is a percentage: 80 gives an omega of 0.8.
  RawTransmission(s.dark, s.atmosphereLuma, static_cast<float>(degree) / 100.0f, s.work[0]);
  GuidedFilter(s.guide, GuidedFilterRadius(w, h), kEpsilon, s.wrap, s.work);
  ++s.runCount;
  return true;
}

int SampleChannelBilinear(const unsigned char* pixels, int bytesPerPixel, int width, int height,
                          float x, float y, int channel) {
  const BilinearTap tx = ClampedTap(x, width), ty = ClampedTap(y, height);
  auto p = [&](int px, int py) -> float {
    // Rows follow each other without padding. The offset is computed in size_t because a 40000 x
    // 20000 picture of 4 bytes per pixel passes the range of int.
    return pixels[channel + static_cast<std::size_t>(bytesPerPixel) *
                                (static_cast<std::size_t>(px) +
                                 static_cast<std::size_t>(width) * static_cast<std::size_t>(py))];
  };
  const float fx = tx.f, fy = ty.f;
  const float value = (p(tx.i0, ty.i0) * (1 - fx) + p(tx.i1, ty.i0) * fx) * (1 - fy) +
                      (p(tx.i1, ty.i1) * fx + p(tx.i0, ty.i1) * (1 - fx)) * fy;
  // The fraction is dropped, not rounded: 127.9 gives 127.
  return static_cast<int>(std::min(value, 255.0f));
}

float SampleBilinearClamped(const vigra::BasicImage<float>& image, float x, float y) {
  const BilinearTap tx = ClampedTap(x, image.width()), ty = ClampedTap(y, image.height());
  const float fx = tx.f, fy = ty.f;
  const float value =
      ((1 - fx) * image(tx.i0, ty.i0) + fx * image(tx.i1, ty.i0)) * (1 - fy) +
      ((1 - fx) * image(tx.i0, ty.i1) + fx * image(tx.i1, ty.i1)) * fy;
  // Leaves finite values as they are and brings positive infinity down to FLT_MAX.
  return std::min(value, FLT_MAX);
}

bool dehazer_zoom(const unsigned char* source, int width, int height, DehazeState& state,
                  int degree) {
  // With a working copy in place the source and its size are ignored; another picture needs
  // Release or Init first.
  if (!state.hasWorkingCopy) {
    if (!source || width <= 0 || height <= 0) return false;
    const WorkingCopySize size = WorkingCopyOf(width, height);
    const float s = size.scale;
    const int w = size.width, h = size.height;
    std::printf("\t\t [dehazer_zoom]zm : %d %d\n", w, h);
    EnsureSize(state.working, w, h);
    ForRows(h, [&](int i) {
      for (int k = 0; k < w; ++k)
        for (int c = 0; c < 3; ++c)
          state.working(k, i)[c] = static_cast<unsigned char>(SampleChannelBilinear(
              source, 4, width, height, static_cast<float>(k) / s, static_cast<float>(i) / s, c));
    });
    state.width = w;
    state.height = h;
    // Set last, so Compute never takes a half-made copy for a finished one.
    state.hasWorkingCopy = true;
  }
  return DehazeState::Compute(state, degree);
}
