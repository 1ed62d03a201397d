/*
 * Reduces raw point matches between photos to a few geometrically consistent ones per photo pair,
 * and tests whether the pairs link the photos together. RansacFilterMatches sorts the matches into
 * a symmetric N x N table, then runs FitPair and ThinOnGrid on each pair independently, with the
 * text held in a log per pair. Once all pairs are done, the logs are printed in order and each
 * surviving pair's mean displacement is compared with the others to find pairs that moved far too
 * little. CheckImageConnectivity is a separate step that works from any match list by counting
 * matches per pair.
 */
#include "ransac/ransac.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdarg>
#include <cstdlib>
#include <string>

#include "platform/threads.h"
#include "ransac/sample_random.h"

namespace VQ::Ransac {

namespace {

// The progress text of one pair's filtering, kept until the pairs' texts go out in order.
void Say(std::string* log, const char* format, ...) __attribute__((format(printf, 2, 3)));
// With a null log the text goes straight to standard output; otherwise it is appended whole,
// whatever its length.
void Say(std::string* log, const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (!log) {
    std::vprintf(format, args);
    va_end(args);
    return;
  }
  char buf[256];
  va_list again;
  // The first vsnprintf uses up args, so a second pass over the same arguments needs its own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(buf, sizeof buf, format, args);
  // vsnprintf returns the length the full text needs, without the terminator. A 300-character text
  // is cut short in buf, so it is formatted again into 301 bytes and resized to 300 to drop the
  // terminator; 255 characters still fit in buf. A negative return, meaning a formatting error,
  // appends nothing.
  if (n >= static_cast<int>(sizeof buf)) {
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, again);
    big.resize(static_cast<std::size_t>(n));
    *log += big;
  } else if (n > 0) {
    log->append(buf, static_cast<std::size_t>(n));
  }
  va_end(again);
  va_end(args);
}

// Two rows of three: m[0..2] give x2 and m[3..5] give y2, each from (x1, y1, 1).
struct Affine {
  float m[6] = {0, 0, 0, 0, 0, 0};
};

// Centred single-precision coordinates of one pair's matches.
struct Centred {
  std::vector<float> x1, y1, x2, y2;
};

// Moves the origin to the middle of the photo, using one size for both photos of the pair. The
// subtraction runs in double and only its result is narrowed to float: x1 = 2500 in a photo 4000
// pixels wide becomes 500.
Centred CentreMatches(const std::vector<ImageMatch>& matches, int width, int height) {
  Centred c;
  const std::size_t n = matches.size();
  c.x1.resize(n);
  c.y1.resize(n);
  c.x2.resize(n);
  c.y2.resize(n);
  const double hw = width * 0.5, hh = height * 0.5;
  for (std::size_t i = 0; i < n; ++i) {
    c.x1[i] = static_cast<float>(matches[i].x1 - hw);
    c.y1[i] = static_cast<float>(matches[i].y1 - hh);
    c.x2[i] = static_cast<float>(matches[i].x2 - hw);
    c.y2[i] = static_cast<float>(matches[i].y2 - hh);
  }
  return c;
}

// The tolerance is a box, tested per axis, not a radius: FitPair turns a tolerance of 0.01 on a
// 4000 x 3000 photo into 40 pixels in x and 30 in y. A model holding NaN fails the comparisons and
// so gets no inliers.
inline bool IsInlier(const Affine& a, const Centred& c, std::size_t i, float tolX, float tolY) {
  const float* m = a.m;
  return std::fabs(m[0] * c.x1[i] + m[1] * c.y1[i] + m[2] - c.x2[i]) <= tolX &&
         std::fabs(m[3] * c.x1[i] + m[4] * c.y1[i] + m[5] - c.y2[i]) <= tolY;
}

int CountInliers(const Affine& a, const Centred& c, float tolX, float tolY) {
  int count = 0;
  const std::size_t n = c.x1.size();
  for (std::size_t i = 0; i < n; ++i) count += IsInlier(a, c, i, tolX, tolY) ? 1 : 0;
  return count;
}

// Mean displacement of a model's inliers, the measure that picks between two clusters.
float ClusterShift(const Affine& a, const Centred& c, int count, float tolX, float tolY) {
  // count must be this model's own inlier total at the same tolerances, because the sums below are
  // divided by it.
  float sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
  for (std::size_t i = 0; i < c.x1.size(); ++i) {
    if (!IsInlier(a, c, i, tolX, tolY)) continue;
    sx1 += c.x1[i];
    sy1 += c.y1[i];
    sx2 += c.x2[i];
    sy2 += c.y2[i];
  }
  const float n = static_cast<float>(count);
  const float dx = sx1 / n - sx2 / n, dy = sy1 / n - sy2 / n;
  return std::sqrt(dx * dx + dy * dy);
}

// Order within a pair does not matter: (2,5) is found when the list holds (5,2). The search is
// linear.
bool PairListed(const std::vector<std::pair<int, int>>& list, int a, int b) {
  for (const auto& p : list)
    if ((p.first == a && p.second == b) || (p.first == b && p.second == a)) return true;
  return false;
}

}  // namespace

