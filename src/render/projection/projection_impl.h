/*
 * Turns window pixels into offsets from the panorama centre, maps them back into the photo with
 * detail::WindowMapping, and records where they land as samples, mask values, coverage flags or a
 * bounding rectangle. The window, box and search functions build one mapping before any thread
 * starts, and each row then calls MakeRow on it. Worker threads write only to the rows they own;
 * results that span rows are gathered privately and merged under a lock. ProjectCoverageMask takes
 * another path, asking PanoToSourcePixel for each pixel and ignoring exclusion masks.
 */
#pragma once
// Bodies of projection.h; included only by projection_rgb8.cpp and projection_rgb16.cpp.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <vector>

#include <vigra/accessor.hxx>
#include <vigra/error.hxx>

#include "platform/shared_rows.h"
#include "render/projection/photo_mapping.h"
#include "render/projection/projection.h"
#include "render/projection/sampler.h"

namespace VQ::Render::detail {

// A mapped position (inside the photo, so its floors are truncations) that the photo's
// exclusion mask leaves out.
template <class T>
inline bool Excluded(ConstMemIter<T> photoMask, bool hasMask, double u, double v) {
  // Adding 0.5 before truncating picks the nearest photo pixel: u = 10.4 reads column 10, u = 10.5
  // reads column 11. Only the exact full value excludes, and without hasMask the iterator is not
  // read at all.
  return hasMask && photoMask(static_cast<int>(u + 0.5), static_cast<int>(v + 0.5)) ==
                        FullValue<T>();
}

// The projection loop of ProjectPhotoToWindow and ProjectPhotoToBox: rows j of `rows`
// (window row j at Y = firstY + j) mapped through `map`; where the photo lands and its
// exclusion mask lets it, out(j)[i] gets the sample and outMask(j)[i] the full value.
template <class T, class OutRow, class MaskRow>
void ProjectMappedRows(ConstMemIter<vigra::RGBValue<T>> photoUpperLeft,
                       ConstMemIter<vigra::RGBValue<T>> photoLowerRight,
                       ConstMemIter<T> photoMask, const WindowMapping& map, int columns,
                       int rows, double firstY, bool hasMask, float gainR, float gainG,
                       float gainB, OutRow out, MaskRow outMask, const char* where = nullptr) {
  using Pixel = vigra::RGBValue<T>;
  const T full = FullValue<T>();
  const int pw = photoLowerRight.x - photoUpperLeft.x, ph = photoLowerRight.y - photoUpperLeft.y;
  // Row pointers are fetched once, before the threads start, and are then only read. The max keeps
  // a negative height from turning into a huge unsigned size.
  std::vector<const Pixel*> photoRows(static_cast<std::size_t>(std::max(ph, 0)));
  for (int r = 0; r < ph; ++r) photoRows[static_cast<std::size_t>(r)] = photoUpperLeft[r];
  // No lock is needed as long as out(j) and outMask(j) give a different row for each j.
  VQ::Platform::ForRowRanges(rows, VQ::Platform::RowsPerRange(columns), [&](int j0, int j1) {
    for (int j = j0; j < j1; ++j) {
      const WindowMapping::Row row = map.MakeRow(firstY + j);
      Pixel* o = out(j);
      T* m = outMask(j);
      // Flags lie row by row, so with 5 columns row 2 starts at flag 10. A null pointer means that
      // no pixel is filtered out.
      const char* wanted = where ? where + static_cast<std::size_t>(j) * columns : nullptr;
      map.ForEachMapped(row, 0, columns, wanted, [&](int i, double u, double v) {
        // This return leaves the lambda for one pixel only; its image and mask values both stay as
        // they were.
        if (Excluded(photoMask, hasMask, u, v)) return;
        m[i] = full;
        o[i] = SampleBilinearRGBInside(photoRows.data(), pw, ph, u, v, gainR, gainG, gainB);
      });
    }
  });
}

// Only a range smaller than the described photo is refused, in either direction; a larger one
// passes.
inline void RequirePhotoRange(int width, int height, const ImageParams& photo) {
  vigra_precondition(width >= static_cast<int>(photo.width) &&
                         height >= static_cast<int>(photo.height),
                     "srcImageRange(): ROI rectangle outside image.");
}

}  // namespace VQ::Render::detail

