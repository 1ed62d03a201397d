#pragma once
// Bodies of strip_projection.h; included only by strip_projection_rgb8.cpp and
// strip_projection_rgb16.cpp.
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include <vigra/accessor.hxx>
#include <vigra/error.hxx>

#include "cached_file_image/cachedfileimage.h"
#include "render/pixels/region_copy.h"
#include "render/projection/photo_mapping.h"
#include "render/projection/sampler.h"
#include "render/projection/strip_projection.h"

namespace VQ::Render::detail {

template <class T>
void CopyRowsToBand(const vigra::BasicImage<T>& photo, vigra::BasicImage<T>& band,
                    const IntRect& rows, const IntRect& at) {
  CopyImageRect(photo, band, rows, at);
}
template <class T>
void CopyRowsToBand(const vigra::CachedFileImage<T>& photo, vigra::BasicImage<T>& band,
                    const IntRect& rows, const IntRect& at) {
  CopyCachedRectToImage(photo, band, rows, at);
}

// A band buffer holding at least `rows` rows of `width` pixels, at that width (its rows
// follow each other in memory as the sampler reads them).
template <class T>
void FitBand(vigra::BasicImage<T>& band, int width, int rows) {
  const int height = static_cast<int>(band.height());
  if (band.width() != width || height < rows)
    band.resize(width, band.width() == width ? std::max(rows, height) : rows);
}

// Where the projection puts the panorama's centre: pixel x maps at x - PanoCentre(width).
inline double PanoCentre(int size) { return size * 0.5 - 0.5; }

// The projection's mapping of the columns of `rect` (full-panorama coordinates) to the photo,
// without the half-turned copy; row y maps through MakeRow(y - PanoCentre(crop.pano_height)).
inline WindowMapping StripMapping(const ProjParams& proj, const ImageParams& photo,
                                  const CropInfo& crop, const IntRect& rect) {
  static const ImageParams noPano;
  const double cx = PanoCentre(crop.pano_width);
  return WindowMapping(
      proj, photo, noPano, rect.x1 - rect.x0 + 1, [&](int i) { return (rect.x0 + i) - cx; },
      false);
}

// ProjectPhotoIntoStrip through `map`, the StripMapping of `rect`, which also gives the first
// and last photo rows (the floors of v) of the pixels it maps, whether projected or left out
// by the alpha; first > last when none.
template <class T>
void ProjectIntoStrip(ConstMemIter<vigra::RGBValue<T>> bandUpperLeft,
                      ConstMemIter<vigra::RGBValue<T>> bandLowerRight, ConstMemIter<T> alphaBand,
                      MemIter<vigra::RGBValue<T>> strip, MemIter<T> stripMask,
                      const WindowMapping& map, const CropInfo& crop, const IntRect& rect,
                      int bandTop, bool hasAlpha, float gainR, float gainG, float gainB,
                      int& firstRow, int& lastRow) {
  using Pixel = vigra::RGBValue<T>;
  firstRow = std::numeric_limits<int>::max();
  lastRow = -1;
  if (rect.y1 < rect.y0) return;
  const int bandWidth = bandLowerRight.x - bandUpperLeft.x;
  const int bandRows = bandLowerRight.y - bandUpperLeft.y;
  if (bandWidth <= 0 || bandRows <= 0) return;
  const double cy = PanoCentre(crop.pano_height);
  const T full = FullValue<T>();
  const vigra::StandardConstValueAccessor<Pixel> acc;
  const int rows = rect.y1 - rect.y0 + 1;
  std::vector<const Pixel*> bandRowStarts(static_cast<std::size_t>(bandRows));
  for (int r = 0; r < bandRows; ++r)
    bandRowStarts[static_cast<std::size_t>(r)] = bandUpperLeft[r];
  const double lastBandRow = static_cast<double>(bandRows - 1);

  int first = firstRow, last = lastRow;
  // Rows differ in cost (those past the photo's edge end early): a few at a time.
#pragma omp parallel for schedule(dynamic, 2) reduction(min : first) reduction(max : last)
  for (int r = 0; r < rows; ++r) {
    const int y = rect.y0 + r;
    const WindowMapping::Row row = map.MakeRow(y - cy);
    Pixel* out = strip[r] - crop.left;
    T* outMask = stripMask[r] - crop.left;
    map.ForEachMapped(row, 0, rect.x1 - rect.x0 + 1, nullptr, [&](int i, double u, double v) {
      const int x = rect.x0 + i;
      const double bv = v - bandTop;
      first = std::min(first, static_cast<int>(v));
      last = std::max(last, static_cast<int>(v));
      if (hasAlpha) {
        // A band too short for a far-reaching row reads its edge rather than past it.
        const int ac = std::min(static_cast<int>(u), bandWidth - 1);
        const int ar = std::min(std::max(static_cast<int>(v) - bandTop, 0), bandRows - 1);
        if (alphaBand(ac, ar) == full) return;
      }
      outMask[x] = full;
      // Positions inside the band (all of them, but for a band too short) skip the floors.
      if (bv >= 0.0 && bv <= lastBandRow && u <= static_cast<double>(bandWidth - 1))
        out[x] = SampleBilinearRGBInside(bandRowStarts.data(), bandWidth, bandRows, u, bv, gainR,
                                         gainG, gainB);
      else
        out[x] =
            SampleBilinearRGB(bandUpperLeft, bandLowerRight, acc, u, bv, gainR, gainG, gainB);
    });
  }
  firstRow = first;
  lastRow = last;
}

}  // namespace VQ::Render::detail