// The cube stands for three sampled matches all being inliers. With confidence 0.99 and ratio 0.5,
// one sample is good with chance 0.125, and ln 0.01 / ln 0.875 = 34.5 is cut to 34. Confidence
// must stay below 1 and the ratio above 0, or the quotient is infinite and has no int value.
int RansacIterationCount(float confidence, float inlierRatio) {
  return static_cast<int>(static_cast<double>(std::log(1.0f - confidence)) /
                          std::log(1.0 - static_cast<double>(std::pow(inlierRatio, 3.0f))));
}

// The system must be non-singular, since the pivots are divided by without a test. FitPair meets
// this by dropping nearly collinear samples first.
void SolveLinearSystem6(float a[6][7], float x[6]) {
  for (int c = 0; c < 5; ++c) {
    int pivot = c;
    float best = std::fabs(a[c][c]);
    for (int r = c + 1; r < 6; ++r) {
      if (std::fabs(a[r][c]) > best) {
        best = std::fabs(a[r][c]);
        pivot = r;
      }
    }
    // Columns left of c are already eliminated in both rows, so the swap can start at c.
    if (pivot != c)
      for (int k = c; k < 7; ++k) std::swap(a[c][k], a[pivot][k]);
    for (int r = c + 1; r < 6; ++r) {
      const float f = a[r][c] / a[c][c];
      for (int k = c; k < 7; ++k) a[r][k] -= f * a[c][k];
    }
  }
  // The last row now holds a single unknown; the others follow upwards, each using the values
  // already found below it.
  x[5] = a[5][6] / a[5][5];
  for (int i = 4; i >= 0; --i) {
    float s = a[i][6];
    for (int k = i + 1; k < 6; ++k) s -= a[i][k] * x[k];
    x[i] = s / a[i][i];
  }
}

