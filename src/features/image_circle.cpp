/*
 * Searches a photo for the round image of a fisheye lens and reports its centre and radius in
 * photo pixels. SearchImageCircle trims the border, shrinks the photo and makes it grey,
 * PrepareCircleSearchImage dims bright spots outside the middle, and CollectCircleEdges walks
 * inward from all four borders, sorting brightness steps into layers by their order.
 * FitLayerCircle fits a circle to each layer by random sampling and least squares, and
 * ChooseCircleLayer picks one. Edge points and candidates are in working pixels, while fitted
 * circles leave FitLayerCircle scaled up. When no layer convinces, the result is a circle centred
 * on the photo.
 */
#include "features/image_circle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <vigra/resizeimage.hxx>
#include <vigra/stdimage.hxx>

#include "ransac/sample_random.h"

namespace VQ::Features {

namespace circle_detail {

namespace {
// Pixels trimmed from each side before the search. CircleWorkingSize uses twice this as a literal
// 10, and CircleResult adds it back, so the three must agree.
constexpr int kMargin = 5;
// Photos the search can work on: past the margins, sides of a few pixels at least, and no
// more than this many times as long as high.
constexpr int kMinWorkingSide = 3;
constexpr int kMaxAspect = 16;
// Length in pixels of the working image's shorter side; the distance tolerances of the fit are
// fractions of it.
constexpr int kBase = 300;
// The number of brightness steps followed along one scan line, and so the number of point lists
// and fitted circles.
constexpr int kLayers = 6;
constexpr double kPi = 3.141592653589793;

// The usual RANSAC count: if one point in ten lies on the circle, a draw of three is good with
// chance 0.001, and 4602 draws leave about a 1% chance of missing every time.
int CircleIterations() {
  return static_cast<int>(static_cast<double>(std::log(0.00999999f)) /
                          std::log(1.0 - static_cast<double>(std::pow(0.1f, 3.0f))));
}

// The darkest corner serves as the background level, so one dark corner is enough even if the
// other three are lit.
int MinCorner(const std::vector<unsigned char>& g, int w, int h) {
  const int a = g[0], b = g[static_cast<std::size_t>(w - 1)];
  const int c = g[static_cast<std::size_t>(h - 1) * w], d = g[static_cast<std::size_t>(h) * w - 1];
  return std::min(std::min(a, b), std::min(c, d));
}

inline bool InBand(const Point& p, const Circle& c, float band) {
  const float dx = static_cast<float>(p.x) - c.x, dy = static_cast<float>(p.y) - c.y;
  // The band is in squared pixels, which avoids a square root. With 324 and a radius of 100,
  // distances from about 98.4 to 101.6 count as on the circle.
  return std::fabs(dx * dx + dy * dy - c.r * c.r) <= band;
}

int CountBand(const std::vector<Point>& pts, const Circle& c, float band) {
  int n = 0;
  for (const Point& p : pts) n += InBand(p, c, band) ? 1 : 0;
  return n;
}

}  // namespace

// Sizes the trimmed photo so that its shorter side becomes 300. A 4000 x 3000 photo has k = 300 /
// 2990, giving 400 x 300 and a factor back of about 9.97. The shorter side must exceed 10, which
// the caller's shape test ensures.
WorkingSize CircleWorkingSize(int W, int H) {
  const bool byHeight = H - 10 < W - 10;
  const int s = byHeight ? H : W;
  const float k = static_cast<float>(kBase) / static_cast<float>(s - 10);
  WorkingSize ws{};
  if (byHeight) {
    ws.h = kBase;
    ws.w = static_cast<int>(static_cast<float>(W - 10) * k + 0.5f);
  } else {
    ws.w = kBase;
    ws.h = static_cast<int>(static_cast<float>(H - 10) * k + 0.5f);
  }
  ws.c = 1.0f / k;
  return ws;
}

void CircleResult(const Circle& scaled, int centre[2], double& radius) {
  // The search saw the photo without its border, so positions move back by the margin: 1994.6
  // becomes 1995 + 5 = 2000.
  centre[0] = static_cast<int>(std::round(scaled.x)) + kMargin;
  centre[1] = static_cast<int>(std::round(scaled.y)) + kMargin;
  // One percent is taken off to stay inside the lens edge: 1500 becomes 1485.
  radius = static_cast<double>(std::round(scaled.r) * 0.99f);
}

Circle CircleThroughPoints(const Point p[3]) {
  const float x0 = static_cast<float>(p[0].x), y0 = static_cast<float>(p[0].y);
  const float x1 = static_cast<float>(p[1].x), y1 = static_cast<float>(p[1].y);
  const float x2 = static_cast<float>(p[2].x), y2 = static_cast<float>(p[2].y);
  // Subtracting the circle equation of the first point from the other two leaves two linear
  // equations for the centre. For (0,0), (1,0), (0,1) g is 2 and the centre comes out as (0.5,
  // 0.5).
  const float g = 2.0f * ((y2 - y1) * (x1 - x0) - (x2 - x1) * (y1 - y0));
  Circle c;
  if (g < 1e-9f) return c;
  const float l = (x1 * x1 - x0 * x0) + (y1 * y1 - y0 * y0);
  const float m = (x2 * x2 - x0 * x0) + (y2 * y2 - y0 * y0);
  c.x = (l * (y2 - y0) - m * (y1 - y0)) / g;
  c.y = (m * (x1 - x0) - l * (x2 - x0)) / g;
  c.r = std::sqrt((x0 - c.x) * (x0 - c.x) + (y0 - c.y) * (y0 - c.y));
  return c;
}

// Rates the ring at radius r + extra as mean grey times standard deviation, so a dark and even
// ring scores low: mean 20 with deviation 5 gives 100. Callers pass 1% of the radius as `extra`,
// which looks just outside the candidate edge.
float RingScore(const std::vector<unsigned char>& grey, int w, int h, float cx, float cy, float r,
                float extra) {
  double sum = 0, sum2 = 0;
  int n = 0;
  for (int i = 0; i <= 720; ++i) {
    const double a = i * 0.5 * kPi / 180.0;
    const int x = static_cast<int>(std::cos(a) * (r + extra) + cx);
    const int y = static_cast<int>(std::sin(a) * (r + extra) + cy);
    if (x < 0 || x >= w || y <= 0 || y >= h) continue;
    const double v = grey[static_cast<std::size_t>(y) * w + x];
    sum += v;
    sum2 += v * v;
    ++n;
  }
  // 255 x 255, more than a real ring can reach, so a ring outside the image counts as the worst.
  if (n < 2) return 65025.0f;
  const double mean = sum / n;
  // Rounding can push the variance of an even ring slightly below zero, which the square root
  // would turn into NaN.
  const double var = std::max(0.0, sum2 / n - mean * mean);
  return static_cast<float>(mean) * std::sqrt(static_cast<float>(var));
}

// Inverts in place. On failure the matrix may be partly reduced, so its contents must not be used.
bool InvertMatrix3(float m[3][3]) {
  // Gauss-Jordan with full pivoting; the column exchanges are undone at the end.
  int pivRow[3], pivCol[3];
  bool done[3] = {false, false, false};
  for (int step = 0; step < 3; ++step) {
    float best = 0.0f;
    int pr = -1, pc = -1;
    for (int r = 0; r < 3; ++r) {
      if (done[r]) continue;
      for (int c = 0; c < 3; ++c) {
        if (done[c]) continue;
        // The first free element is taken whatever its value. If it is NaN, no later comparison
        // succeeds and the test after the search rejects the matrix.
        if (pr < 0 || std::fabs(m[r][c]) > best) {
          best = std::fabs(m[r][c]);
          pr = r;
          pc = c;
        }
      }
    }
    if (!(best > 0.0f)) {
      std::printf("\t\t ***invalid value...***\n");
      return false;
    }
    if (best <= 1e-5f) {
      std::printf("err**not inv\n");
      return false;
    }
    // The row exchange puts the pivot on the diagonal, so one flag covers both row and column.
    done[pc] = true;
    if (pr != pc)
      for (int k = 0; k < 3; ++k) std::swap(m[pr][k], m[pc][k]);
    pivRow[step] = pr;
    pivCol[step] = pc;
    const float inv = 1.0f / m[pc][pc];
    // The pivot's place is set to 1 before scaling so that it ends up holding the inverse's
    // element; the zero stored in the other rows does the same.
    m[pc][pc] = 1.0f;
    for (int k = 0; k < 3; ++k) m[pc][k] *= inv;
    for (int r = 0; r < 3; ++r) {
      if (r == pc) continue;
      const float f = m[r][pc];
      m[r][pc] = 0.0f;
      for (int k = 0; k < 3; ++k) m[r][k] -= f * m[pc][k];
    }
  }
  // The exchanges must be undone in reverse order, as later ones were made on top of earlier ones.
  for (int step = 2; step >= 0; --step) {
    if (pivRow[step] == pivCol[step]) continue;
    for (int r = 0; r < 3; ++r) std::swap(m[r][pivRow[step]], m[r][pivCol[step]]);
  }
  return true;
}

// Outside the centred circle whose diameter is the shorter side, a pixel brighter than two dark
// neighbours at distance q takes their mean. With a corner level of 15 the limit is 55, so 90
// between 20 and 24 becomes 22. This removes small lights that would otherwise read as edges.
void PrepareCircleSearchImage(std::vector<unsigned char>& grey, int w, int h) {
  const int T = MinCorner(grey, w, h) + 40;
  const int q = std::min(w, h) / 20;
  // Both passes read this untouched copy, so the result does not depend on how rows are shared
  // among threads. Where both passes change a pixel, the vertical one decides.
  const std::vector<unsigned char> copy = grey;
  const int m2 = std::min(w, h) * std::min(w, h) / 4;
  auto outside = [&](int x, int y) {
    const int dx = x - w / 2, dy = y - h / 2;
    return dx * dx + dy * dy > m2;
  };
  auto at = [&](int x, int y) { return static_cast<int>(copy[static_cast<std::size_t>(y) * w + x]); };
#pragma omp parallel for schedule(static)
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!outside(x, y)) continue;
      // At the first and last column the clamped neighbour is the pixel itself, so the strict
      // comparison leaves it alone.
      const int a = at(std::max(0, x - q), y), m = at(x, y), b = at(std::min(w - 1, x + q), y);
      if (a < m && b < m && a < T && b < T)
        grey[static_cast<std::size_t>(y) * w + x] = static_cast<unsigned char>((a + b) * 0.5);
    }
#pragma omp parallel for schedule(static)
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!outside(x, y)) continue;
      const int a = at(x, std::max(0, y - q)), m = at(x, y), b = at(x, std::min(h - 1, y + q));
      if (a < m && b < m && a < T && b < T)
        grey[static_cast<std::size_t>(y) * w + x] = static_cast<unsigned char>((a + b) * 0.5);
    }
}

