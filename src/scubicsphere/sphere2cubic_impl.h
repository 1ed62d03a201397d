/*
 * Converts a sphere image to cube faces by walking the output and sampling the source at the
 * mapped position. Run settles the sizes, fits the destination, then picks a pass. The whole-image
 * pass copies everything to memory and computes one quadrant per face, deriving the other three by
 * symmetry. The block pass loads a source rectangle for each column group of a band, maps every
 * pixel itself and writes the result back before the next group. In both, worker exceptions go to
 * a RowLoop, which is finished after the parallel loop ends.
 */
#pragma once
// Member bodies of SphereToCubic; included by one instantiation file per pixel type.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <vigra/error.hxx>

#include "scubicsphere/image_blocks.h"
#include "scubicsphere/pass_control.h"
#include "scubicsphere/sphere2cubic.h"

namespace VQ::SCubicSphere::detail {

constexpr const char* kSphereToCubicFile = "src/scubicsphere/sphere2cubic";

// Black outside the source, the bicubic sample inside.
template <class Pixel>
inline Pixel SphereSampleOrBlack(const BicubicView<Pixel>& view, double X, double Y, int width,
                                 int height) {
  // The source may cover less than the full sphere, so mapped positions can fall outside it. The
  // upper limits are exclusive: X == width is already black.
  if (X < 0 || X >= width || Y < 0 || Y >= height) return Pixel(0, 0, 0);
  return SampleBicubic(view, X, Y);
}

}  // namespace VQ::SCubicSphere::detail

template <class Pixel>
void SphereToCubic<Pixel>::CheckSizes() {
  sourceWidth = source->width();
  sourceHeight = source->height();
  // The 0.1 absorbs rounding error before the cast truncates: 3000 columns over 270 degrees give
  // about 4000.1, hence 4000.
  sphere360W = static_cast<int>(2 * VQ::SCubicSphere::kPi / angle * sourceWidth + 0.1);
  // Both passes reject an odd width, because W / 2 has to be a whole number of pixels.
  if (sphere360W % 2 != 0) ++sphere360W;
  if (sourceWidth == 0 && sourceHeight == 0)
    throw vigra::PreconditionViolation("The size of source image is 0.",
                                       VQ::SCubicSphere::detail::kSphereToCubicFile, __LINE__);
  // A full sphere is half as high as it is wide, so a width of 4000 admits at most 2000 rows;
  // lower sources are accepted.
  if (sphere360W < 2 * sourceHeight)
    throw vigra::PreconditionViolation("Invalid Image. Width is less than height * 2.",
                                       VQ::SCubicSphere::detail::kSphereToCubicFile, __LINE__);
  // The edge is the width divided by pi, rounded: 4000 gives 1273. The result stays in the record,
  // so a later Run keeps it unless faceSize is reset.
  if (faceSize <= 0)
    faceSize = sphere360W > 0 ? static_cast<int>(sphere360W / VQ::SCubicSphere::kPi + 0.5) : 0;
  // This has to follow the faceSize step, since the output size is computed from it.
  if (VQ::SCubicSphere::detail::Empty(region))
    region = vigra::Rect2D(0, 0, OutputWidth(), OutputHeight());
}