namespace {

// Searches for the best affine model and for a rival far away from it, then decides between the
// two. inliers is written only once a model has been chosen; the earlier returns leave it as it
// was passed in, so callers should hand over an empty vector.
bool FitPair(const std::vector<ImageMatch>& pairMatches, std::vector<ImageMatch>& inliers,
             int width, int height, float inlierRatio, float confidence, float tolerance,
             bool strict, std::string* log) {
  const int iterations = RansacIterationCount(confidence, inlierRatio);
  const int n = static_cast<int>(pairMatches.size());
  // This also protects the sampling loop, which could never draw three different indices from
  // fewer than three matches.
  if (n < 4) return false;

  const Centred c = CentreMatches(pairMatches, width, height);
  const float tolX = static_cast<float>(width) * tolerance;
  const float tolY = static_cast<float>(height) * tolerance;
  // Compared with twice the area of the sampled triangle: at width 4000 the limit is 4 square
  // pixels.
  const double degenerate = width * 0.001;

  int bestCount = -1, subCount = -1;
  bool haveBest = false, haveSub = false;
  Affine best, sub;
  int bestSamples[3] = {0, 0, 0}, subSamples[3] = {0, 0, 0};
  bool stop = false;
  Sampling::CrtRandom rng;

  for (int it = 0; it < iterations && !stop; ++it) {
    rng.Seed(static_cast<std::uint32_t>(it));
    int s[3];
    do {
      s[0] = rng.Next() % n;
      s[1] = rng.Next() % n;
      s[2] = rng.Next() % n;
    } while (s[0] == s[1] || s[0] == s[2] || s[1] == s[2]);

    // Cross products of two triangle sides, once per photo. A sample that lies nearly on a line in
    // either photo does not fix an affine model, so its iteration is used up without a fit.
    const float area1 = std::fabs((c.y1[s[2]] - c.y1[s[0]]) * (c.x1[s[1]] - c.x1[s[0]]) -
                                  (c.y1[s[1]] - c.y1[s[0]]) * (c.x1[s[2]] - c.x1[s[0]]));
    const float area2 = std::fabs((c.y2[s[2]] - c.y2[s[0]]) * (c.x2[s[1]] - c.x2[s[0]]) -
                                  (c.y2[s[1]] - c.y2[s[0]]) * (c.x2[s[2]] - c.x2[s[0]]));
    if (area1 < degenerate || area2 < degenerate) continue;

    float sys[6][7];
    // Each sampled match gives one equation for x2 and one for y2, so three matches fix the six
    // unknowns exactly.
    for (int k = 0; k < 3; ++k) {
      const int i = s[k];
      float* r0 = sys[2 * k];
      float* r1 = sys[2 * k + 1];
      r0[0] = c.x1[i]; r0[1] = c.y1[i]; r0[2] = 1; r0[3] = 0; r0[4] = 0; r0[5] = 0;
      r0[6] = c.x2[i];
      r1[0] = 0; r1[1] = 0; r1[2] = 0; r1[3] = c.x1[i]; r1[4] = c.y1[i]; r1[5] = 1;
      r1[6] = c.y2[i];
    }
    Affine model;
    SolveLinearSystem6(sys, model.m);

    const int count = CountInliers(model, c, tolX, tolY);
    // The three sampled matches fit their own model up to rounding, so a count of 5 asks for at
    // least two more in agreement.
    if (count <= 4) continue;
    // The strict comparison keeps the earliest of equally good models. A replaced best model is
    // dropped, not demoted to sub.
    if (bestCount < count) {
      best = model;
      haveBest = true;
      std::copy(s, s + 3, bestSamples);
      bestCount = count;
    }
    // A model that has just become best, or ties with it, is excluded by bestCount != count. With
    // best at 40 and sub at 12, a model with 25 inliers becomes the new sub if it also lands far
    // enough away.
    if (subCount < count && bestCount != count && haveBest) {
      // The models are compared by where they send the point (width/2, height/2) of the centred
      // frame. Both axes must differ: on a 4000 x 3000 photo by at least 800 pixels in x and 600
      // in y.
      const float px = static_cast<float>(width / 2), py = static_cast<float>(height / 2);
      const float bx = best.m[0] * px + best.m[1] * py + best.m[2];
      const float by = best.m[3] * px + best.m[4] * py + best.m[5];
      const float mx = model.m[0] * px + model.m[1] * py + model.m[2];
      const float my = model.m[3] * px + model.m[4] * py + model.m[5];
      if (std::fabs(bx - mx) >= width * 0.2 && std::fabs(by - my) >= height * 0.2) {
        sub = model;
        haveSub = true;
        std::copy(s, s + 3, subSamples);
        subCount = count;
      }
    }
    if (static_cast<float>(count) / static_cast<float>(n) > 0.95f) stop = true;
  }

  // bestCount is still -1 here, as only counts above 4 are ever stored. A pair with exactly 4
  // matches therefore ends here.
  if (bestCount < 5) {
    Say(log, "\t max_fit_num = %d bad match(pts <= %d)!\n", bestCount, 4);
    return true;
  }

  // a counts the sub model's samples that fit the best model, b the best model's samples that fit
  // the sub model. Without a sub model both stay 0 and the best model is taken.
  int a = 0, b = 0;
  if (haveSub) {
    for (int k = 0; k < 3; ++k) {
      a += IsInlier(best, c, static_cast<std::size_t>(subSamples[k]), tolX, tolY) ? 1 : 0;
      b += IsInlier(sub, c, static_cast<std::size_t>(bestSamples[k]), tolX, tolY) ? 1 : 0;
    }
  }
  // Inlier counts of 40 and 38 are close, 40 and 37 are not.
  const bool close = std::abs(bestCount - subCount) < 3;
  const Affine* chosen = &best;
  // The best model holds unless the counts are close and the sub model fails to explain all of its
  // samples. In that case strict gives the pair up, while otherwise the sub model wins here and
  // the larger mean displacement decides in the branch below.
  if (a == 3) {
    if (!(b == 3 || !close)) {
      Say(log, "\t[*sub model fit best model*]\n");
      Say(log, "\t[*best model pts don't fit sub model, the matching is not reliable![%d->%d]*]\n",
                  bestCount, subCount);
      if (strict) {
        Say(log, "\t bad match(best model is not reliable)!\n");
        return true;
      }
      Say(log, "\t[*view sub model as best model*]\n");
      chosen = &sub;
    }
  } else if (a == 1 || a == 2) {
    if (!(b == 3 || !close)) {
      Say(log, "\t[*best/sub model doesn't fit each other!*]\n");
      Say(log, "\t[*pts in sub/best model are two matching cluster*]\n");
      Say(log, "\t[*pts in best/sub model [%d %d]*]\n", bestCount, subCount);
      Say(log, "\t bad match(best model is not reliable)!\n");
      if (strict) {
        Say(log, "\t bad match(best model is not reliable)!\n");
        return true;
      }
      Say(log, "\t[*choose the bigger center-shift cluster!*]\n");
      const float bestShift = ClusterShift(best, c, bestCount, tolX, tolY);
      const float subShift = ClusterShift(sub, c, subCount, tolX, tolY);
      if (subShift > bestShift) chosen = &sub;
    }
  }

  // Earlier content is replaced, and the original records are copied out, not the centred floats.
  inliers.clear();
  for (std::size_t i = 0; i < pairMatches.size(); ++i)
    if (IsInlier(*chosen, c, i, tolX, tolY)) inliers.push_back(pairMatches[i]);
  return true;
}

// Repeatedly sweeps the matches, taking at most one per grid cell in each sweep, until target are
// chosen. Earlier matches win their cell, so the input order matters. A list already at or below
// target is left alone.
void ThinOnGrid(std::vector<ImageMatch>& matches, int startMinimum, int target, std::string* log) {
  if (matches.empty() || static_cast<int>(matches.size()) <= target) return;
  double minX = startMinimum, minY = startMinimum, maxX = 0, maxY = 0;
  for (const ImageMatch& m : matches) {
    minX = std::min(minX, m.x1);
    minY = std::min(minY, m.y1);
    maxX = std::max(maxX, m.x1);
    maxY = std::max(maxY, m.y1);
  }
  const double spanX = maxX - minX, spanY = maxY - minY;
  if (spanX < 0 || spanY < 0) return;

  // Work on the double before any integer conversion: a line of matches makes it infinite.
  const double colsReal = std::floor(std::sqrt(target / (spanY / spanX)));
  int cols, rows;
  // The grid follows the shape of the box: target 30 on a 300 x 100 span gives floor(sqrt(90)) = 9
  // columns and 30 / 9 = 3 rows. When the span is zero in either direction the value is 0,
  // infinite or NaN, and one row of target cells is used. The negated test is what catches NaN.
  if (!(colsReal >= 1.0) || colsReal > target) {
    cols = target;
    rows = 1;
  } else {
    cols = static_cast<int>(colsReal);
    rows = static_cast<int>(std::floor(static_cast<double>(target) / cols));
  }
  Say(log, "\t sample N M  [%d,%d]\n", cols, rows);

  auto cellIndex = [](double offset, double cellSize, int cells) {
    const double v = std::floor(offset / cellSize);
    if (!(v >= 0.0)) return 0;  // negative or not finite
    // The match on the far edge lands one past the end: offset 300 with 9 columns over 300 gives
    // 9, which becomes 8.
    if (v >= cells) return cells - 1;
    return static_cast<int>(v);
  };

  const std::size_t oldCount = matches.size();
  std::vector<char> taken(oldCount, 0);
  std::vector<char> cell(static_cast<std::size_t>(cols) * rows);
  std::vector<ImageMatch> out;
  out.reserve(static_cast<std::size_t>(target));
  const double cellW = spanX / cols, cellH = spanY / rows;
  // Every sweep starts with an empty grid and more matches exist than target, so the first untaken
  // one always finds its cell free and the loop ends. A 9 x 3 grid gives at most 27 in the first
  // sweep, leaving at least 3 for later ones.
  while (static_cast<int>(out.size()) < target) {
    std::fill(cell.begin(), cell.end(), 0);
    for (std::size_t i = 0; i < oldCount && static_cast<int>(out.size()) < target; ++i) {
      if (taken[i]) continue;
      const int cx = cellIndex(matches[i].x1 - minX, cellW, cols);
      const int cy = cellIndex(matches[i].y1 - minY, cellH, rows);
      char& slot = cell[static_cast<std::size_t>(cy) * cols + cx];
      if (slot) continue;
      slot = 1;
      taken[i] = 1;
      out.push_back(matches[i]);
    }
  }
  matches.swap(out);
  Say(log, "\t\t[ransac filter] [%d->%d]\n", static_cast<int>(oldCount),
              static_cast<int>(matches.size()));
}

}  // namespace