template <class T>
void ProjectPhotoToWindow(VQ::Render::ConstMemIter<vigra::RGBValue<T>> photoUpperLeft,
                          VQ::Render::ConstMemIter<vigra::RGBValue<T>> photoLowerRight,
                          VQ::Render::ConstMemIter<T> photoMask,
                          VQ::Render::MemIter<vigra::RGBValue<T>> destUpperLeft,
                          VQ::Render::MemIter<vigra::RGBValue<T>> destLowerRight,
                          VQ::Render::MemIter<T> destMask, const ProjParams& proj,
                          const ImageParams& photo, const ImageParams& pano,
                          const CropInfo& crop, int ox, int oy, bool hasMask, float gainR,
                          float gainG, float gainB) {
  using namespace VQ::Render;
  // Checked ahead of the empty-window return, so a photo range that is too small throws even when
  // there is nothing to project.
  detail::RequirePhotoRange(photoLowerRight.x - photoUpperLeft.x,
                            photoLowerRight.y - photoUpperLeft.y, photo);
  const int ww = destLowerRight.x - destUpperLeft.x;
  const int wh = destLowerRight.y - destUpperLeft.y;
  if (ww <= 0 || wh <= 0) return;
  // Offsets are measured from the centre between the first and last pixel. For a panorama 100 wide
  // the centre is 49.5, so crop.left = 10 and ox = 5 give baseX = -34.5.
  const double baseX = static_cast<double>(crop.left + ox) - (crop.pano_width * 0.5 - 0.5);
  const double baseY = static_cast<double>(crop.top + oy) - (crop.pano_height * 0.5 - 0.5);
  const detail::WindowMapping map(proj, photo, pano, ww, [&](int i) { return baseX + i; });
  // The image iterator already starts at the window's corner, while the mask is addressed in the
  // output window. That is why ox and oy are added for the mask rows only.
  detail::ProjectMappedRows<T>(
      photoUpperLeft, photoLowerRight, photoMask, map, ww, wh, baseY, hasMask, gainR, gainG,
      gainB, [&](int j) { return destUpperLeft[j]; },
      [&](int j) { return destMask[oy + j] + ox; });
}

template <class T, class ImageAlloc, class MaskAlloc>
void ProjectPhotoToBox(VQ::Render::ConstMemIter<vigra::RGBValue<T>> photoUpperLeft,
                       VQ::Render::ConstMemIter<vigra::RGBValue<T>> photoLowerRight,
                       VQ::Render::ConstMemIter<T> photoMask,
                       vigra::BasicImage<vigra::RGBValue<T>, ImageAlloc>& dest,
                       vigra::BasicImage<T, MaskAlloc>& destMask, const std::vector<int>& columns,
                       int firstRow, const ProjParams& proj, const ImageParams& photo,
                       const ImageParams& pano, const CropInfo& crop, bool hasMask, float gainR,
                       float gainG, float gainB, const std::vector<char>* where) {
  using namespace VQ::Render;
  detail::RequirePhotoRange(photoLowerRight.x - photoUpperLeft.x,
                            photoLowerRight.y - photoUpperLeft.y, photo);
  const int bw = static_cast<int>(columns.size()), bh = dest.height();
  // The flags are indexed by raw pointer later on, so their count must match the box exactly
  // before any row runs.
  vigra_precondition(!where || where->size() == static_cast<std::size_t>(bw) * std::max(bh, 0),
                     "ProjectPhotoToBox(): the flags differ from the box.");
  // The box height is taken from dest, so only destMask has a height to compare.
  vigra_precondition(dest.width() == bw && destMask.width() == bw && destMask.height() == bh,
                     "ProjectPhotoToBox(): the box images differ from the box.");
  if (bw <= 0 || bh <= 0) return;
  const double cx = crop.pano_width * 0.5 - 0.5;
  const double baseY = static_cast<double>(crop.top + firstRow) - (crop.pano_height * 0.5 - 0.5);
  // Each column is looked up separately, so neighbours in the box may lie far apart in the
  // panorama. With crop.left = 0 and a width of 100, columns 98, 99, 0, 1 give offsets 48.5, 49.5,
  // -49.5, -48.5.
  const detail::WindowMapping map(proj, photo, pano, bw, [&](int i) {
    return static_cast<double>(crop.left + columns[static_cast<std::size_t>(i)]) - cx;
  });
  detail::ProjectMappedRows<T>(
      photoUpperLeft, photoLowerRight, photoMask, map, bw, bh, baseY, hasMask, gainR, gainG,
      gainB, [&](int j) { return dest[j]; }, [&](int j) { return destMask[j]; },
      where ? where->data() : nullptr);
}