template <class T>
void ProjectPhotoIntoStrip(VQ::Render::ConstMemIter<vigra::RGBValue<T>> bandUpperLeft,
                           VQ::Render::ConstMemIter<vigra::RGBValue<T>> bandLowerRight,
                           VQ::Render::ConstMemIter<T> alphaBand,
                           VQ::Render::MemIter<vigra::RGBValue<T>> strip,
                           VQ::Render::MemIter<T> stripMask, const ProjParams& proj,
                           const ImageParams& photo, const CropInfo& crop, const IntRect& rect,
                           int bandTop, bool hasAlpha, float gainR, float gainG, float gainB) {
  using namespace VQ::Render::detail;
  int firstRow, lastRow;
  ProjectIntoStrip<T>(bandUpperLeft, bandLowerRight, alphaBand, strip, stripMask,
                      StripMapping(proj, photo, crop, rect), crop, rect, bandTop, hasAlpha,
                      gainR, gainG, gainB, firstRow, lastRow);
}

namespace VQ::Render::detail {

// The photo pixels that the projection of `r` (full-panorama coordinates) samples on rows
// r.y0, r.y0 + step, .. and r.y1, found by mapping them as ProjectPhotoIntoStrip does and grown
// by 20 pixels; false when none of them lands in the photo. `map` is the StripMapping of `r`.
inline bool MappedRoi(const WindowMapping& map, const IntRect& r, int step, const CropInfo& crop,
                      const ImageParams& photoParams, IntRect& roi) {
  const double cy = PanoCentre(crop.pano_height);
  int u0 = std::numeric_limits<int>::max(), v0 = u0, u1 = -1, v1 = -1;
  const int probes = (r.y1 - r.y0 + step - 1) / step + 1;
  const long long pixels = static_cast<long long>(r.x1 - r.x0 + 1) * probes;
#pragma omp parallel for schedule(static) reduction(min : u0, v0) reduction(max : u1, v1) \
    if (pixels >= 65536)
  for (int k = 0; k < probes; ++k) {
    const WindowMapping::Row row = map.MakeRow(std::min(r.y0 + k * step, r.y1) - cy);
    map.ForEachMapped(row, 0, r.x1 - r.x0 + 1, nullptr, [&](int, double u, double v) {
      const int iu = static_cast<int>(u), iv = static_cast<int>(v);
      u0 = std::min(u0, iu);
      v0 = std::min(v0, iv);
      u1 = std::max(u1, iu);
      v1 = std::max(v1, iv);
    });
  }
  if (u1 < 0) return false;
  const int w = static_cast<int>(photoParams.width), h = static_cast<int>(photoParams.height);
  roi = IntRect{std::max(0, u0 - 20), std::max(0, v0 - 20), std::min(w - 1, u1 + 20),
                std::min(h - 1, v1 + 20)};
  return true;
}

// What a strip projects of a photo: the part of the photo's box inside the strip (full-panorama
// coordinates), the mapping of its columns (the strips never ask the half-turned copy), and
// the photo rows it samples.
struct StripPart {
  IntRect r, roi;
  WindowMapping map;
};

// The strip's part of the photo whose box (output coordinates) is `box`; none when the strip
// misses the box or samples no photo row. Every second row nearly always finds the rows (the
// projection checks them and, in the rare strip where they fall short, takes them anew); a
// part that only the photo's rim reaches (a few pixels at the edge of a box, as the hand-over
// projects) may show a photo pixel on one row alone.
inline std::optional<StripPart> StripWork(const IntRect& stripRect, const CropInfo& crop,
                                          const IntRect& box, const ImageParams& photoParams,
                                          const ProjParams& proj) {
  const IntRect fullBox{box.x0 + crop.left, box.y0 + crop.top, box.x1 + crop.left,
                        box.y1 + crop.top};
  IntRect r;
  if (!IntersectRect(fullBox, stripRect, r)) return std::nullopt;
  // Made in place: the mapping's column tables are not copied.
  std::optional<StripPart> part;
  part.emplace(StripPart{r, IntRect{}, StripMapping(proj, photoParams, crop, r)});
  if (!MappedRoi(part->map, r, 2, crop, photoParams, part->roi) &&
      !MappedRoi(part->map, r, 1, crop, photoParams, part->roi))
    return std::nullopt;
  return part;
}

// Strip buffer columns x0 - left .. x1 - left and rows 0 .. s1 - s0 must lie in the buffers.
template <class Pixel, class Mask>
void CheckStripBuffers(vigra::BasicImage<Pixel>& stripImage, vigra::BasicImage<Mask>& stripMask,
                       const IntRect& stripRect, const CropInfo& crop) {
  const int c0 = stripRect.x0 - crop.left, c1 = stripRect.x1 - crop.left;
  const vigra::Rect2D stripArea(c0, 0, c1 + 1, stripRect.y1 - stripRect.y0 + 1);
  vigra::destImageRange(stripImage, stripArea);
  vigra::destImageRange(stripMask, stripArea);
}

// Copies the photo rows `roi` samples into a band, clears the strip buffers and projects the
// part `r` of the strip into them. When the rows the samples read reach past the band (short of
// the photo's edge), the band is taken again from the rows the projection met, grown by 20
// pixels, and the strip projected again: every sample then reads the pixels the whole photo
// would give it.
template <class PhotoImage, class PhotoMask>
void ProjectStripWork(const PhotoImage& photo, const PhotoMask& photoAlpha,
                      vigra::BasicImage<typename PhotoImage::value_type>& stripImage,
                      vigra::BasicImage<typename PhotoMask::value_type>& stripMask,
                      const IntRect& stripRect, const WindowMapping& map, const IntRect& r,
                      const IntRect& roi, const ImageParams& photoParams,
                      const CropInfo& crop, bool hasAlpha, float gainR, float gainG,
                      float gainB, PhotoBand<typename PhotoImage::value_type,
                                             typename PhotoMask::value_type>* kept) {
  using Pixel = typename PhotoImage::value_type;
  using Mask = typename PhotoMask::value_type;
  using T = typename Pixel::value_type;

  const int photoWidth = static_cast<int>(photoParams.width);
  const int photoHeight = static_cast<int>(photoParams.height);
  PhotoBand<Pixel, Mask> own;
  PhotoBand<Pixel, Mask>& band = kept ? *kept : own;
  // Strip row 0 is panorama row s0 even when the photo's box starts lower.
  const vigra::Diff2D rowOffset(0, r.y0 - stripRect.y0);
  // The band: photo rows top..bottom at the photo's own width, in the first rows of the band
  // buffer; the projection gives the first and last rows it met.
  auto project = [&](int top, int bottom, int& first, int& last) {
    const int bandRows = bottom - top + 1;
    const IntRect rows{0, top, photoWidth - 1, bottom};
    const IntRect at{0, 0, photoWidth - 1, bandRows - 1};
    FitBand(band.image, photoWidth, bandRows);
    CopyRowsToBand(photo, band.image, rows, at);
    if (hasAlpha) {
      FitBand(band.alpha, photoWidth, bandRows);
      CopyRowsToBand(photoAlpha, band.alpha, rows, at);
    }
    ClearImageParallel<Pixel>(stripImage.upperLeft(), stripImage.lowerRight());
    ClearImageParallel<Mask>(stripMask.upperLeft(), stripMask.lowerRight());
    ProjectIntoStrip<T>(
        band.image.upperLeft(), band.image.upperLeft() + vigra::Diff2D(photoWidth, bandRows),
        hasAlpha ? ConstMemIter<Mask>(band.alpha.upperLeft()) : ConstMemIter<Mask>(),
        stripImage.upperLeft() + rowOffset, stripMask.upperLeft() + rowOffset, map, crop, r,
        top, hasAlpha, gainR, gainG, gainB, first, last);
  };
  int first = 0, last = -1;
  project(roi.y0, roi.y1, first, last);
  // A sample reads its row and the next (the last photo row reads itself twice).
  if (first > last || (first >= roi.y0 && std::min(last + 1, photoHeight - 1) <= roi.y1)) return;
  int again = 0, againLast = -1;
  project(std::max(0, first - 20), std::min(photoHeight - 1, last + 20), again, againLast);
}

}  // namespace VQ::Render::detail

