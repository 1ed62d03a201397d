/*
 * Builds the fill front around the hole and keeps its ranking current. InitFillFront turns the
 * mask into status and confidence and appends the first nodes. After a block copy, UpdateFillFront
 * reads the mask again around the filled position, retires nodes that became known and appends new
 * ones; UpdatePriorities then rescores the nearby front through PatchPriority. Both status writers
 * trust the mask, so copied pixels must be cleared in it first, and rescoring must follow the
 * front update because it relies on the new statuses and nodes.
 */
#pragma once
// Bodies of inpaint_front.h, compiled once per pixel type by inpaint_rgb*.cpp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vigra/error.hxx>

#include "velquin/inpaint/inpaint_front.h"

namespace VQ::Inpaint::detail {

struct Window {
  int x0, y0, x1, y1;  // inclusive
};

// A window wholly outside the image has x0 > x1 or y0 > y1, so loops over it do nothing. At width
// 10, x = 1 and halfX = 3 give columns 0 to 4.
inline Window ClipWindow(int x, int y, int halfX, int halfY, int width, int height) {
  return Window{std::max(0, x - halfX), std::max(0, y - halfY), std::min(width - 1, x + halfX),
                std::min(height - 1, y + halfY)};
}

inline bool OnBorder(int x, int y, int width, int height) {
  return x == 0 || y == 0 || x == width - 1 || y == height - 1;
}

// A hole pixel that lies on the border or touches a known pixel belongs to the front.
inline bool TouchesKnown(const FillStatusGrid& status, int x, int y) {
  // Must come first: it keeps the four neighbour reads below inside the grid.
  if (OnBorder(x, y, status.width(), status.height())) return true;
  return status(x, y - 1) == FillStatusGrid::kKnown || status(x - 1, y) == FillStatusGrid::kKnown ||
         status(x + 1, y) == FillStatusGrid::kKnown || status(x, y + 1) == FillStatusGrid::kKnown;
}

template <class Pixel>
void CheckSameSize(const vigra::BasicImage<Pixel>& image, int width, int height, const char* what) {
  vigra_precondition(image.width() == width && image.height() == height, what);
}

}  // namespace VQ::Inpaint::detail

template <class Pixel>
void InitFillFront(const vigra::BasicImage<Pixel>& mask, FillStatusGrid& status,
                   ConfidenceGrid& confidence, FillFrontList& front, HoleBox& box,
                   std::int64_t& holeCount) {
  using namespace VQ::Inpaint;
  const int w = mask.width(), h = mask.height();
  // Checked before anything is written, since the grids are indexed without bounds checks.
  detail::CheckSameSize(mask, status.width(), status.height(),
                        "InitFillFront(): mask and grids differ in size.");
  vigra_precondition(confidence.width() == w && confidence.height() == h,
                     "InitFillFront(): mask and grids differ in size.");
  std::int64_t holes = 0;
#pragma omp parallel for schedule(static) reduction(+ : holes) if (double(w) * h >= kParallelPixels)
  for (int y = 0; y < h; ++y) {
    // Raw row writes bypass the counters in Set, which the threads would race on; Recount rebuilds
    // them after the loop.
    std::uint8_t* s = status.MutableRow(y);
    std::int32_t* c = confidence.Row(y);
    for (int x = 0; x < w; ++x) {
      const bool hole = IsHole(mask(x, y));
      s[x] = hole ? FillStatusGrid::kHole : FillStatusGrid::kKnown;
      c[x] = hole ? 0 : 1;
      holes += hole;
    }
  }
  // Added to the caller's value, not assigned.
  holeCount += holes;
  status.Recount();

  // Serial on purpose: nodes are appended in row order, and SelectBest resolves equal priorities
  // by list order.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (status(x, y) != FillStatusGrid::kHole) continue;
      // Relies on the box starting as {W, H, 0, 0}; a minimum starting at 0 would stay there.
      // Without a hole the box keeps its starting value.
      box.minX = std::min(box.minX, x);
      box.maxX = std::max(box.maxX, x);
      box.minY = std::min(box.minY, y);
      box.maxY = std::max(box.maxY, y);
      // Pixels marked 254 earlier in this pass do not count as known.
      if (detail::TouchesKnown(status, x, y)) {
        status.Set(x, y, FillStatusGrid::kFront);
        front.AppendIfAbsent(x, y);
      }
    }
}