void CollectCircleEdges(const std::vector<unsigned char>& grey, int w, int h,
                        std::vector<std::vector<Point>>& layers,
                        std::vector<std::vector<Point>>& filtered) {
  layers.assign(kLayers, {});
  filtered.assign(kLayers, {});
  const int T20 = MinCorner(grey, w, h) + 20;
  auto scan = [&](int x0, int y0, int dx, int dy, int steps) {
    if (steps <= 0) return;
    int x = x0, y = y0;
    int v = grey[static_cast<std::size_t>(y) * w + x];
    // A line that does not begin in the dark background tells nothing about the lens edge and is
    // dropped.
    if (v > T20) return;
    int sum = v, count = 1, edges = 0;
    for (int i = 1; i < steps; ++i) {
      x += dx;
      y += dy;
      v = grey[static_cast<std::size_t>(y) * w + x];
      // Beyond this brightness the line ends without recording a point, even if the jump itself
      // would have been an edge.
      if (v > 150) return;
      // Each value is compared with the mean of the current run, so slow gradients pass. After 12,
      // 13, 12 a value of 40 differs by 28, makes an edge, and starts a new run.
      if (std::abs(v - sum / count) <= 10) {
        sum += v;
        ++count;
        continue;
      }
      // The index is the number of steps already met on this line, so layer 0 holds the outermost
      // edges.
      layers[static_cast<std::size_t>(edges)].push_back(Point{x, y});
      sum = v;
      count = 1;
      if (++edges == kLayers) return;
    }
  };
  // Every third line is scanned from each side up to the middle. The two step counts add up to the
  // full height or width, so opposite scans never overlap.
  for (int x = 0; x < w; x += 3) scan(x, 0, 0, 1, h / 2);
  for (int x = 0; x < w; x += 3) scan(x, h - 1, 0, -1, h - h / 2);
  for (int y = 0; y < h; y += 3) scan(0, y, 1, 0, w / 2);
  for (int y = 0; y < h; y += 3) scan(w - 1, y, -1, 0, w - w / 2);
  // Points hugging the border are frame, not lens edge.
  for (int k = 0; k < kLayers; ++k)
    for (const Point& p : layers[static_cast<std::size_t>(k)]) {
      const float fx = static_cast<float>(p.x), fy = static_cast<float>(p.y);
      if (0.005f * w < fx && fx < 0.995f * w && 0.005f * h < fy && fy < 0.995f * h)
        filtered[static_cast<std::size_t>(k)].push_back(p);
    }
}