template <class Pixel>
bool SphereToCubic<Pixel>::Run() {
  using namespace VQ::SCubicSphere;
  // Size checks and the resize stay outside the try block so their exceptions reach the caller
  // instead of becoming a false return.
  CheckSizes();
  const int outW = OutputWidth(), outH = OutputHeight();
  // A destination that already has the right size is left as it is, so the block pass preserves
  // its pixels outside region.
  if (destination->width() != outW || destination->height() != outH)
    destination->Resize(outW, outH, Pixel(0, 0, 0));
  try {
    const WholePassLimits limits = CurrentWholePassLimits();
    const double bytesPerChannel = sizeof(typename Pixel::value_type);
    const bool wholeOutput = region == vigra::Rect2D(0, 0, outW, outH);
    // Doubles avoid int overflow here and in the test below: 60000 squared is 3.6e9, beyond 32
    // bits.
    const double workBytes =
        (double(sourceWidth) * sourceHeight + double(outW) * outH) * sizeof(Pixel);
    // The limit is compared with the squared width times the bytes of one channel, so 16-bit
    // pixels reach it at a smaller width than 8-bit ones. RunEntire ignores region and writes the
    // full output, hence the wholeOutput condition.
    if (double(sphere360W) * sphere360W * bytesPerChannel <= limits.sphereToCubic && wholeOutput &&
        WholePassFits(workBytes))
      return RunEntire();
    std::fputs("block wise\n", stdout);
    return RunBlockWise();
  } catch (const zedadudazev::handler::CancelException&) {
    // Cancellation must be caught ahead of the catch-all, or it would be reported as an ordinary
    // failure.
    throw;
  } catch (...) {
    return false;
  }
}

template <class Pixel>
bool SphereToCubic<Pixel>::RunEntire() {
  MemImage src(sourceWidth, sourceHeight);
  VQ::SCubicSphere::detail::CopyRectToMemory(*source,
                                             vigra::Rect2D(0, 0, sourceWidth, sourceHeight), src);
  MemImage out(OutputWidth(), OutputHeight(), Pixel(0, 0, 0));
  // The view is built on iterators into src, so src must neither be resized nor destroyed before
  // TransformFaces returns.
  const Sampler sampler = VQ::SCubicSphere::MakeBicubicView(src.upperLeft(), src.lowerRight());
  TransformFaces(src, out, face, sphere360W, sampler);
  VQ::SCubicSphere::detail::CopyMemoryToRect(out, 0, 0, *destination,
                                             vigra::Rect2D(0, 0, out.width(), out.height()));
  return true;
}

