/*
 * Draws a little-planet picture of a spherical panorama by working backwards: each picture pixel
 * gets a source position from LittlePlanetSourceCoord and a bicubic sample there. Run fixes the
 * sizes and the part to draw, tries RunEntire on in-memory copies when the limits allow it, and
 * otherwise, or when that attempt yields false, uses RunBlockWise. A full picture needs positions
 * for its upper-left quarter only; the other three follow by symmetry. Columns count on the full
 * 360 degree width, so a narrower source leaves black where it has no pixels.
 */
#pragma once
// Member bodies of SphereToLittlePlanet; included by one instantiation file per pixel type.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <type_traits>
#include <vector>
#include <vigra/error.hxx>
#include <wx/translation.h>

#include "scubicsphere/bicubic_sampler.h"
#include "scubicsphere/image_blocks.h"
#include "scubicsphere/littleplanet.h"
#include "scubicsphere/pass_control.h"

namespace VQ::SCubicSphere::detail {

constexpr int kPlanetBlock = 256;

template <class Image>
constexpr bool kIsCachedImage =
    std::is_same_v<Image, vigra::CachedFileImage<typename Image::value_type>>;

// Black outside the source, else the bicubic sample of the view at (col - left, v - top).
// Row Hs itself is the far pole of a full sphere, where an even picture's centre pixel looks
// with the nadir at the centre: it takes the bottom row, not black.
template <class Pixel>
inline Pixel PlanetSample(const BicubicView<Pixel>& view, double col, double v, int Ws, int Hs,
                          double left, double top) {
  // The test uses whole-source coordinates, before left and top are taken off, so a window gives
  // the same black border as the full image. With Ws = 4000 on a sphere 8000 wide, column 4500 is
  // black.
  if (v < 0 || v > Hs || col < 0 || col >= Ws) return Pixel(0, 0, 0);
  return SampleBicubic(view, col - left, v - top);
}

}  // namespace VQ::SCubicSphere::detail

template <class Image>
SphereToLittlePlanet<Image>::SphereToLittlePlanet(const Image& source, Image& destination,
                                                  unsigned north,
                                                  zedadudazev::handler::IProgressListener* listener,
                                                  double angleDegrees, int size,
                                                  const vigra::Rect2D& region,
                                                  double viewAngleDegrees)
    : source(&source), destination(&destination), region(region), north(north) {
  using VQ::SCubicSphere::kPi;
  // Out-of-range angles fall back to a default instead of being clamped or wrapped: the full turn
  // here, 320 degrees for the view. That limit keeps tan(viewAngle / 4) finite: 320 degrees gives
  // tan(80), about 5.67, while 360 would give tan(90).
  angle = (angleDegrees <= 1e-8 || angleDegrees > 360) ? 2 * kPi : angleDegrees * kPi / 180;
  viewAngle = (viewAngleDegrees <= 1e-7 || viewAngleDegrees > 320) ? 5.585053606381854
                                                                   : viewAngleDegrees * kPi / 180;
  // A cached image ignores the size argument, and the stored 0 makes Run derive one. An in-memory
  // image keeps its size but has no listener, so it neither reports progress nor cancels.
  if constexpr (VQ::SCubicSphere::detail::kIsCachedImage<Image>) {
    this->size = 0;
    this->listener = listener;
  } else {
    this->size = size;
    this->listener = nullptr;
  }
}

template <class Image>
void SphereToLittlePlanet<Image>::ReportProgress(int percent) {
  if (listener) listener->OnProgress(percent);
}

template <class Image>
bool SphereToLittlePlanet<Image>::IsCancelled() {
  return listener ? listener->IsCancelled() : false;
}