template <class PhotoImage, class PhotoMask>
bool ProjectStripIntoBuffers(const PhotoImage& photo, const PhotoMask& photoAlpha,
                             vigra::BasicImage<typename PhotoImage::value_type>& stripImage,
                             vigra::BasicImage<typename PhotoMask::value_type>& stripMask,
                             const IntRect& stripRect, const ProjParams& proj,
                             const ImageParams& photoParams, const ImageParams& /*pano*/,
                             const CropInfo& crop, const IntRect& box, bool hasAlpha,
                             float gainR, float gainG, float gainB,
                             PhotoBand<typename PhotoImage::value_type,
                                       typename PhotoMask::value_type>* band) {
  using namespace VQ::Render::detail;
  const std::optional<StripPart> part = StripWork(stripRect, crop, box, photoParams, proj);
  if (!part) return false;
  CheckStripBuffers(stripImage, stripMask, stripRect, crop);
  ProjectStripWork(photo, photoAlpha, stripImage, stripMask, stripRect, part->map, part->r,
                   part->roi, photoParams, crop, hasAlpha, gainR, gainG, gainB, band);
  return true;
}

template <class PhotoImage, class PhotoMask, class TargetImage, class TargetMask>
bool ProjectImageStrip(const PhotoImage& photo, const PhotoMask& photoAlpha, TargetImage& target,
                       TargetMask& targetMask,
                       vigra::BasicImage<typename PhotoImage::value_type>& stripImage,
                       vigra::BasicImage<typename PhotoMask::value_type>& stripMask,
                       const IntRect& stripRect, const ProjParams& proj,
                       const ImageParams& photoParams, const ImageParams& /*pano*/,
                       const CropInfo& crop, const IntRect& box, bool hasAlpha, float gainR,
                       float gainG, float gainB,
                       PhotoBand<typename PhotoImage::value_type,
                                 typename PhotoMask::value_type>* band) {
  using namespace VQ::Render;
  using namespace VQ::Render::detail;
  using Pixel = typename PhotoImage::value_type;
  using Mask = typename PhotoMask::value_type;

  const std::optional<StripPart> part = StripWork(stripRect, crop, box, photoParams, proj);
  if (!part) return true;
  CheckStripBuffers(stripImage, stripMask, stripRect, crop);
  const int c0 = stripRect.x0 - crop.left, c1 = stripRect.x1 - crop.left;
  const vigra::Rect2D targetArea(c0, 0, c1 + 1, crop.height);
  vigra::destImageRange(target, targetArea);
  vigra::destImageRange(targetMask, targetArea);

  ProjectStripWork(photo, photoAlpha, stripImage, stripMask, stripRect, part->map, part->r,
                   part->roi, photoParams, crop, hasAlpha, gainR, gainG, gainB, band);

  const vigra::Diff2D column(c0, 0);
  const IntRect pasteRect{c0, stripRect.y0, c1, stripRect.y1};
  using DstImage = decltype(target.upperLeft());
  using DstMask = decltype(targetMask.upperLeft());
  PasteBlockRowsClamped<Pixel, Mask, DstImage, DstMask>(
      ConstMemIter<Pixel>(stripImage.upperLeft() + column),
      ConstMemIter<Mask>(stripMask.upperLeft() + column), target.upperLeft() + column,
      targetMask.upperLeft() + column, pasteRect, crop.height, crop.top);
  return true;
}