template <class Pixel>
bool SphereToCubic<Pixel>::TransformFaces(const MemImage& src, MemImage& out, int whichFace,
                                          int width360, const Sampler& sampler) {
  using VQ::SCubicSphere::detail::SphereSampleOrBlack;
  // The mirror formulas need an even width. With 4001 columns and 2000 rows the mapping would put
  // the horizon at 1000.25, while H - Y mirrors about 1000.
  if (width360 % 2 != 0)
    throw vigra::PreconditionViolation("SphereToCubic: sphere360W == sphere360H*2",
                                       VQ::SCubicSphere::detail::kSphereToCubicFile, __LINE__);
  const std::int64_t N = out.height();
  const bool strip = out.width() == 6 * N && whichFace == 6;
  const bool single = out.width() == N && whichFace >= 0 && whichFace <= 5;
  if (!strip && !single)
    throw vigra::PreconditionViolation(
        "If face is 6, the cubic width must be 6 times of the height, if face is from 0 to 5, "
        "the cubic width must be equal to the height.",
        VQ::SCubicSphere::detail::kSphereToCubicFile, __LINE__);
  const int first = strip ? 0 : whichFace, last = strip ? 5 : whichFace;
  const int faces = last - first + 1;
  const std::int64_t half = N / 2;
  // Rows 0 to N / 2 are computed and the rest mirrored: for N = 100 that is 51 rows a face, 306
  // for the strip.
  const std::int64_t totalRows = faces * (half + 1);
  const double W = width360, H = src.height();
  const int srcW = src.width(), srcH = src.height();
  VQ::SCubicSphere::detail::RowLoop loop(listener);

  for (int k = first; k <= last; ++k) {
    const std::int64_t offset = strip ? k * N : 0;
#pragma omp parallel for schedule(static) if (double(N) * N >= VQ::SCubicSphere::kParallelPixels)
    for (std::int64_t i = 0; i <= half; ++i) {
      try {
        if (!loop.Stopped()) {
          // Row 0 would mirror to row N, outside the image, and the middle row of an even face
          // onto itself. Workers write only rows i and N - i, so no two of them share a row.
          const bool mirrorRow = i != 0 && N - i != i;
          for (std::int64_t j = 0; j <= half; ++j) {
            double X = 0, Y = 0;
            FacePixelToSphere(j, i, N, k, width360, srcH, X, Y);
            out(static_cast<int>(offset + j), static_cast<int>(i)) =
                SphereSampleOrBlack(sampler, X, Y, srcW, srcH);
            const bool mirrorCol = j != 0 && N - j != j;
            // The three mirror images of (j, i) and where the mapping puts them.
            double xr = 0, xd = 0, xb = 0;  // (N - j, i), (N - j, N - i), (j, N - i)
            // Side faces mirror about their centre longitude: 0 or W / 2 here, W / 4 for face 1,
            // 3W / 4 for face 3. With W = 4000, X = 500 on face 1 becomes 1500.
            if (k == 0 || k == 2) {
              xr = W - X;
              xd = W - X;
              xb = X;
            } else if (k == 1) {
              xr = W / 2 - X;
              xd = W / 2 - X;
              xb = X;
            } else if (k == 3) {
              xr = 1.5 * W - X;
              xd = 1.5 * W - X;
              xb = X;
            } else {
              // On pole faces, swapping both axes is a half turn. Columns left of the centre have
              // X above W / 2, so subtracting W / 2 stays in range; the centre column can have X =
              // 0 or W / 2, which is why xb needs two cases.
              xr = W - X;
              xd = X - W / 2;
              xb = X <= W / 2 ? W / 2 - X : 1.5 * W - X;
            }
            const bool poleFace = k >= 4;
            // Flipping a row on a side face negates the latitude. On a pole face it leaves the
            // distance from the pole unchanged, so Y stays.
            const double yr = Y, yd = poleFace ? Y : H - Y, yb = poleFace ? Y : H - Y;
            if (mirrorCol)
              out(static_cast<int>(offset + N - j), static_cast<int>(i)) =
                  SphereSampleOrBlack(sampler, xr, yr, srcW, srcH);
            if (mirrorCol && mirrorRow)
              out(static_cast<int>(offset + N - j), static_cast<int>(N - i)) =
                  SphereSampleOrBlack(sampler, xd, yd, srcW, srcH);
            if (mirrorRow)
              out(static_cast<int>(offset + j), static_cast<int>(N - i)) =
                  SphereSampleOrBlack(sampler, xb, yb, srcW, srcH);
          }
          loop.PollCancel();
        }
        // Rows skipped after a stop are counted too.
        const std::int64_t done = loop.RowDone();
        loop.Report(static_cast<int>(100 * done / totalRows));
      } catch (...) {
        // An exception may not leave an OpenMP loop body, so it is captured on the worker's own
        // thread.
        loop.Capture();
      }
    }
    loop.Finish();
  }
  return true;
}