// Fits in two stages: random triples propose circles and vote, then least squares refines the
// winner from its inliers. The inliers stay in working pixels, while the circle is returned
// multiplied by c.
void FitLayerCircle(const std::vector<Point>& pts, std::vector<Point>& inliers,
                    const std::vector<unsigned char>& grey, int w, int h, int base, float c,
                    Circle& circle, float& score) {
  inliers.clear();
  score = 0.0f;
  const int n = static_cast<int>(pts.size());
  const int mn = std::min(w, h), mx = std::max(w, h);
  // Too few points to vote: the largest centred circle is returned, and the early exit also
  // guarantees enough distinct indices for the draw below.
  if (n < 4) {
    circle.x = static_cast<float>(w / 2) * c;
    circle.y = static_cast<float>(h / 2) * c;
    circle.r = static_cast<float>(mn / 2) * c;
    return;
  }
  const int iterations = CircleIterations();
  // For a base of 300 this is 18 squared, 324, in the squared pixels that InBand expects.
  const float band = static_cast<float>((base * 0.06) * (base * 0.06));
  const double skip = base * 0.01;

  // The candidates of both passes come from the same seeds; draw them once.
  struct Cand {
    Circle c;
    int count;
  };
  std::vector<Cand> cands;
  cands.reserve(static_cast<std::size_t>(iterations));
  Sampling::CrtRandom rng;
  for (int it = 0; it < iterations; ++it) {
    // Seeding with the iteration number makes the same points always give the same circle.
    rng.Seed(static_cast<std::uint32_t>(it));
    int s[3];
    do {
      s[0] = rng.Next() % n;
      s[1] = rng.Next() % n;
      s[2] = rng.Next() % n;
    } while (s[0] == s[1] || s[0] == s[2] || s[1] == s[2]);
    const Point p[3] = {pts[static_cast<std::size_t>(s[0])], pts[static_cast<std::size_t>(s[1])],
                        pts[static_cast<std::size_t>(s[2])]};
    // Twice the triangle's area. Nearly collinear points would give a wildly uncertain centre, so
    // below 3 for the base of 300 they are passed over.
    const float area = std::fabs(static_cast<float>((p[2].y - p[1].y) * (p[0].x - p[1].x) -
                                                    (p[2].x - p[1].x) * (p[0].y - p[1].y)));
    if (area < skip) continue;
    const Circle cc = CircleThroughPoints(p);
    // The tighter radius limits decide: a 400 x 300 image admits radii from 60 to 266, with the
    // centre between 120 and 240 across and 90 and 180 down.
    const bool admissible = static_cast<float>(mn / 6) <= cc.r && cc.r <= 1.2f * mx &&
                            0.3f * w < cc.x && cc.x <= 0.6f * w && 0.3f * h <= cc.y &&
                            cc.y <= 0.6f * h && cc.r <= static_cast<float>(2 * mx / 3) &&
                            static_cast<float>(mn / 5) <= cc.r;
    if (!admissible) continue;
    cands.push_back(Cand{cc, CountBand(pts, cc, band)});
  }

  // A stand-off circle far outside the image. If no candidate gets more than 4 votes it remains,
  // scores as worst, collects no inliers, and leads to the centred circle below.
  Circle c1{0.0f, 0.0f, 10000.0f};
  int best = 4;
  for (const Cand& k : cands)
    if (k.count > best) {
      best = k.count;
      c1 = k.c;
    }
  const int inliers1 = best > 4 ? best : 0;
  // The small addition keeps N / s1 from dividing by zero when the ring is entirely black.
  const float s1 = RingScore(grey, w, h, c1.x, c1.y, c1.r, c1.r * 0.01f) + 0.001f;
  score = s1;
  Circle current = c1;
  float smallest = 10000.0f;
  bool sameLayer = false;
  // Second pass: looks for a smaller circle, by more than 18 pixels, around nearly the same centre
  // with over 30% of the winner's votes. Its ring may score somewhat worse: for s1 = 150 up to
  // 270, for s1 = 50 up to 200. The smallest one that qualifies wins.
  for (const Cand& k : cands) {
    if (k.count <= 4 || !(k.count > 0.3 * inliers1)) continue;
    if (!(std::fabs(c1.x - k.c.x) < 0.025f * w && std::fabs(c1.y - k.c.y) < 0.025f * h)) continue;
    if (!(c1.r - k.c.r > base * 0.06)) continue;
    const float N = RingScore(grey, w, h, k.c.x, k.c.y, k.c.r, k.c.r * 0.01f);
    const bool scoreOk = (s1 >= 100.0f && N <= 1.8f * s1) ||
                         (s1 < 100.0f && N <= 200.0f && N / s1 < 6.0f);
    if (s1 <= 2000.0f && k.c.r < smallest && scoreOk) {
      smallest = k.c.r;
      current = k.c;
      score = N;
      sameLayer = true;
    }
  }
  if (sameLayer) std::printf("\t\tsame layer circle exist\n");

  for (const Point& p : pts)
    if (InBand(p, current, band)) inliers.push_back(p);

  Circle fitted = current;
  bool ok = !inliers.empty();
  if (ok) {
    // Normal equations of rows [2x, 2y, 1] with right side x^2 + y^2.
    double ata[3][3] = {}, atb[3] = {};
    for (const Point& p : inliers) {
      const double row[3] = {2.0 * p.x, 2.0 * p.y, 1.0};
      const double rhs = static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y;
      for (int i = 0; i < 3; ++i) {
        atb[i] += row[i] * rhs;
        for (int j = 0; j < 3; ++j) ata[i][j] += row[i] * row[j];
      }
    }
    float m[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = static_cast<float>(ata[i][j]);
    // A failed inversion keeps the RANSAC circle.
    if (InvertMatrix3(m)) {
      float sol[3];
      for (int i = 0; i < 3; ++i)
        sol[i] = static_cast<float>(m[i][0] * atb[0] + m[i][1] * atb[1] + m[i][2] * atb[2]);
      fitted.x = sol[0];
      fitted.y = sol[1];
      // Recovers the radius from the third unknown. For centre (3, 4) and radius 5 that unknown is
      // 0, and the root of 9 + 0 + 16 gives 5.
      fitted.r = std::sqrt(sol[0] * sol[0] + sol[2] + sol[1] * sol[1]);
    }
  }
  // The refined circle can drift away from the sampled one, so its limits are tested again; the
  // finite test catches the root of a negative number.
  const bool valid = ok && std::isfinite(fitted.r) && !(fitted.x < 0 || fitted.x > w ||
                                                        fitted.y < 0 || fitted.y > h ||
                                                        fitted.r > static_cast<float>(2 * mx / 3) ||
                                                        fitted.r < static_cast<float>(mn / 5));
  if (!valid) {
    fitted.x = w * 0.5f;
    fitted.y = h * 0.5f;
    fitted.r = mx * 0.5f;
    std::printf("adjust circle [%f,%f]-[%f] in [%d,%d]\n", fitted.x, fitted.y, fitted.r, w, h);
  }
  circle.x = fitted.x * c;
  circle.y = fitted.y * c;
  circle.r = fitted.r * c;
}

// Starts from the outermost layer and moves inward only for a smaller circle with nearly the same
// centre and an acceptable ring score. False means that even the chosen ring scores above 6000.
// The chosen layer's points and inliers are appended to the caller's lists.
bool ChooseCircleLayer(const std::vector<std::vector<Point>>& filtered, std::vector<Point>& points,
                       std::vector<Point>& inliers, const std::vector<unsigned char>& grey, int w,
                       int h, int base, float c, Circle& circle) {
  std::vector<Circle> circles(kLayers);
  std::vector<float> scores(kLayers, 0.0f);
  std::vector<std::vector<Point>> in(kLayers);
  for (int k = 0; k < kLayers; ++k)
    FitLayerCircle(filtered[static_cast<std::size_t>(k)], in[static_cast<std::size_t>(k)], grey, w,
                   h, base, c, circles[static_cast<std::size_t>(k)], scores[static_cast<std::size_t>(k)]);
  const float s0 = scores[0];
  const Circle& c0 = circles[0];
  // The circles are already in photo pixels, so the tolerance is scaled as well: 300 x 9.97 x
  // 0.025 is about 75 pixels.
  const float t = static_cast<float>(std::min(w, h)) * c * 0.025f;
  int chosen = 0;
  for (int f = 1; f < kLayers; ++f) {
    const float sf = scores[static_cast<std::size_t>(f)];
    const Circle& cf = circles[static_cast<std::size_t>(f)];
    std::printf("[cur_val = %f,first_layer_val = %f]\n", sf, s0);
    const bool scoreOk = (s0 >= 100.0f && sf < s0 * 1.8f) ||
                         (s0 < 100.0f && sf < 200.0f && sf / s0 < 6.0f);
    // Each layer is compared with layer 0, not with the last one accepted, so the innermost layer
    // that qualifies is kept.
    if (scoreOk && sf <= 6000.0f && std::fabs(cf.x - c0.x) < t && std::fabs(cf.y - c0.y) < t &&
        cf.r < c0.r) {
      chosen = f;
      std::printf("lower layer circle exist(layer_%d)\n", f);
    }
  }
  std::printf("\t\t[final layer = %d]\n", chosen);
  circle = circles[static_cast<std::size_t>(chosen)];
  const auto& fp = filtered[static_cast<std::size_t>(chosen)];
  points.insert(points.end(), fp.begin(), fp.end());
  const auto& ip = in[static_cast<std::size_t>(chosen)];
  inliers.insert(inliers.end(), ip.begin(), ip.end());
  return scores[static_cast<std::size_t>(chosen)] <= 6000.0f;
}

}  // namespace circle_detail