template <class T>
IntRect PhotoRectOfBox(int imageWidth, int imageHeight, const std::vector<int>& columns,
                       int rows, int firstRow,
                       const ProjParams& proj, const ImageParams& photo, const ImageParams& pano,
                       const CropInfo& crop, const std::vector<char>& where) {
  using namespace VQ::Render;
  const int bw = static_cast<int>(columns.size());
  vigra_precondition(where.size() == static_cast<std::size_t>(bw) * std::max(rows, 0),
                     "PhotoRectOfBox(): the flags differ from the box.");
  detail::RequirePhotoRange(imageWidth, imageHeight, photo);
  const int pw = imageWidth, ph = imageHeight;
  // Starts inverted so that the first hit replaces every bound through min and max. If nothing is
  // hit it is returned as is, with x1 = -1 below x0, which callers read as empty.
  IntRect all{pw, ph, -1, -1};
  if (bw <= 0 || rows <= 0 || pw <= 0 || ph <= 0) return all;
  // The mapping and cells of ProjectPhotoToBox and SampleBilinearRGBInside.
  const double cx = crop.pano_width * 0.5 - 0.5;
  const double baseY = static_cast<double>(crop.top + firstRow) - (crop.pano_height * 0.5 - 0.5);
  // Must stay in step with the column offsets in ProjectPhotoToBox; otherwise the rectangle would
  // miss pixels that the projection reads.
  const detail::WindowMapping map(proj, photo, pano, bw, [&](int i) {
    return static_cast<double>(crop.left + columns[static_cast<std::size_t>(i)]) - cx;
  });
  std::mutex merge;
  VQ::Platform::ForRowRanges(rows, VQ::Platform::RowsPerRange(bw), [&](int j0, int j1) {
    IntRect mine{pw, ph, -1, -1};
    for (int j = j0; j < j1; ++j) {
      const char* wanted = where.data() + static_cast<std::size_t>(j) * bw;
      // A row without flags adds nothing, so the work of MakeRow is saved.
      if (std::none_of(wanted, wanted + bw, [](char c) { return c != 0; })) continue;
      const detail::WindowMapping::Row row = map.MakeRow(baseY + j);
      for (int i = 0; i < bw; ++i) {
        double u, v;
        // The exclusion mask is not consulted here, so pixels it would reject still widen the
        // rectangle. Their mask pixels have to be readable for the projection to reject them.
        if (!wanted[i] || !map.Map(row, i, u, v)) continue;
        // The cell is the truncated pixel and its right and lower neighbours. For u = 7.6 that is
        // columns 7 and 8, which also holds mask column 8 that Excluded would read; in the last
        // column the neighbour is clamped to the same pixel.
        const int c = std::clamp(static_cast<int>(u), 0, pw - 1);
        const int r = std::clamp(static_cast<int>(v), 0, ph - 1);
        mine.x0 = std::min(mine.x0, c);
        mine.x1 = std::max(mine.x1, std::min(c + 1, pw - 1));
        mine.y0 = std::min(mine.y0, r);
        mine.y1 = std::max(mine.y1, std::min(r + 1, ph - 1));
      }
    }
    // Taken once per row range, after its loop. Min and max do not depend on the order of merging,
    // and a range without hits merges its inverted start values without effect.
    std::lock_guard<std::mutex> lock(merge);
    all.x0 = std::min(all.x0, mine.x0);
    all.y0 = std::min(all.y0, mine.y0);
    all.x1 = std::max(all.x1, mine.x1);
    all.y1 = std::max(all.y1, mine.y1);
  });
  return all;
}

