#pragma once
// Bodies of inpaint_search.h, compiled once per pixel type by inpaint_rgb*.cpp.
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "velquin/inpaint/inpaint_search.h"

namespace VQ::Inpaint::detail {

constexpr const char* kNoSourcePatch =
    "Cannot find source patch in the search range! Please increase the value of areasize, and "
    "try again.";

// Squares of 32-bit differences need 64 bits each, their sums more.
template <class Pixel>
using DistanceSum =
    std::conditional_t<(sizeof(typename Pixel::value_type) >= 4), unsigned __int128, std::uint64_t>;

// The known pixels of a target patch, as offsets from the patch centre in the image's
// row-major storage, grouped by patch row.
template <class Pixel>
struct TargetPatch {
  std::vector<std::ptrdiff_t> offsets;
  std::vector<Pixel> values;
  std::vector<std::size_t> rowEnds;
};

template <class Pixel, class Keep>
TargetPatch<Pixel> KnownTargetPixels(const vigra::BasicImage<Pixel>& source, int tx, int ty,
                                     const FillStatusGrid& status, int r, Keep keep) {
  const int w = source.width(), h = source.height();
  TargetPatch<Pixel> t;
  for (int dy = -r; dy <= r; ++dy) {
    const int y = ty + dy;
    if (y >= 0 && y < h)
      for (int dx = -r; dx <= r; ++dx) {
        const int x = tx + dx;
        if (x < 0 || x >= w || status(x, y) != FillStatusGrid::kKnown || !keep(dx, dy)) continue;
        t.offsets.push_back(std::ptrdiff_t(dy) * w + dx);
        t.values.push_back(source(x, y));
      }
    t.rowEnds.push_back(t.offsets.size());
  }
  return t;
}

// Distance of the candidate centred at data[centre]; stops with a partial sum once the sum of
// whole patch rows reaches `bound` (such a candidate cannot win).
template <class Pixel>
DistanceSum<Pixel> Distance(const Pixel* data, std::ptrdiff_t centre, const TargetPatch<Pixel>& t,
                            DistanceSum<Pixel> bound) {
  DistanceSum<Pixel> sum = 0;
  std::size_t i = 0;
  for (const std::size_t end : t.rowEnds) {
    for (; i < end; ++i) {
      const Pixel& c = data[centre + t.offsets[i]];
      const Pixel& v = t.values[i];
      for (int k = 0; k < 3; ++k) {
        const std::uint64_t d = c[k] > v[k] ? std::uint64_t(c[k] - v[k]) : std::uint64_t(v[k] - c[k]);
        sum += DistanceSum<Pixel>(d * d);
      }
    }
    if (sum >= bound) break;
  }
  return sum;
}

// The rounded 3 x 3 mean around (x, y) of the values that get(x, y) gives.
template <class Pixel, class Get>
Pixel Mean3x3(int x, int y, Get get) {
  double sum[3] = {0, 0, 0};
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const Pixel& p = get(x + dx, y + dy);
      for (int k = 0; k < 3; ++k) sum[k] += double(p[k]);
    }
  Pixel out;
  for (int k = 0; k < 3; ++k)
    out[k] = static_cast<typename Pixel::value_type>(ToChannelRange(sum[k] / 9.0, ChannelMax<Pixel>()));
  return out;
}

}  // namespace VQ::Inpaint::detail

template <class Pixel>
double PatchDistance(const vigra::BasicImage<Pixel>& source, int cx, int cy, int tx, int ty,
                     const FillStatusGrid& status, int r) {
  using namespace VQ::Inpaint::detail;
  const int w = source.width(), h = source.height();
  const TargetPatch<Pixel> t = KnownTargetPixels(source, tx, ty, status, r, [&](int dx, int dy) {
    return cx + dx >= 0 && cx + dx < w && cy + dy >= 0 && cy + dy < h;
  });
  return static_cast<double>(Distance(source.data(), std::ptrdiff_t(cy) * w + cx, t,
                                      std::numeric_limits<DistanceSum<Pixel>>::max()));
}