template <class Image>
bool SphereToLittlePlanet<Image>::Run() {
  using namespace VQ::SCubicSphere;
  const int Ws = source->width(), Hs = source->height();
  // The width the source would have over the whole turn, rounded: 3000 columns over 180 degrees
  // give 6000.
  const int sphere360W = static_cast<int>(Ws / angle * 2 * kPi + 0.5);
  ReportProgress(1);
  if (Ws == 0 || Hs == 0) {
    std::printf("No image input.\n");
    return false;
  }
  // A derived size makes the radius R of the passes about sphere360W / (2 pi), the source's pixels
  // per radian. With 8000 columns and a 180 degree view, 2 * 1 * 8000 / 6.283 gives 2546.
  const int S =
      size >= 1 ? size : static_cast<int>(2 * std::tan(viewAngle / 4) * sphere360W / (2 * kPi));
  vigra::Rect2D part;
  try {
    if (S < 1) throw std::runtime_error(wxTRANSLATE("empty picture"));
    if (destination->width() != S || destination->height() != S)
      detail::ResizeImage(*destination, S, S, Pixel(0, 0, 0));
    // An empty region stands for the whole picture; a given one is cut to the picture, because
    // RunEntire indexes its output with part directly.
    part = detail::Empty(region) ? vigra::Rect2D(0, 0, S, S)
                                 : detail::Intersect(region, vigra::Rect2D(0, 0, S, S));
    std::printf("Source image height and width are %d and %d\n", Ws, Hs);
    std::printf("Destination image height and width are %d and %d\n of %f rad.\n", S, S, viewAngle);
  } catch (...) {
    std::printf("bad allocate memory!\n");
    std::printf("the image size is %d x %d\n", S, S);
    return false;
  }

  const double workBytes = (double(Ws) * Hs + double(S) * S) * sizeof(Pixel);
  // Half the squared width is the pixel count of a full 2:1 sphere, so a width of 8000 counts as
  // 32 million even when the source covers less.
  if (double(sphere360W) * sphere360W * 0.5 <= CurrentWholePassLimits().littlePlanet &&
      WholePassFits(workBytes)) {
    std::printf("Start the entire Sphere to Little Planet transformation\n");
    const bool done = detail::TryWholePass(
        [&] {
          MemImage src(Ws, Hs);
          detail::CopyRectToMemory(*source, vigra::Rect2D(0, 0, Ws, Hs), src);
          // Starts black and is copied back whole, so a partial run writes black around part.
          MemImage out(S, S, Pixel(0, 0, 0));
          if (!RunEntire(src, sphere360W, out, viewAngle, part, north)) return false;
          detail::CopyMemoryToRect(out, 0, 0, *destination, vigra::Rect2D(0, 0, S, S));
          return true;
        },
        "error, when entire transformation!\n");
    if (done) {
      std::printf("Done!\n");
      return true;
    }
  }
  std::printf("Start the block wise Sphere to Little Planet transformation\n");
  const bool ok = RunBlockWise(sphere360W, viewAngle, part, north);
  std::printf(ok ? "Done!\n" : "Error, when block wise transformation!\n");
  return ok;
}

template <class Image>
bool SphereToLittlePlanet<Image>::RunEntire(const MemImage& src, int sphere360W, MemImage& out,
                                            double view, const vigra::Rect2D& part,
                                            unsigned zenith) {
  using VQ::SCubicSphere::detail::PlanetSample;
  vigra_precondition(out.width() > 0 && out.height() > 0, "RunEntire(): empty output image.");
  const int S = out.width(), Ws = src.width(), Hs = src.height();
  const int h = S / 2, half = sphere360W / 2;
  // Inverts the size formula in Run. RunBlockWise has to use the same integer half S / 2, or the
  // two passes would draw at different scales.
  const double R = (S / 2) / std::tan(view / 4);
  const auto sampler = VQ::SCubicSphere::MakeBicubicView(src.upperLeft(), src.lowerRight());

  if (!(part == vigra::Rect2D(0, 0, out.width(), out.height()))) {
    // A part of the picture: every pixel directly, row by row.
    std::int64_t count = 0;
    const int rows = part.height();
    for (int y = part.top(); y < part.bottom(); ++y) {
      for (int x = part.left(); x < part.right(); ++x) {
        double u = 0, v = 0;
        LittlePlanetSourceCoord(x, y, S, sphere360W, Hs, R, zenith, u, v);
        out(x, y) = PlanetSample(sampler, u, v, Ws, Hs, 0.0, 0.0);
      }
      ++count;
      // This loop is serial, so the exception may leave it directly. The mirrored loop below goes
      // through RowLoop, since no exception may escape an OpenMP region.
      if (IsCancelled()) throw zedadudazev::handler::CancelException();
      const int percent = static_cast<int>(100 * count / rows);
      if (percent > 1) ReportProgress(percent);
    }
    ReportProgress(99);
    return true;
  }

  VQ::SCubicSphere::detail::RowLoop loop(listener);
#pragma omp parallel for schedule(static) if (double(S) * S >= VQ::SCubicSphere::kParallelPixels)
  // Rows 0 to h and their mirrors cover the picture: S = 6 gives 0 to 3 plus 5 and 4, S = 5 gives
  // 0 to 2 plus 4 and 3. No two iterations write the same row, so workers need no lock on out.
  for (int y = 0; y <= h; ++y) {
    if (loop.Stopped()) continue;
    try {
      // Row 0 would mirror to S, outside the picture, and the middle row of an even S is its own
      // mirror.
      const bool mirrorY = y != 0 && S - y != y;
      for (int x = 0; x <= h; ++x) {
        double u = 0, v = 0;
        LittlePlanetSourceCoord(x, y, S, sphere360W, Hs, R, zenith, u, v);
        out(x, y) = PlanetSample(sampler, u, v, Ws, Hs, 0.0, 0.0);
        const bool mirrorX = x != 0 && S - x != x;
        // On a sphere 8000 wide, u = 500 becomes 3500 to the right, 4500 diagonally opposite and
        // 7500 below; v is the same for all four.
        if (mirrorX) out(S - x, y) = PlanetSample(sampler, half - u, v, Ws, Hs, 0.0, 0.0);
        if (mirrorX && mirrorY)
          out(S - x, S - y) = PlanetSample(sampler, half + u, v, Ws, Hs, 0.0, 0.0);
        if (mirrorY) out(x, S - y) = PlanetSample(sampler, sphere360W - u, v, Ws, Hs, 0.0, 0.0);
      }
      const std::int64_t done = loop.RowDone();
      loop.Report(static_cast<int>(100 * done / (h + 1)));
      loop.PollCancel();
    } catch (...) {
      loop.Capture();
    }
  }
  loop.Finish();
  ReportProgress(99);
  return true;
}