template <class Pixel>
bool SphereToCubic<Pixel>::RunBlockWise() {
  using namespace VQ::SCubicSphere::detail;
  const std::int64_t outW = OutputWidth(), outH = OutputHeight();
  const std::int64_t bandPixels = VQ::SCubicSphere::CurrentWholePassLimits().sphereToCubicBand;
  // A band is at least one row and at most 1000, however wide the output is.
  const std::int64_t band =
      std::max<std::int64_t>(1, std::min<std::int64_t>(1000, bandPixels / outW));
  const vigra::Rect2D wholeOutput(0, 0, static_cast<int>(outW), static_cast<int>(outH));
  const vigra::Rect2D wholeSource(0, 0, sourceWidth, sourceHeight);
  MemImage sourceBuffer, outputBuffer;
  bool converted = false;
  // Side, top and bottom faces read different latitudes, so separate groups keep source rectangles
  // small. For N = 1273 the cuts are 0, 5092, 6365 and 7638.
  const int cuts[4] = {0, static_cast<int>(4 * outW / 6), static_cast<int>(5 * outW / 6),
                       static_cast<int>(outW)};
  for (std::int64_t first = 0; first < outH; first += band) {
    const int y0 = static_cast<int>(first), y1 = static_cast<int>(std::min(first + band, outH));
    vigra::Rect2D groups[3], sources[3];
    for (int g = 0; g < 3; ++g) groups[g] = vigra::Rect2D(cuts[g], y0, cuts[g + 1], y1);
    FindSourceBounds(sourceWidth, sourceHeight, outW, outH, groups, sphere360W, sources);
    for (int g = 0; g < 3; ++g) {
      const vigra::Rect2D part = Intersect(groups[g], region);
      const vigra::Rect2D& s = sources[g];
      if (Empty(part) || Empty(s) || s.right() <= 0 || s.left() >= sourceWidth || s.bottom() <= 0 ||
          s.top() >= sourceHeight)
        continue;
      // The pole groups of the band through the faces' centres read every longitude down to
      // 45 degrees: the one time the source buffer grows much, the side faces' output buffer
      // makes room first.
      if (sourceBuffer.width() < s.width() || sourceBuffer.height() < s.height())
        DropIfLarger(outputBuffer, part.width(), part.height());
      EnsureAtLeast(sourceBuffer, s.width(), s.height());
      CopyRectToMemory(*source, s, sourceBuffer);
      // The buffer is reused and may be larger than s, so the view ends at the size of s rather
      // than at the buffer's corner.
      const Sampler sampler = VQ::SCubicSphere::MakeBicubicView(
          sourceBuffer.upperLeft(),
          sourceBuffer.upperLeft() + vigra::Diff2D(s.width(), s.height()));
      EnsureAtLeast(outputBuffer, part.width(), part.height());
      TransformBlock(outputBuffer, part, s.upperLeft(), wholeOutput, wholeSource, sphere360W,
                     sampler);
      CopyMemoryToRect(outputBuffer, 0, 0, *destination, part);
      converted = true;
    }
  }
  // False means that no group overlapped both region and the source.
  return converted;
}

template <class Pixel>
bool SphereToCubic<Pixel>::TransformBlock(MemImage& buffer, const vigra::Rect2D& block,
                                          const vigra::Point2D& sourceOrigin,
                                          const vigra::Rect2D& wholeOutput,
                                          const vigra::Rect2D& wholeSource, int width360,
                                          const Sampler& sampler) {
  if (width360 % 2 != 0)
    throw vigra::PreconditionViolation("Not standard image size\n",
                                       VQ::SCubicSphere::detail::kSphereToCubicFile, __LINE__);
  const std::int64_t outW = wholeOutput.width(), outH = wholeOutput.height();
  const int srcW = wholeSource.width(), srcH = wholeSource.height();
  const int x0 = block.left(), y0 = block.top(), w = block.width(), h = block.height();
  const double sx = sourceOrigin.x, sy = sourceOrigin.y;
  // Output pixels in earlier bands and in the earlier groups of this band; percents in
  // integers, so the last row of the last block gives exactly 100.
  const std::int64_t before = std::int64_t(h) * x0 + outW * y0;
  VQ::SCubicSphere::detail::RowLoop loop(listener);
#pragma omp parallel for schedule(static) if (double(w) * h >= VQ::SCubicSphere::kParallelPixels)
  for (int i = 0; i < h; ++i) {
    try {
      if (!loop.Stopped()) {
        for (int j = 0; j < w; ++j) {
          double X = 0, Y = 0;
          StripPixelToSphere(x0 + j, y0 + i, outW, outH, width360, srcH, X, Y);
          // X and Y are positions in the whole sphere, so they are tested against the full source
          // size first and only then shifted into the loaded block.
          buffer(j, i) = (X < 0 || X >= srcW || Y < 0 || Y >= srcH)
                             ? Pixel(0, 0, 0)
                             : SampleBicubic(sampler, X - sx, Y - sy);
        }
        loop.PollCancel();
      }
      const std::int64_t done = loop.RowDone();
      // For a 600 by 100 strip, the last block (x0 = 500, y0 = 80, 100 by 20) starts at 58000 and
      // adds 2000, giving 100.
      loop.Report(static_cast<int>(100 * (before + done * w) / (outH * outW)));
    } catch (...) {
      loop.Capture();
    }
  }
  loop.Finish();
  return true;
}
