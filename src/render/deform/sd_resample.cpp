/*
 * Redraws a set of photo layers by moving their pixels along low-resolution displacement fields,
 * for 8-bit and 16-bit images. Both SD_Resample overloads create one output layer per input, then
 * either warp it through its field or copy it unchanged. Both paths work in horizontal bands: a
 * band is read from the cached source into plain buffers, processed there and written to the
 * cached target. A warped band also loads the source rows around it that its displacements can
 * reach. Progress and cancelling are handled between layers, in the 8-bit path only.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <type_traits>

#include <vigra/numerictraits.hxx>

#include "render/deform/struct_deform.h"
#include "render/pixels/region_copy.h"

namespace zedadudazev::PanoStructDeform {

namespace {

// Output rows per band: large enough that each parallel band does milliseconds of work.
constexpr long kBandPixels = 1L << 22;

// A width of 8000 gives 4194304 / 8000 = 524 rows. The inner max prevents a division by zero, and
// the outer one keeps at least one row, since the band loops advance by this value and would not
// end on zero.
int BandRows(int width) { return static_cast<int>(std::max(1L, kBandPixels / std::max(width, 1))); }

// The largest vertical displacement of the field, in output rows.
int FieldRowReach(const float* field, int workWidth, int workHeight, float scale) {
  float most = 0.0f;
  const std::size_t n = std::size_t(workWidth) * workHeight;
  for (std::size_t i = 0; i < n; ++i) most = std::max(most, std::fabs(field[i * 2 + 1]));
  // Displacements are stored in field cells, so dividing by scale gives output rows: a largest
  // value of 3.0 at scale 0.25 becomes 12, and with the margin 14. The 2 extra rows cover the
  // floor of the sampling position and the row below it that the blend also reads.
  return static_cast<int>(std::ceil(most / scale)) + 2;
}

// Writes the first `rows` rows of a band into the target at row y0, only the columns between
// the first and the last pixel that is not black and transparent: the target, black and
// transparent where nothing is written, already holds the rest, and a part never written
// costs the cached image no memory.
template <class T>
void WriteBand(const vigra::BasicImage<vigra::RGBValue<T>>& image, const vigra::BasicImage<T>& alpha,
               int rows, int y0, RenderImage<T>& target) {
  const int W = image.width();
  const vigra::RGBValue<T> black(T(0), T(0), T(0));
  // Starts as an inverted span, meaning nothing found yet. Each row is scanned only outside the
  // span found so far, and a band that is all black and transparent leaves x1 below x0, so nothing
  // is written.
  int x0 = W, x1 = -1;
  for (int r = 0; r < rows; ++r) {
    for (int x = 0; x < x0; ++x)
      if (alpha(x, r) != T(0) || image(x, r) != black) {
        x0 = x;
        break;
      }
    for (int x = W - 1; x > x1; --x)
      if (alpha(x, r) != T(0) || image(x, r) != black) {
        x1 = x;
        break;
      }
  }
  if (x1 < x0) return;
  const IntRect band{x0, 0, x1, rows - 1}, part{x0, y0, x1, y0 + rows - 1};
  CopyImageRectToCached(image, target.image, band, part);
  CopyImageRectToCached(alpha, target.alpha, band, part);
}

// Takes the size from the target, so the source must be at least as large. The buffers keep the
// full band height; a shorter last band passes its own row count, which keeps rows left over from
// the band before out of the target.
template <class T>
void CopyLayer(const RenderImage<T>& source, RenderImage<T>& target) {
  const int W = target.image.width(), H = target.image.height();
  const int rows = BandRows(W);
  vigra::BasicImage<vigra::RGBValue<T>> image(W, std::min(rows, H));
  vigra::BasicImage<T> alpha(W, std::min(rows, H));
  for (int y0 = 0; y0 < H; y0 += rows) {
    const int y1 = std::min(H, y0 + rows) - 1;
    const IntRect band{0, 0, W - 1, y1 - y0}, part{0, y0, W - 1, y1};
    CopyCachedRectToImage(source.image, image, part, band);
    CopyCachedRectToImage(source.alpha, alpha, part, band);
    WriteBand(image, alpha, y1 - y0 + 1, y0, target);
  }
}

// Works by pulling: each output pixel looks up its displacement and samples the source at its own
// position plus that offset. scale is field cells per output pixel, and the field holds
// interleaved x and y offsets, row by row. The target must arrive black and transparent, because
// WriteBand skips blank columns instead of clearing them.
template <class T>
void WarpLayer(const RenderImage<T>& source, RenderImage<T>& target, float scale,
               const float* field, int workWidth, int workHeight) {
  using Rgb = vigra::RGBValue<T>;
  const int W = target.image.width(), H = target.image.height();
  const double top = static_cast<double>(vigra::NumericTraits<T>::max());
  const int rows = BandRows(W);
  const int reach = FieldRowReach(field, workWidth, workHeight, scale);
  vigra::BasicImage<Rgb> out(W, std::min(rows, H));
  vigra::BasicImage<T> outAlpha(W, std::min(rows, H));
  vigra::BasicImage<Rgb> src;
  vigra::BasicImage<T> srcAlpha;
  auto fieldAt = [&](int gx, int gy, int c) {
    gx = std::clamp(gx, 0, workWidth - 1);
    gy = std::clamp(gy, 0, workHeight - 1);
    return field[(std::size_t(gy) * workWidth + gx) * 2 + c];
  };
  // The field columns each output column interpolates between (the same on every row).
  std::vector<int> cellOf(static_cast<std::size_t>(W)), nextCellOf(static_cast<std::size_t>(W));
  for (int x = 0; x < W; ++x) {
    const int gx = static_cast<int>(std::floor(static_cast<float>(x) * scale));
    // Clamped the same way as in fieldAt, so the test for still cells looks at exactly the columns
    // the interpolation would read.
    cellOf[x] = std::clamp(gx, 0, workWidth - 1);
    nextCellOf[x] = std::clamp(gx + 1, 0, workWidth - 1);
  }
  for (int y0 = 0; y0 < H; y0 += rows) {
    const int y1 = std::min(H, y0 + rows) - 1;
    // Source rows a displacement of this band can reach.
    const int s0 = std::max(0, y0 - reach), s1 = std::min(H - 1, y1 + reach);
    src.resize(W, s1 - s0 + 1);
    srcAlpha.resize(W, s1 - s0 + 1);
    const IntRect srcPart{0, s0, W - 1, s1}, srcBand{0, 0, W - 1, s1 - s0};
    CopyCachedRectToImage(source.image, src, srcPart, srcBand);
    CopyCachedRectToImage(source.alpha, srcAlpha, srcPart, srcBand);
    const int bandRows = y1 - y0 + 1;
#pragma omp parallel for schedule(static)
    // Each iteration writes only row r of the output buffers and keeps its flags in a local
    // vector, so the threads share nothing but data they read. The cached images are accessed
    // before and after this loop, not inside it.
    for (int r = 0; r < bandRows; ++r) {
      const int y = y0 + r;
      const float fy = static_cast<float>(y) * scale;
      const int gy = static_cast<int>(std::floor(fy));
      const float ay = fy - static_cast<float>(gy);
      // Where the four field values around a pixel are all zero its displacement is zero and
      // it keeps its source pixel: most of a layer lies away from every seam.
      const float* row0 = field + std::size_t(std::clamp(gy, 0, workHeight - 1)) * workWidth * 2;
      const float* row1 = field + std::size_t(std::clamp(gy + 1, 0, workHeight - 1)) * workWidth * 2;
      std::vector<char> still(static_cast<std::size_t>(workWidth));
      bool rowStill = true;
      for (int g = 0; g < workWidth; ++g) {
        still[g] = row0[2 * g] == 0.0f && row0[2 * g + 1] == 0.0f && row1[2 * g] == 0.0f &&
                   row1[2 * g + 1] == 0.0f;
        rowStill = rowStill && still[g];
      }
      const int ly = y - s0;
      if (rowStill) {
        std::copy(src.rowBegin(ly), src.rowEnd(ly), out.rowBegin(r));
        std::copy(srcAlpha.rowBegin(ly), srcAlpha.rowEnd(ly), outAlpha.rowBegin(r));
        continue;
      }
      for (int x = 0; x < W; ++x) {
        if (still[cellOf[x]] && still[nextCellOf[x]]) {
          out(x, r) = src(x, ly);
          outAlpha(x, r) = srcAlpha(x, ly);
          continue;
        }
        const float fx = static_cast<float>(x) * scale;
        const int gx = static_cast<int>(std::floor(fx));
        const float ax = fx - static_cast<float>(gx);
        float d[2];
        for (int c = 0; c < 2; ++c)
          d[c] = ((1.0f - ax) * fieldAt(gx, gy, c) + ax * fieldAt(gx + 1, gy, c)) * (1.0f - ay) +
                 ((1.0f - ax) * fieldAt(gx, gy + 1, c) + ax * fieldAt(gx + 1, gy + 1, c)) * ay;
        // Converts cells to output pixels. At scale 0.25, x = 10 gives fx = 2.5, so columns 2 and
        // 3 are mixed half and half; a mixed offset of 1.0 cell then means 1.0 / 0.25 = 4 pixels.
        const float u = d[0] / scale, v = d[1] / scale;
        Rgb& o = out(x, r);
        T& oa = outAlpha(x, r);
        // Shifts below a hundredth of a pixel in both directions keep the exact source value,
        // without blending.
        if (std::fabs(u) < 0.01f && std::fabs(v) < 0.01f) {
          o = src(x, ly);
          oa = srcAlpha(x, ly);
          continue;
        }
        const float sx = static_cast<float>(x) + u, sy = static_cast<float>(y) + v;
        const int cx = static_cast<int>(std::floor(sx)), cy = static_cast<int>(std::floor(sy));
        // A sample that starts outside the image keeps the unmoved source pixel instead of going
        // blank. Past this test cx and cy are valid image positions, and the reach keeps cy and
        // cy1 within the loaded rows s0 to s1.
        if (cx < 0 || cx > W - 1 || cy < 0 || cy > H - 1) {
          o = src(x, ly);
          oa = srcAlpha(x, ly);
          continue;
        }
        const int cx1 = std::min(cx + 1, W - 1), cy1 = std::min(cy + 1, H - 1);
        const int r0 = cy - s0, r1 = cy1 - s0;
        // The upper-left sample alone decides this case: if it is transparent the pixel goes
        // blank, whatever the other three hold.
        if (srcAlpha(cx, r0) == 0) {
          o = Rgb(T(0), T(0), T(0));
          oa = T(0);
          continue;
        }
        const double kx = static_cast<double>(sx) - cx, ky = static_cast<double>(sy) - cy;
        const Rgb& p00 = src(cx, r0);
        const Rgb& p10 = src(cx1, r0);
        const Rgb& p01 = src(cx, r1);
        const Rgb& p11 = src(cx1, r1);
        for (int c = 0; c < 3; ++c) {
          const double value = (1.0 - kx) * (1.0 - ky) * p00[c] + kx * (1.0 - ky) * p10[c] +
                               (1.0 - kx) * ky * p01[c] + kx * ky * p11[c];
          // Rounds to nearest, so 127.5 becomes 128. Clamping first keeps the result in range: for
          // 8 bits, 255 + 0.5 floors back to 255.
          o[c] = static_cast<T>(std::floor(std::clamp(value, 0.0, top) + 0.5));
        }
        // Alpha is not blended: the upper-left value is kept only if all four samples are covered.
        // Otherwise alpha is 0 while the blended colour stays, which is why WriteBand tests colour
        // as well as alpha.
        const bool allCovered = srcAlpha(cx, r0) != 0 && srcAlpha(cx1, r0) != 0 &&
                                srcAlpha(cx, r1) != 0 && srcAlpha(cx1, r1) != 0;
        oa = allCovered ? srcAlpha(cx, r0) : T(0);
      }
    }
    WriteBand(out, outAlpha, bandRows, y0, target);
  }
}

// Rebuilds output before checking the input, so even a false result leaves one newly created layer
// per image. The first image sets size and scale for all of them. A cancel throws out of the loop,
// with earlier layers finished and later ones still as created.
template <class T, class Listener>
bool ResampleLayers(const std::vector<RenderImage<T>>& images, const StructDeformData& data,
                    std::vector<RenderImage<T>>& output, Listener* listener,
                    RenderImage<T> (*create)()) {
  const std::size_t n = images.size();
  output.clear();
  for (std::size_t i = 0; i < n; ++i) output.push_back(create());
  if (n < 2) return false;
  // Fields and flags are indexed by photo: another list than the record's has none to use.
  if (static_cast<std::size_t>(data.imageCount) != n || data.deformFlags.size() != n ||
      data.flowFields.size() != n)
    return false;
  const int W = images[0].image.width(), H = images[0].image.height();
  const float scale = static_cast<float>(data.workWidth) / static_cast<float>(W);
  const std::size_t fieldSize = std::size_t(data.workWidth) * data.workHeight * 2;
  // Three layers give ceil(33.3) = 34, so the reports run 34, 68 and, capped, 100.
  const unsigned int step =
      static_cast<unsigned int>(std::max(1.0f, std::ceil(100.0f / static_cast<float>(n))));
  unsigned int progress = 0;
  for (std::size_t i = 0; i < n; ++i) {
    RenderImage<T>& out = output[i];
    if (out.image.width() != W || out.image.height() != H)
      out.image.Resize(W, H, vigra::RGBValue<T>(T(0), T(0), T(0)));
    if (out.alpha.width() != W || out.alpha.height() != H) out.alpha.Resize(W, H, T(0));
    // A layer whose flag is not 1 or whose field has an unexpected size is copied unmoved. The
    // size test also keeps WarpLayer from reading past the end of the field.
    if (data.deformFlags[i] == 1 && data.flowFields[i].size() == fieldSize)
      WarpLayer(images[i], out, scale, data.flowFields[i].data(), data.workWidth, data.workHeight);
    else
      CopyLayer(images[i], out);
    // Dropped at compile time when Listener is void, which has no members to call.
    if constexpr (!std::is_same_v<Listener, void>) {
      progress = std::min(progress + step, 100u);
      if (listener) {
        listener->OnProgress(progress);
        CheckResampleCancelled(listener);
      }
    }
  }
  return true;
}

}  // namespace

// Cancelling is signalled by an exception, while a false result from SD_Resample means the input
// could not be used. A null listener never cancels.
void CheckResampleCancelled(SD_Resample_ProgressListener* listener) {
  if (listener && listener->IsCancelled()) throw std::runtime_error("SD_Resample cancelled!");
}

// Warps a single layer without checking sizes: the field must hold workWidth * workHeight * 2
// floats, and the target must already have its final size.
void WarpImage(const RenderImage8& source, RenderImage8& target, float scale, const float* field,
               int workWidth, int workHeight) {
  WarpLayer(source, target, scale, field, workWidth, workHeight);
}

void WarpImage(const RenderImage16& source, RenderImage16& target, float scale, const float* field,
               int workWidth, int workHeight) {
  WarpLayer(source, target, scale, field, workWidth, workHeight);
}

bool SD_Resample(const std::vector<RenderImage8>& images, const StructDeformData& data,
                 std::vector<RenderImage8>& output, SD_Resample_ProgressListener* listener) {
  return ResampleLayers(images, data, output, listener, &CreateCFImageWithAlpha8);
}

bool SD_Resample(const std::vector<RenderImage16>& images, const StructDeformData& data,
                 std::vector<RenderImage16>& output) {
  // The template arguments are spelled out because nullptr gives nothing to deduce Listener from.
  return ResampleLayers<vigra::UInt16, void>(images, data, output, nullptr,
                                             &CreateCFImageWithAlpha16);
}

}  // namespace zedadudazev::PanoStructDeform