// Always returns true, also when it falls back: a 4000 x 3000 photo then gets centre (2000, 1500)
// and radius 2000 x 0.99 = 1980.
template <class Pixel>
bool SearchImageCircle(const vigra::CachedFileImage<Pixel>& image, int centre[2], double& radius) {
  using namespace circle_detail;
  const int W = image.width(), H = image.height();
  // No working image can be made of a photo a dozen pixels across, and a strip many times
  // longer than high would make a huge one: neither can hold a lens circle.
  if (std::min(W, H) < 2 * kMargin + kMinWorkingSide ||
      std::max(W, H) > kMaxAspect * std::min(W, H)) {
    std::printf("[search circle alg] %d x %d is no shape for a lens circle\n", W, H);
    centre[0] = W / 2;
    centre[1] = H / 2;
    radius = static_cast<double>(static_cast<float>(std::max(W, H) / 2) * 0.99f);
    return true;
  }
  const WorkingSize ws = CircleWorkingSize(W, H);
  std::printf("[search circle alg] shift_range = %d,%d\n", kMargin, kMargin);
  vigra::BasicImage<Pixel> small(ws.w, ws.h);
  vigra::resizeImageLinearInterpolation(
      vigra::srcImageRange(image, vigra::Rect2D(kMargin, kMargin, W - kMargin, H - kMargin)),
      vigra::destImageRange(small));
  const int w = ws.w, h = ws.h;
  std::vector<unsigned char> grey(static_cast<std::size_t>(w) * h);
#pragma omp parallel for schedule(static)
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Pixel& p = small(x, y);
      int v;
      if constexpr (sizeof(typename Pixel::value_type) == 1) {
        const double g = 0.3 * p.red() + 0.59 * p.green() + 0.11 * p.blue();
        v = g <= 0.0 ? 0 : g >= 255.0 ? 255 : static_cast<int>(g + 0.5);
      } else {
        // Dividing by 255 brings 16-bit samples to about the 8-bit range the thresholds are made
        // for; full white gives 257 and is held at 255.
        const float g = (0.299f * p.red() + 0.587f * p.green() + 0.114f * p.blue()) / 255.0f;
        v = std::min(255, std::max(0, static_cast<int>(g)));
      }
      grey[static_cast<std::size_t>(y) * w + x] = static_cast<unsigned char>(v);
    }
  // Must precede the edge scan, which would otherwise spend its few layers on stray lights.
  PrepareCircleSearchImage(grey, w, h);
  std::vector<std::vector<Point>> layers, filtered;
  CollectCircleEdges(grey, w, h, layers, filtered);
  std::vector<Point> points, inliers;
  Circle circle;
  const bool chosen = ChooseCircleLayer(filtered, points, inliers, grey, w, h, kBase, ws.c, circle);
  // The count is of the unfiltered outer layer; with fewer than four edges there the fitted circle
  // is not used.
  if (layers[0].size() >= 4 && chosen) {
    CircleResult(circle, centre, radius);
  } else {
    centre[0] = W / 2;
    centre[1] = H / 2;
    radius = static_cast<double>(static_cast<float>(std::max(W, H) / 2) * 0.99f);
  }
  return true;
}

// The template's body exists only in this source, so each pixel type that callers use has to be
// instantiated here.
template bool SearchImageCircle<vigra::RGBValue<vigra::UInt8>>(
    const vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>&, int[2], double&);
template bool SearchImageCircle<vigra::RGBValue<vigra::UInt16>>(
    const vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>>&, int[2], double&);

}  // namespace VQ::Features