template <class T>
bool FindPhotoCoverage(VQ::Render::ConstMemIter<T> photoMask, const ProjParams& proj,
                       const ImageParams& photo, const ImageParams& pano, const CropInfo& crop,
                       const IntRect& rect, bool hasMask, std::vector<char>& coveredColumns,
                       int& firstRow, int& lastRow) {
  using namespace VQ::Render;
  const int w = rect.x1 - rect.x0 + 1, h = rect.y1 - rect.y0 + 1;
  // Set before any return, so on a false result a loop from firstRow to lastRow runs zero times.
  firstRow = rect.y1 + 1;
  lastRow = rect.y0 - 1;
  if (w <= 0 || h <= 0) return false;
  const double baseX = static_cast<double>(crop.left + rect.x0) - (crop.pano_width * 0.5 - 0.5);
  const double baseY = static_cast<double>(crop.top + rect.y0) - (crop.pano_height * 0.5 - 0.5);
  const detail::WindowMapping map(proj, photo, pano, w, [&](int i) { return baseX + i; });
  std::vector<char> covered(static_cast<std::size_t>(w), 0);
  int first = h, last = -1;
#pragma omp parallel
  {
    // Different rows can cover the same column, so each thread flags its own copy instead of
    // writing to the shared vector.
    std::vector<char> mine(static_cast<std::size_t>(w), 0);
    int myFirst = h, myLast = -1;
#pragma omp for schedule(static) nowait
    // With nowait a thread goes straight on to merge its own results. The barrier at the end of
    // the parallel region still makes sure that all merges are done before covered is used.
    for (int j = 0; j < h; ++j) {
      const detail::WindowMapping::Row row = map.MakeRow(baseY + j);
      bool any = false;
      map.ForEachMapped(row, 0, w, nullptr, [&](int i, double u, double v) {
        if (detail::Excluded(photoMask, hasMask, u, v)) return;
        mine[static_cast<std::size_t>(i)] = 1;
        any = true;
      });
      if (!any) continue;
      myFirst = std::min(myFirst, j);
      myLast = std::max(myLast, j);
    }
#pragma omp critical(vq_photo_coverage)
    {
      for (std::size_t k = 0; k < mine.size(); ++k) covered[k] |= mine[k];
      first = std::min(first, myFirst);
      last = std::max(last, myLast);
    }
  }
  // Swapped before the test below, so when no pixel was covered the caller gets a full-width
  // vector of zeros.
  coveredColumns.swap(covered);
  if (last < first) return false;
  // Rows were counted from the top of the rectangle: with rect.y0 = 40, first = 3 and last = 9
  // become 43 and 49.
  firstRow = rect.y0 + first;
  lastRow = rect.y0 + last;
  return true;
}

template <class T>
void FindCoveredPixels(VQ::Render::ConstMemIter<T> photoMask, const ProjParams& proj,
                       const ImageParams& photo, const ImageParams& pano, const CropInfo& crop,
                       bool hasMask, const std::vector<std::pair<int, int>>& pixels,
                       std::vector<char>& covered) {
  using namespace VQ::Render;
  covered.assign(pixels.size(), 0);
  const double cx = crop.pano_width * 0.5 - 0.5, cy = crop.pano_height * 0.5 - 0.5;
  // Built with no columns, because MapAt is handed the horizontal offset of each pixel directly.
  const detail::WindowMapping map(proj, photo, pano, 0, [](int) { return 0.0; });
  for (std::size_t k = 0; k < pixels.size(); ++k) {
    // The row is made anew for each listed pixel, so the list may be in any order and hold
    // duplicates.
    const detail::WindowMapping::Row row =
        map.MakeRow(static_cast<double>(crop.top + pixels[k].second) - cy);
    double u, v;
    // The order matters: u and v are uninitialised until MapAt succeeds, and only then may
    // Excluded use them.
    if (map.MapAt(row, static_cast<double>(crop.left + pixels[k].first) - cx, u, v) &&
        !detail::Excluded(photoMask, hasMask, u, v))
      covered[k] = 1;
  }
}

template <class T>
void ProjectCoverageMask(VQ::Render::MemIter<T> maskUpperLeft, VQ::Render::MemIter<T> maskLowerRight,
                         const ProjParams& proj, const ImageParams& photo, const CropInfo& crop,
                         int ox, int oy) {
  const int w = maskLowerRight.x - maskUpperLeft.x;
  const int h = maskLowerRight.y - maskUpperLeft.y;
  // The region's origin already includes ox and oy, so x and y below count from the mask range's
  // own corner.
  const PanoRegion region{crop.pano_width, crop.pano_height, crop.left + ox, crop.top + oy};
  const T full = VQ::Render::FullValue<T>();
  VQ::Platform::ForRowRanges(h, VQ::Platform::RowsPerRange(w), [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      T* row = maskUpperLeft[y];
      for (int x = 0; x < w; ++x) {
        double px, py;
        float ratio = 0.0f;
        // Only the yes or no answer is used; px, py and ratio are discarded. Pixels that are not
        // covered are not cleared, so the caller decides their starting value.
        if (PanoToSourcePixel(proj, photo, region, x, y, 0.0, 0.0, px, py, true, ratio))
          row[x] = full;
      }
    }
  });
}