bool FitPairAffineRansac(const std::vector<ImageMatch>& pairMatches,
                         std::vector<ImageMatch>& inliers, int width, int height,
                         float inlierRatio, float confidence, float tolerance, bool strict) {
  return FitPair(pairMatches, inliers, width, height, inlierRatio, confidence, tolerance, strict,
                 nullptr);
}

void ThinMatchesOnGrid(std::vector<ImageMatch>& matches, int startMinimum, int target) {
  ThinOnGrid(matches, startMinimum, target, nullptr);
}

// For a surviving pair, outliers and thinned-out inliers go to neither output; a pair without
// inliers goes to rejected with its whole bucket. Matches within a single photo are never filtered
// and reach neither list.
bool RansacFilterMatches(int N, const std::vector<ImageMatch>& matches,
                         std::vector<ImageMatch>& kept, std::vector<ImageMatch>& rejected,
                         int height, int width, float confidence, float inlierRatio,
                         float tolerance, bool strict) {
  // Widening to size_t before multiplying keeps N * N from overflowing int, and a negative N
  // counts as 0.
  const std::size_t NN = static_cast<std::size_t>(N > 0 ? N : 0) * (N > 0 ? N : 0);
  std::vector<std::vector<ImageMatch>> bucket(NN), keptPair(NN);
  // -1 marks a pair without a measured shift; real values are distances and cannot be negative.
  std::vector<float> shift(NN, -1.0f);
  std::vector<char> done(NN, 0), suspicious(NN, 0);
  auto at = [N](int i, int j) { return static_cast<std::size_t>(i) * N + j; };

  bool skipped = false;
  for (const ImageMatch& m : matches) {
    const int a = m.image1, b = m.image2;
    if (a < 0 || b < 0 || a >= N || b >= N) continue;  // not an image of this run
    std::vector<ImageMatch>& list = bucket[at(a, b)];
    bool duplicate = false;
    for (const ImageMatch& o : list) {
      if (std::fabs(o.x1 - m.x1) < 1e-5 && std::fabs(o.y1 - m.y1) < 1e-5 &&
          std::fabs(o.x2 - m.x2) < 1e-5 && std::fabs(o.y2 - m.y2) < 1e-5) {
        duplicate = true;
        break;
      }
    }
    if (duplicate) {
      skipped = true;
      continue;
    }
    list.push_back(m);
    // The record is mirrored unchanged, so the cells (a,b) and (b,a) hold the same list and either
    // one can stand for the pair.
    if (a != b) bucket[at(b, a)].push_back(m);
  }
  if (skipped) std::printf("[ransac info]delete redundant matchings...\n");

  // The input has been copied into the buckets and is not read again, so clearing the outputs here
  // works even if one of them is the input vector.
  kept.clear();
  rejected.clear();

  // The pairs in their order; each is filtered on its own, side by side, its text kept for
  // the output in that order.
  std::vector<std::pair<int, int>> pairs;
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j) {
      if (j == i || done[at(i, j)] || done[at(j, i)] || bucket[at(i, j)].empty()) continue;
      // Marking both orders lists each pair once, with i < j because the table is symmetric.
      done[at(i, j)] = done[at(j, i)] = 1;
      pairs.emplace_back(i, j);
    }
  }
  const int target = N < 20 ? 30 : 10;
  struct Filtered {
    std::vector<ImageMatch> inliers;
    float shift = -1.0f;
    std::string log;
  };
  // Sized before the parallel run: each task writes only its own element, so no lock is needed and
  // nothing moves meanwhile.
  std::vector<Filtered> filtered(pairs.size());
  VQ::Platform::ForEachSideBySide(static_cast<int>(pairs.size()), [&](int k) {
    const int i = pairs[static_cast<std::size_t>(k)].first;
    const int j = pairs[static_cast<std::size_t>(k)].second;
    const std::vector<ImageMatch>& pair = bucket[at(i, j)];
    Filtered& f = filtered[static_cast<std::size_t>(k)];
    Say(&f.log, "[ransac for image %d,%d] ", i, j);
    std::vector<ImageMatch>& inliers = f.inliers;
    // The result can be ignored, because too few matches and no reliable model both leave inliers
    // empty.
    FitPair(pair, inliers, width, height, inlierRatio, confidence, tolerance, strict, &f.log);
    if (inliers.empty()) {
      Say(&f.log, "\t[control pts no.( %d->%d )]\n", static_cast<int>(pair.size()), 0);
      return;
    }
    double m1x = 0, m1y = 0, m2x = 0, m2y = 0;
    const double hw = width * 0.5, hh = height * 0.5;
    for (const ImageMatch& m : inliers) {
      m1x += m.x1 - hw;
      m1y += m.y1 - hh;
      m2x += m.x2 - hw;
      m2y += m.y2 - hh;
    }
    const double cnt = static_cast<double>(inliers.size());
    const double dx = m2x / cnt - m1x / cnt, dy = m2y / cnt - m1y / cnt;
    const float dist = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    // Dividing by the longer side makes the shift independent of resolution: a mean move of (300,
    // 400) is 500 pixels, or 0.125 at 4000 x 3000. It is measured before thinning so that all
    // inliers count.
    f.shift = dist / static_cast<float>(std::max(width, height));
    ThinOnGrid(inliers, width, target, &f.log);
    Say(&f.log, "\t[control pts no.( %d->%d )]\n", static_cast<int>(pair.size()),
        static_cast<int>(inliers.size()));
  });

  int processed = 0;
  float shiftSum = 0.0f;
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const int i = pairs[k].first, j = pairs[k].second;
    Filtered& f = filtered[k];
    std::fputs(f.log.c_str(), stdout);
    if (f.inliers.empty()) {
      const std::vector<ImageMatch>& pair = bucket[at(i, j)];
      rejected.insert(rejected.end(), pair.begin(), pair.end());
      continue;
    }
    ++processed;
    shift[at(i, j)] = shift[at(j, i)] = f.shift;
    shiftSum += f.shift;
    keptPair[at(i, j)] = std::move(f.inliers);
  }
  // Leaving here also avoids a division by zero in the mean.
  if (processed == 0) return true;

  const float mean = shiftSum / static_cast<float>(processed);
  std::printf("\t1st filter ransac distance is\xEF\xBC\x9A%f\n", mean);

  std::vector<std::pair<int, int>> suspiciousList;
  int suspiciousCount = 0;
  float suspiciousSum = 0.0f;
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j) {
      if (j == i || suspicious[at(i, j)] || suspicious[at(j, i)]) continue;
      const float s = shift[at(i, j)];
      if (s == -1.0f) continue;
      // First round. For shifts 0.30, 0.32, 0.28, 0.14 and 0.06 the mean is 0.22, so only 0.06
      // lies below half of it.
      if (mean * 0.5 > s) {
        std::printf("\t\t suspicious match in the 1st round:[%d,%d]\n", i, j);
        suspicious[at(i, j)] = suspicious[at(j, i)] = 1;
        suspiciousList.emplace_back(i, j);
        ++suspiciousCount;
        suspiciousSum += s;
      }
    }
  }

  // The mean without the first round's suspects, here 1.04 / 4 = 0.26. The divisor cannot reach 0,
  // since not every shift can lie below half of their mean.
  const float mean2 = (static_cast<float>(processed) * mean - suspiciousSum) /
                      static_cast<float>(processed - suspiciousCount);
  std::printf("\t2nd filter ransac distance is:%f\n", mean2);
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j) {
      if (j == i || suspicious[at(i, j)] || suspicious[at(j, i)]) continue;
      const float s = shift[at(i, j)];
      if (s == -1.0f) continue;
      // The second limit is 0.6 * 0.26 = 0.156, which now catches the 0.14 too.
      if (mean2 * 0.6 > s) {
        std::printf("\t\tappend suspicious match:[%d,%d]\n", i, j);
        suspicious[at(i, j)] = suspicious[at(j, i)] = 1;
        suspiciousList.emplace_back(i, j);
      }
    }
  }

  std::vector<std::pair<int, int>> confirmed;
  // A suspect is dropped only if it also moves little beside the other, unsuspected pairs of both
  // its photos. The list is complete before this loop, so the order of suspects does not affect
  // the outcome.
  for (const auto& p : suspiciousList) {
    const int a = p.first, b = p.second;
    const float v = shift[at(a, b)];
    float sumA = 0, sumB = 0;
    int nA = 0, nB = 0;
    for (int l = 0; l < N; ++l) {
      if (l == a || l == b) continue;
      if (!PairListed(suspiciousList, a, l) && shift[at(a, l)] != -1.0f) {
        sumA += shift[at(a, l)];
        ++nA;
      }
      if (!PairListed(suspiciousList, b, l) && shift[at(b, l)] != -1.0f) {
        sumB += shift[at(b, l)];
        ++nB;
      }
    }
    // If either photo has no other unsuspected pair there is nothing to compare with, and the pair
    // is accepted.
    if (nA > 0 && nB > 0) {
      const float meanA = sumA / static_cast<float>(nA), meanB = sumB / static_cast<float>(nB);
      if (meanA * 0.6 > v && meanB * 0.6 > v) {
        std::printf("\tverify suspicious matching:[%d,%d],[%f,%f,%f]\n", a, b, v, meanA, meanB);
        confirmed.push_back(p);
      } else {
        std::printf("\t* accept suspicious matching:[%d,%d],[%f,%f,%f] *\n", a, b, v, meanA,
                    meanB);
      }
    } else {
      std::printf("\t* accept suspicious match:[%d,%d],[%f,%f,%f] *\n", a, b, v, sumA, sumB);
    }
  }

  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j) {
      if (j == i) continue;
      // Only the (i, j) cell with i < j was filled, so each pair is written once although both
      // orders are visited.
      const std::vector<ImageMatch>& list = keptPair[at(i, j)];
      if (list.empty()) continue;
      if (PairListed(confirmed, i, j)) {
        rejected.insert(rejected.end(), list.begin(), list.end());
      } else {
        std::printf("\tfinal match [%d,%d], pts no.is%d\n", i, j, static_cast<int>(list.size()));
        kept.insert(kept.end(), list.begin(), list.end());
      }
    }
  }
  return true;
}