template <class Pixel>
double DataTerm(const vigra::BasicImage<Pixel>& source, const vigra::BasicImage<Pixel>& mask,
                int x, int y, int r, const FillStatusGrid& status) {
  using namespace VQ::Inpaint;
  const int w = source.width(), h = source.height();
  const detail::Window win = detail::ClipWindow(x, y, r, r, w, h);
  auto L = [&](int px, int py) { return Luminance(source(px, py)); };
  // Neighbours in the grid's row-major order: at the first and last column the left and right
  // neighbours are the ends of the rows above and below.
  const std::uint8_t* st = status.Row(0);
  double bestF = 0, gx = 0, gy = 0, sum = 0;
  std::int64_t counted = 0;
  // Leaving out the first and last row keeps all four neighbour indices inside the grid, even at
  // the row ends. With fewer than three rows nothing is counted and the gradient stays 0.
  for (int qy = std::max(win.y0, 1); qy <= std::min(win.y1, h - 2); ++qy)
    for (int qx = win.x0; qx <= win.x1; ++qx) {
      const std::ptrdiff_t n = std::ptrdiff_t(qy) * w + qx;
      if (st[n] >= 128 || st[n - 1] >= 128 || st[n + 1] >= 128 || st[n - w] >= 128 ||
          st[n + w] >= 128)
        continue;
      double qgx;
      // Tested before qx == 0, which would read column 1. Edge columns use an undivided one-pixel
      // step, inner ones half of a two-pixel step: values 10 and 30 give 20 at an edge, but 10
      // when they lie either side of an inner pixel.
      if (w == 1)
        qgx = 0;
      else if (qx == 0)
        qgx = L(1, qy) - L(0, qy);
      else if (qx == w - 1)
        qgx = L(w - 1, qy) - L(w - 2, qy);
      else
        qgx = (L(qx + 1, qy) - L(qx - 1, qy)) * 0.5;
      const double qgy = (L(qx, qy + 1) - L(qx, qy - 1)) * 0.5;
      const double f = qgx * qgx + qgy * qgy;
      // Squared magnitudes suffice for the comparison; among equal ones the first in row order
      // stays.
      if (f > bestF) {
        bestF = f;
        gx = qgx;
        gy = qgy;
      }
      sum += std::sqrt(f);
      ++counted;
    }
  double dirY, dirX;
  FillFrontNormal(x, y, dirY, dirX, status, w, h);
  // A white 8-bit mask pixel gives 255, so a numerator of 510 contributes 2; the mean gradient is
  // added undivided.
  const double lm = Luminance(mask(x, y));
  const double mean = counted > 0 ? sum / double(counted) : 0.0;
  // Lm is 0 where a copied block already cleared the mask: IEEE gives +inf, or NaN (a node
  // that is never chosen) when the numerator is 0 as well.
  return std::fabs(gy * dirY - gx * dirX) / lm + mean;
}

template <class Pixel>
double PatchPriority(const vigra::BasicImage<Pixel>& source, const vigra::BasicImage<Pixel>& mask,
                     int x, int y, int r, const ConfidenceGrid& confidence,
                     const FillStatusGrid& status) {
  // Being a sum, a zero data term does not cancel the confidence. A NaN from DataTerm stays NaN,
  // which SelectBest passes over.
  return ConfidenceTerm(x, y, r, confidence) + DataTerm(source, mask, x, y, r, status);
}

template <class Pixel>
void UpdateFillFront(const vigra::BasicImage<Pixel>& mask, int x, int y, int r,
                     FillStatusGrid& status, FillFrontList& front) {
  using namespace VQ::Inpaint;
  const int w = mask.width(), h = mask.height();
  // Resets front marks as well, to 0 or 255. The second window contains this whole rectangle, so
  // pixels still on the front are marked again there. With r = 4 the reset covers 9 columns by 13
  // rows and the window 13 by 13, before clipping.
  const detail::Window reset = detail::ClipWindow(x, y, r, r + 2, w, h);
  for (int yy = reset.y0; yy <= reset.y1; ++yy)
    for (int xx = reset.x0; xx <= reset.x1; ++xx)
      status.Set(xx, yy, IsHole(mask(xx, yy)) ? FillStatusGrid::kHole : FillStatusGrid::kKnown);
  // A node outside the reset rectangle that is known was retired when it became known, so
  // only the rectangle can hold nodes to retire.
  for (int yy = reset.y0; yy <= reset.y1; ++yy)
    for (int xx = reset.x0; xx <= reset.x1; ++xx)
      if (status(xx, yy) == FillStatusGrid::kKnown) {
        const std::int32_t n = front.NodeAt(xx, yy);
        // Below the 0.0 that SelectBest starts from, so the node cannot be chosen.
        if (n != FillFrontList::kNone) front[n].priority = -1.0;
      }
  const detail::Window win = detail::ClipWindow(x, y, r + 2, r + 2, w, h);
  for (int yy = win.y0; yy <= win.y1; ++yy)
    for (int xx = win.x0; xx <= win.x1; ++xx)
      if (status(xx, yy) == FillStatusGrid::kHole && detail::TouchesKnown(status, xx, yy)) {
        // A new node has priority 0.0 and cannot be selected until UpdatePriorities scores it; a
        // node already listed keeps its old priority until then.
        status.Set(xx, yy, FillStatusGrid::kFront);
        front.AppendIfAbsent(xx, yy);
      }
}

template <class Pixel>
void UpdatePriorities(const vigra::BasicImage<Pixel>& source, const vigra::BasicImage<Pixel>& mask,
                      int x, int y, int r, FillFrontList& front, const FillStatusGrid& status,
                      const ConfidenceGrid& confidence) {
  // One pixel wider on each side than the marking window of UpdateFillFront, so with the same x, y
  // and r each node appended there gets scored.
  const VQ::Inpaint::detail::Window win =
      VQ::Inpaint::detail::ClipWindow(x, y, r + 3, r + 3, source.width(), source.height());
  for (int yy = win.y0; yy <= win.y1; ++yy)
    for (int xx = win.x0; xx <= win.x1; ++xx) {
      // Also skips retired nodes, whose status is 0, so their -1.0 survives.
      if (status(xx, yy) != FillStatusGrid::kFront) continue;
      const std::int32_t n = front.NodeAt(xx, yy);
      if (n != FillFrontList::kNone)
        front[n].priority = PatchPriority(source, mask, xx, yy, r, confidence, status);
    }
}