template <class Image>
bool SphereToLittlePlanet<Image>::RunBlockWise(int sphere360W, double view,
                                               const vigra::Rect2D& part, unsigned zenith) {
  using namespace VQ::SCubicSphere::detail;
  constexpr int B = kPlanetBlock;
  const int S = destination->width(), Ws = source->width(), Hs = source->height();
  const int h = S / 2, half = sphere360W / 2;
  const double R = (S / 2) / std::tan(view / 4);
  // Mirrors of row or column 0 fall outside the picture.
  const vigra::Rect2D target = Intersect(part, vigra::Rect2D(0, 0, S, S));
  // Source positions of one block row of the computed quarter, B rows of h + 1 columns.
  const int stride = h + 1;
  // Refilled for each block row, then shared by its blocks and all four quarters, so a position is
  // computed once and stored at i * stride + x.
  std::vector<double> U(static_cast<std::size_t>(B) * stride), V(U.size());
  // Per quarter: its picture rectangle, the source part it reads and the block it fills.
  struct Quarter {
    vigra::Rect2D T, out, clipped;
    // Both buffers are reused from block to block and may be larger than needed; viewW and viewH
    // give the extent of working that is valid now.
    MemImage working, block;
    int viewW = 0, viewH = 0;
  };
  Quarter quarters[4];

  for (int y0 = 0; y0 <= h; y0 += B) {
    const int y1 = std::min(y0 + B, h + 1), g = y1 - y0;
#pragma omp parallel for schedule(static) if (double(stride) * g >= \
                                              VQ::SCubicSphere::kParallelPixels)
    for (int i = 0; i < g; ++i)
      for (int x = 0; x < stride; ++x)
        LittlePlanetSourceCoord(x, y0 + i, S, sphere360W, Hs, R, zenith,
                                U[static_cast<std::size_t>(i) * stride + x],
                                V[static_cast<std::size_t>(i) * stride + x]);
    for (int x0 = 0; x0 <= h; x0 += B) {
      const int x1 = std::min(x0 + B, h + 1), w = x1 - x0;
      const double* Ub = U.data() + x0;
      const double* Vb = V.data() + x0;
      const vigra::Rect2D r = LittlePlanetSourceRect(Ub, Vb, w, g, stride);

      // The mirrored block skips the middle column or row of an even picture (its own mirror).
      int mx = S - x1 + 1, my = S - y1 + 1;
      // The ends are taken before the skip so that the far edge stays put. With S = 1000 and
      // columns 256 to 500, mx moves from 500 to 501, mxEnd stays 745 and wm is 244. With S = 512
      // the last block is column 256 alone and its mirror is empty.
      const int mxEnd = mx + w, myEnd = my + g;
      if (mx == h) ++mx;
      if (my == h) ++my;
      const int wm = mxEnd - mx, gm = myEnd - my;

      // The four quarters' source parts are copied first, then sampled in one parallel loop.
      int rowStart[5] = {0, 0, 0, 0, 0};
      for (int q = 0; q < 4; ++q) {
        Quarter& Q = quarters[q];
        int colLeft = 0, colRight = 0;
        switch (q) {
          case 0:
            Q.T = vigra::Rect2D(x0, y0, x1, y1);
            colLeft = r.left();
            colRight = r.right();
            break;
          case 1:
            Q.T = vigra::Rect2D(mx, y0, mxEnd, y1);
            // Subtracting reverses the order, so r's right edge gives the left one: 480 to 520 on
            // a sphere 8000 wide becomes 3480 to 3520.
            colLeft = half - r.right();
            colRight = half - r.left();
            break;
          case 2:
            Q.T = vigra::Rect2D(mx, my, mxEnd, myEnd);
            colLeft = half + r.left();
            colRight = half + r.right();
            break;
          default:
            Q.T = vigra::Rect2D(x0, my, x1, myEnd);
            colLeft = sphere360W - r.right();
            colRight = sphere360W - r.left();
            break;
        }
        Q.out = Intersect(Q.T, target);
        // An empty intersection can still have a height, which would make rowStart count rows that
        // are not there.
        if (Empty(Q.out)) Q.out = vigra::Rect2D(0, 0, 0, 0);
        Q.clipped = Intersect(vigra::Rect2D(colLeft, r.top(), colRight, r.bottom()),
                              vigra::Rect2D(0, 0, Ws, Hs));
        rowStart[q + 1] = rowStart[q] + Q.out.height();
        EnsureAtLeast(Q.block, std::max(1, Q.out.width()), std::max(1, Q.out.height()));
        if (Empty(Q.out) || Empty(Q.clipped)) continue;
        // The lower-right quarter reaches past the right edge at the seam: the columns from
        // the source's left edge follow, so windows there read across the seam.
        const int wrapWidth = (q == 2 && colRight > Ws) ? std::min(colRight - Ws, Ws) : 0;
        // The appended columns serve only as neighbours for samples near the seam: PlanetSample
        // returns black from column Ws on, so no sample starts in them.
        Q.viewW = Q.clipped.width() + wrapWidth;
        Q.viewH = Q.clipped.height();
        EnsureAtLeast(Q.working, Q.viewW, Q.viewH);
        CopyRectToMemory(*source, Q.clipped, Q.working);
        if (wrapWidth > 0)
          CopyRectToMemory(*source,
                           vigra::Rect2D(0, Q.clipped.top(), wrapWidth, Q.clipped.bottom()),
                           Q.working, Q.clipped.width(), 0);
      }

      const int rows = rowStart[4];
#pragma omp parallel for schedule(static) if (double(rows) * w >= VQ::SCubicSphere::kParallelPixels)
      for (int k = 0; k < rows; ++k) {
        // Heights 256, 256, 255 and 255 give starts 0, 256, 512 and 767, so k = 600 is row 88 of
        // quarter 2. The search steps over quarters of height 0.
        int q = 0;
        while (k >= rowStart[q + 1]) ++q;
        Quarter& Q = quarters[q];
        const int i = k - rowStart[q];
        const int ow = Q.out.width();
        if (Empty(Q.clipped)) {
          // Nothing of the source reaches this part: black, as outside the source anywhere.
          for (int jj = 0; jj < ow; ++jj) Q.block(jj, i) = Pixel(0, 0, 0);
          continue;
        }
        const auto sampler = VQ::SCubicSphere::MakeBicubicView(
            Q.working.upperLeft(), Q.working.upperLeft() + vigra::Diff2D(Q.viewW, Q.viewH));
        const double left = Q.clipped.left(), top = Q.clipped.top();
        // Q.out may begin inside Q.T, so offsets count from T, and mirrored sides then run
        // backwards. With S = 1000, picture column 501 has tj = 0 and col = 243, which reads
        // computed column 256 + 243 = 499, the mirror of 501.
        const int ti = Q.out.top() + i - Q.T.top();
        const int row = (q == 2 || q == 3) ? gm - 1 - ti : ti;
        for (int jj = 0; jj < ow; ++jj) {
          const int tj = Q.out.left() + jj - Q.T.left();
          const int col = (q == 1 || q == 2) ? wm - 1 - tj : tj;
          const std::size_t idx = static_cast<std::size_t>(row) * stride + x0 + col;
          const double u = U[idx], v = V[idx];
          const double c = q == 0 ? u : (q == 1 ? half - u : (q == 2 ? half + u : sphere360W - u));
          Q.block(jj, i) = PlanetSample(sampler, c, v, Ws, Hs, left, top);
        }
      }
      for (const Quarter& Q : quarters)
        if (!Empty(Q.out)) CopyMemoryToRect(Q.block, 0, 0, *destination, Q.out);
    }
    if (listener) {
      // Counts rows of the computed quarter, so the last block row reports 100. Cancelling is
      // noticed once per block row, after its pixels have been copied to the destination.
      listener->OnProgress(y1 * 100 / (h + 1));
      if (listener->IsCancelled()) throw zedadudazev::handler::CancelException();
    }
  }
  return true;
}
