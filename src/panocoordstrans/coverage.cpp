// Coverage rectangles: which panorama pixels a photo covers, and which photo pixels a
// panorama region needs. Each OpenMP worker grows its own rectangle; they are merged at the
// end, which gives the same result as one shared rectangle since only minima and maxima count.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "panocoordstrans/panocoordstrans.h"

namespace {

// Bound of the inverted start rectangle. The first point expands it in all four directions, and
// merging it into another rectangle changes nothing, as long as coordinates stay within plus or
// minus this value.
constexpr int32_t kBig = 1000000;

IntRect EmptyRect() { return IntRect{kBig, kBig, -kBig, -kBig}; }

void Merge(IntRect& into, const IntRect& r) {
  into.x0 = std::min(into.x0, r.x0);
  into.y0 = std::min(into.y0, r.y0);
  into.x1 = std::max(into.x1, r.x1);
  into.y1 = std::max(into.y1, r.y1);
}

void MergeF(RealRect& into, const RealRect& r) {
  into.x0 = std::min(into.x0, r.x0);
  into.y0 = std::min(into.y0, r.y0);
  into.x1 = std::max(into.x1, r.x1);
  into.y1 = std::max(into.y1, r.y1);
}

// For these types the picture lies inside the circle given by circle_radius2, and pixels outside
// it are not counted.
bool BoundedByCircle(int32_t type) {
  return type != VQ::Camera::kFullFrameFisheye && type != VQ::Camera::kRectilinear;
}

// Truncates toward zero and saturates at the int32_t limits, because casting a double outside the
// range is undefined. The open crop bound 3000000 with g = 0.1 becomes 300000.
int32_t ScaleInt(int32_t v, double g) {
  const double s = static_cast<double>(v) * g;
  if (s >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (s <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(s);
}

// One photo position mapped into the panorama, counted when it lands inside.
struct CoverageProbe {
  const ProjParams* proj;
  double cx, cy, radius2;
  bool circle;
  double wp, hp;

  // Takes a pixel position in the photo and yields u and v relative to the panorama centre. They
  // may be unset or out of range after a false return.
  bool Map(int32_t col, int32_t row, double& u, double& v) const {
    const double dx = col - cx;
    const double dy = row - cy;
    if (circle && dx * dx + dy * dy > radius2) return false;
    if (!proj->ImageToPano(dx, dy, u, v)) return false;
    // Moves the origin to the corner for the test only: with wp = 1000, u is accepted from -500 up
    // to but not including 500.
    const double pu = u + wp * 0.5;
    const double pv = v + hp * 0.5;
    return pu >= 0.0 && pu < wp && pv >= 0.0 && pv < hp;
  }
  void Visit(int32_t col, int32_t row, IntRect& r) const {
    double u, v;
    // The bounds collected here are still relative to the centre; ComputePanoRoi adds half the
    // panorama size after merging.
    if (Map(col, row, u, v)) ExpandBounds(r, static_cast<int32_t>(u), static_cast<int32_t>(v));
  }
};

// The snapping tolerance across the panorama width.
double WidthTolerance(uint32_t wp) { return wp >= 360 ? wp * 0.005 : wp * 0.1; }

}  // namespace

// Maps the photo border at full resolution and the interior on a grid of about a tenth of the
// size, then joins both. The interior is needed because the extreme panorama position can lie
// inside the photo, for instance when it shows a pole.
void ImageParams::ComputePanoRoi(const ImageParams& pano, IntRect& roi) const {
  const uint32_t wp = pano.width;
  const uint32_t hp = pano.height;
  ProjParams full;
  pano.InitProjParams(*this, full, 1);

  // A downscaled copy of the photo for the interior grid.
  const int32_t ws = static_cast<int32_t>(width * 0.1);
  const int32_t hs =
      width > 0 ? static_cast<int32_t>(static_cast<float>(height) * static_cast<float>(ws) /
                                       static_cast<float>(width))
                : 0;
  // Taken from the truncated width, not fixed at 0.1: a width of 4005 gives ws = 400 and g of
  // about 0.0999, so grid and scaled geometry match.
  const double g = width > 0 ? static_cast<double>(ws) / width : 0.0;
  ImageParams small(*this);
  small.width = static_cast<uint32_t>(std::max(ws, 0));
  small.height = static_cast<uint32_t>(std::max(hs, 0));
  // Shifts and circle centre are pixel lengths and shrink with g; the squared radius below needs g
  // * g. The field of view is an angle and stays.
  small.shift_x *= g;
  small.shift_y *= g;
  small.circle_cx *= g;
  small.circle_cy *= g;
  small.ResetCrop();
  ProjParams reduced;
  pano.InitProjParams(small, reduced, 1);

  const bool circle = BoundedByCircle(type);
  const CoverageProbe fullProbe{&full, circle_cx, circle_cy, circle_radius2, circle,
                                static_cast<double>(wp), static_cast<double>(hp)};
  const CoverageProbe smallProbe{&reduced, small.circle_cx, small.circle_cy,
                                 circle_radius2 * g * g, circle, static_cast<double>(wp),
                                 static_cast<double>(hp)};
  const int32_t w = static_cast<int32_t>(width);
  const int32_t h = static_cast<int32_t>(height);

  IntRect r = EmptyRect();
#pragma omp parallel
  {
    IntRect local = EmptyRect();
    // The condition is the same for all threads, as OpenMP requires that either all or none of a
    // team reach a shared loop. It also keeps row h - 1 from becoming -1.
    if (h > 0) {
#pragma omp for schedule(static) nowait
      for (int32_t col = 0; col < w; ++col) {
        fullProbe.Visit(col, 0, local);
        fullProbe.Visit(col, h - 1, local);
      }
    }
    if (w > 0) {
#pragma omp for schedule(static) nowait
      for (int32_t row = 0; row < h; ++row) {
        fullProbe.Visit(0, row, local);
        fullProbe.Visit(w - 1, row, local);
      }
    }
#pragma omp for schedule(static) nowait
    for (int32_t row = 0; row < hs; ++row)
      for (int32_t col = 0; col < ws; ++col) smallProbe.Visit(col, row, local);
#pragma omp critical(vq_pano_roi)
    // The loops above use nowait, so threads arrive here at different times; r is complete only
    // after the barrier that ends the parallel region.
    Merge(r, local);
  }

  r.x0 += static_cast<int32_t>(wp / 2);
  r.x1 += static_cast<int32_t>(wp / 2);
  r.y0 += static_cast<int32_t>(hp / 2);
  r.y1 += static_cast<int32_t>(hp / 2);

  const double tx = WidthTolerance(wp);
  const double ty = hp * 0.1;
  // Signed 64-bit arithmetic makes this -1 for a zero width, where unsigned subtraction would
  // wrap.
  const int64_t lastX = int64_t{wp} - 1;
  const int64_t lastY = int64_t{hp} - 1;
  // Bounds close to the panorama edge snap to it: with wp = 4000 the tolerance is 20, so 19
  // becomes 0 and 3981 becomes 3999. Vertically the tolerance is a tenth of the height.
  if (std::abs(int64_t{r.x0}) < tx) r.x0 = 0;
  if (std::abs(int64_t{r.x1} - lastX) < tx) r.x1 = static_cast<int32_t>(lastX);
  if (std::abs(int64_t{r.y0}) < ty) r.y0 = 0;
  if (std::abs(int64_t{r.y1} - lastY) < ty) r.y1 = static_cast<int32_t>(lastY);

  const int32_t maxX = static_cast<int32_t>(std::max<int64_t>(lastX, 0));
  const int32_t maxY = static_cast<int32_t>(std::max<int64_t>(lastY, 0));
  // If no position landed in the panorama, the inverted start rectangle clamps to x0 = maxX and x1
  // = 0, so an inverted result means no coverage.
  roi.x0 = std::clamp(r.x0, 0, maxX);
  roi.x1 = std::clamp(r.x1, 0, maxX);
  roi.y0 = std::clamp(r.y0, 0, maxY);
  roi.y1 = std::clamp(r.y1, 0, maxY);
}

// Floating-point variant that samples only the reduced grid, without the separate border pass, and
// honours the crop window for circular types.
void ImageParams::ComputePanoRoiF(const ImageParams& pano, RealRect& roi) const {
  const uint32_t wp = pano.width;
  const uint32_t hp = pano.height;

  // At least 100 columns, so a small photo is sampled more finely than its pixels: a width of 50
  // gives g = 2.
  const int32_t ws = std::max(100, static_cast<int32_t>(static_cast<float>(width) * 0.1f));
  const int32_t hs =
      width > 0 ? static_cast<int32_t>(static_cast<float>(height) * static_cast<float>(ws) /
                                       static_cast<float>(width))
                : 0;
  const double g = width > 0 ? static_cast<double>(ws) / width : 0.0;
  ImageParams small(*this);
  small.width = static_cast<uint32_t>(ws);
  small.height = static_cast<uint32_t>(std::max(hs, 0));
  small.shift_x *= g;
  small.shift_y *= g;
  small.circle_cx *= g;
  small.circle_cy *= g;
  // The crop window has to follow the grid size, because the loops below compare it with grid rows
  // and columns. Mode and crop_r are passed on unscaled.
  small.SetCrop(ScaleInt(crop_x0, g), ScaleInt(crop_y0, g), ScaleInt(crop_x1, g),
                ScaleInt(crop_y1, g), crop_mode, ScaleInt(crop_p, g), ScaleInt(crop_q, g), crop_r);
  ProjParams reduced;
  pano.InitProjParams(small, reduced, 1);

  const bool circle = BoundedByCircle(type);
  const CoverageProbe probe{&reduced, small.circle_cx, small.circle_cy, circle_radius2 * g * g,
                            circle, static_cast<double>(wp), static_cast<double>(hp)};

  const RealRect empty{1e6, 1e6, -1e6, -1e6};
  RealRect r = empty;
#pragma omp parallel
  {
    RealRect local = empty;
#pragma omp for schedule(static) nowait
    for (int32_t row = 0; row < hs; ++row) {
      if (circle && (row < small.crop_y0 || row > small.crop_y1)) continue;
      for (int32_t col = 0; col < ws; ++col) {
        if (circle && (col < small.crop_x0 || col > small.crop_x1)) continue;
        double u, v;
        if (probe.Map(col, row, u, v)) ExpandBoundsF(local, u, v);
      }
    }
#pragma omp critical(vq_pano_roi_f)
    MergeF(r, local);
  }

  r.x0 += wp / 2.0;
  r.x1 += wp / 2.0;
  r.y0 += hp / 2.0;
  r.y1 += hp / 2.0;

  const double tx = WidthTolerance(wp);
  // Much tighter than in ComputePanoRoi: 10 rows instead of 200 for a height of 2000.
  const double ty = hp * 0.005;
  const double lastX = static_cast<double>(wp) - 1.0;
  const double lastY = static_cast<double>(hp) - 1.0;
  if (std::abs(r.x0) < tx) r.x0 = 0.0;
  if (std::abs(r.x1 - lastX) < tx) r.x1 = lastX;
  if (std::abs(r.y0) < ty) r.y0 = 0.0;
  if (std::abs(r.y1 - lastY) < ty) r.y1 = lastY;

  roi.x0 = std::clamp(r.x0, 0.0, std::max(lastX, 0.0));
  roi.x1 = std::clamp(r.x1, 0.0, std::max(lastX, 0.0));
  roi.y0 = std::clamp(r.y0, 0.0, std::max(lastY, 0.0));
  roi.y1 = std::clamp(r.y1, 0.0, std::max(lastY, 0.0));
}

// Works the other way round: walks every second pixel of the panorama region in both directions,
// maps it into the photo and bounds the hits. Returns false with an inverted rectangle if nothing
// hits the photo.
bool ComputeRoiFromTransform(const ImageParams& source, const ImageParams& pano,
                             const ProjParams& proj, const IntRect& region, IntRect& out) {
  const int32_t halfW = static_cast<int32_t>(pano.width / 2);
  const int32_t halfH = static_cast<int32_t>(pano.height / 2);
  const bool circle = BoundedByCircle(source.type);
  const double w = static_cast<double>(source.width);
  const double h = static_cast<double>(source.height);
  // Rows 10 to 15 give 3 steps, namely 10, 12 and 14; an inverted region gives none.
  const int32_t rows = region.y1 >= region.y0 ? (region.y1 - region.y0) / 2 + 1 : 0;

  IntRect r = EmptyRect();
  bool any = false;
#pragma omp parallel
  {
    IntRect local = EmptyRect();
    bool found = false;
#pragma omp for schedule(static) nowait
    for (int32_t k = 0; k < rows; ++k) {
      const int32_t row = region.y0 + 2 * k;
      for (int32_t col = region.x0; col <= region.x1; col += 2) {
        double x, y;
        if (!proj.PanoToImage(col - halfW, row - halfH, x, y, true)) continue;
        if (circle && x * x + y * y > source.circle_radius2) continue;
        // trunc() lands in [0, size - 1] exactly for positions in (-1, size).
        const double ax = x + source.circle_cx;
        const double ay = y + source.circle_cy;
        // The negated form also rejects NaN, which must not reach the integer casts below.
        if (!(ax > -1.0 && ax < w && ay > -1.0 && ay < h)) continue;
        ExpandBounds(local, static_cast<int32_t>(ax), static_cast<int32_t>(ay));
        found = true;
      }
    }
#pragma omp critical(vq_roi_from_transform)
    {
      Merge(r, local);
      any = any || found;
    }
  }

  if (!any) {
    out = EmptyRect();
    return false;
  }
  // The margin of 20 pixels makes up for the skipped panorama pixels; the limits keep the result
  // inside the photo.
  out.x0 = std::max(0, r.x0 - 20);
  out.y0 = std::max(0, r.y0 - 20);
  out.x1 = std::min(static_cast<int32_t>(source.width) - 1, r.x1 + 20);
  out.y1 = std::min(static_cast<int32_t>(source.height) - 1, r.y1 + 20);
  return true;
}