void MarkReachableImages(const std::vector<std::vector<int>>& adjacency,
                         std::vector<char>& visited, int image) {
  // An explicit stack keeps long chains of photos off the call stack.
  std::vector<int> stack{image};
  visited[static_cast<std::size_t>(image)] = 1;
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    for (int k : adjacency[static_cast<std::size_t>(i)]) {
      if (visited[static_cast<std::size_t>(k)]) continue;
      // Marking on push, not on pop, keeps an image from entering the stack twice.
      visited[static_cast<std::size_t>(k)] = 1;
      stack.push_back(k);
    }
  }
}

bool CheckImageConnectivity(int N, const std::vector<ImageMatch>& matches,
                            std::vector<std::pair<int, int>>& linkedPairs,
                            std::vector<int>& isolated) {
  linkedPairs.clear();
  isolated.clear();
  if (N < 1) return false;
  const std::size_t n = static_cast<std::size_t>(N);
  std::vector<int> count(n * n, 0);
  for (const ImageMatch& m : matches) {
    if (m.image1 < 0 || m.image2 < 0 || m.image1 >= N || m.image2 >= N) continue;
    // Counting both directions keeps the table symmetric, so matches stored as (2,5) and (5,2) add
    // up to one total.
    ++count[static_cast<std::size_t>(m.image1) * n + m.image2];
    if (m.image1 != m.image2) ++count[static_cast<std::size_t>(m.image2) * n + m.image1];
  }
  std::vector<char> linked(n, 0);
  std::vector<std::vector<int>> adjacency(n);
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j) {
      if (j == i || count[static_cast<std::size_t>(i) * n + j] <= 2) continue;
      if (PairListed(linkedPairs, i, j)) continue;
      linkedPairs.emplace_back(i, j);
      linked[static_cast<std::size_t>(i)] = linked[static_cast<std::size_t>(j)] = 1;
      adjacency[static_cast<std::size_t>(i)].push_back(j);
      adjacency[static_cast<std::size_t>(j)].push_back(i);
    }
  }
  for (int i = 0; i < N; ++i)
    if (!linked[static_cast<std::size_t>(i)]) isolated.push_back(i);
  if (!isolated.empty()) return false;

  // With two photos a lone pair is the complete set, so the search for cut-off pairs starts at
  // three.
  if (N >= 3) {
    for (int i = 0; i < N; ++i) {
      const std::vector<int>& adj = adjacency[static_cast<std::size_t>(i)];
      if (adj.size() != 1) continue;
      const std::vector<int>& other = adjacency[static_cast<std::size_t>(adj[0])];
      // Two photos whose only link is each other form an island, and both get listed as isolated.
      if (other.size() == 1 && other[0] == i) isolated.push_back(i);
    }
  }
  std::vector<char> visited(n, 0);
  // Links run both ways, so a walk from image 0 reaches everything exactly when there is one
  // group. This catches splits such as {0,1,2} and {3,4,5}, which leave isolated empty.
  MarkReachableImages(adjacency, visited, 0);
  const bool all = std::all_of(visited.begin(), visited.end(), [](char v) { return v != 0; });
  return isolated.empty() && all;
}

}  // namespace VQ::Ransac