template <class Pixel>
bool FindSourcePatch(const vigra::BasicImage<Pixel>& source, int tx, int ty, int& sx, int& sy,
                     const FillStatusGrid& status, const SourceCandidateGrid& candidates, int r,
                     int area) {
  using namespace VQ::Inpaint::detail;
  using Sum = DistanceSum<Pixel>;
  const int w = source.width(), h = source.height();
  const int y0 = std::max(0, ty - area), y1 = std::min(h, ty + area);
  const int x0 = std::max(0, tx - area), x1 = std::min(w, tx + area);
  const int rows = std::max(0, y1 - y0), cols = std::max(0, x1 - x0);
  // A candidate lies at least r inside the image, so its whole patch does.
  const TargetPatch<Pixel> target =
      KnownTargetPixels(source, tx, ty, status, r, [](int, int) { return true; });

  struct Best {
    Sum distance = std::numeric_limits<Sum>::max();
    int x = 0, y = 0;
    bool found = false;
  };
  // Bands of window rows in scan order; each finds its own first strictly smallest distance,
  // and the bands are then combined in order: the serial result for any band count.
  const double work = double(rows) * cols * double(target.offsets.size() + 1);
  const int bands =
      work >= VQ::Inpaint::kParallelWork ? std::min(rows, 4 * omp_get_max_threads()) : 1;
  std::vector<Best> best(std::max(bands, 1));
  const Pixel* data = source.data();
#pragma omp parallel for schedule(dynamic) if (bands > 1)
  for (int b = 0; b < bands; ++b) {
    Best local;
    const int ya = y0 + int(std::int64_t(rows) * b / bands);
    const int yb = y0 + int(std::int64_t(rows) * (b + 1) / bands);
    for (int y = ya; y < yb; ++y) {
      const std::uint8_t* cand = candidates.Row(y);
      for (int x = x0; x < x1; ++x) {
        if (!cand[x]) continue;
        const Sum d = Distance(data, std::ptrdiff_t(y) * w + x, target, local.distance);
        if (!local.found || d < local.distance) {
          local.distance = d;
          local.x = x;
          local.y = y;
          local.found = true;
        }
      }
    }
    best[b] = local;
  }
  Best chosen;
  for (const Best& b : best)
    if (b.found && (!chosen.found || b.distance < chosen.distance)) chosen = b;
  if (!chosen.found) throw std::runtime_error(kNoSourcePatch);
  sx = chosen.x;
  sy = chosen.y;
  return true;
}

template <class Pixel>
bool CopyPatch(vigra::BasicImage<Pixel>& source, vigra::BasicImage<Pixel>& mask, int tx, int ty,
               int sx, int sy, int r, float scale, ConfidenceGrid& confidence,
               const FillStatusGrid& status) {
  const int big = static_cast<int>(static_cast<float>(r) * scale);
  const int w = source.width(), h = source.height();
  const int dyLo = std::max({-big, -ty, -sy}), dyHi = std::min({big, h - 1 - ty, h - 1 - sy});
  const int dxLo = std::max({-big, -tx, -sx}), dxHi = std::min({big, w - 1 - tx, w - 1 - sx});
  if (dyLo > dyHi || dxLo > dxHi) return true;
  // Visiting the target rows (or columns) from the side the block moves to means that every
  // source pixel is read before this copy writes it.
  const bool upward = ty > sy;
  const bool leftward = ty == sy && tx > sx;
  const Pixel black(0, 0, 0);
  for (int i = 0; i <= dyHi - dyLo; ++i) {
    const int dy = upward ? dyHi - i : dyLo + i;
    for (int j = 0; j <= dxHi - dxLo; ++j) {
      const int dx = leftward ? dxHi - j : dxLo + j;
      const int x = tx + dx, y = ty + dy;
      if (!status.Unfilled(x, y)) continue;
      source(x, y) = source(sx + dx, sy + dy);
      mask(x, y) = black;
      confidence(x, y) = 1;
    }
  }
  return true;
}

template <class Pixel>
void SmoothHoleBox(const HoleBox& box, vigra::BasicImage<Pixel>& source) {
  const int w = source.width(), h = source.height();
  const int x0 = std::max(box.minX + 1, 1), x1 = std::min(box.maxX - 1, w - 2);
  const int y0 = std::max(box.minY + 1, 1), y1 = std::min(box.maxY - 1, h - 2);
  if (x0 > x1 || y0 > y1) return;
  // The values from before the pass, with a rim of one pixel.
  vigra::BasicImage<Pixel> before(x1 - x0 + 3, y1 - y0 + 3);
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x) before(x, y) = source(x0 - 1 + x, y0 - 1 + y);
  const double pixels = double(x1 - x0 + 1) * (y1 - y0 + 1);
#pragma omp parallel for schedule(static) if (pixels * 9 >= VQ::Inpaint::kParallelWork)
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      source(x, y) = VQ::Inpaint::detail::Mean3x3<Pixel>(
          x, y, [&](int px, int py) -> const Pixel& { return before(px - x0 + 1, py - y0 + 1); });
}

template <class Pixel>
void SmoothFrontPixels(const FillFrontList& front, vigra::BasicImage<Pixel>& source) {
  const int w = source.width(), h = source.height();
  for (const FrontPixel& n : front) {
    if (n.x <= 0 || n.y <= 0 || n.x >= w - 1 || n.y >= h - 1) continue;
    source(n.x, n.y) = VQ::Inpaint::detail::Mean3x3<Pixel>(
        n.x, n.y, [&](int px, int py) -> const Pixel& { return source(px, py); });
  }
}
