#pragma once
// Row-by-row mapping of one cached image into another of the same size, for the full-size
// applies of the dehazer and the contrast equaliser. Bands of whole tile rows move between the
// cached images and two memory buffers on the calling thread, one tile run at a time (never
// two pixel addresses at once); the rows of a band are mapped in parallel in memory. The
// result does not depend on the number of threads.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "cached_file_image/cachedfileimage.h"
#include "scubicsphere/image_blocks.h"

namespace VQ::Retouch {

// mapRow(y, in, out, width) for every row y; `in` and `out` hold row y of the source and of
// the destination (which has the source's size).
template <class Pixel, class MapRow>
void MapCachedRows(const vigra::CachedFileImage<Pixel>& source,
                   vigra::CachedFileImage<Pixel>& destination, MapRow mapRow) {
  using VQ::SCubicSphere::detail::ForEachTileRun;
  const int w = source.width(), h = source.height();
  // Whole tile rows, at least 64 picture rows, at most about 32 MiB per buffer.
  const int tileRows = 1 << source.GetStore()->ShiftY();
  const std::size_t rowBytes = static_cast<std::size_t>(w) * sizeof(Pixel);
  int band = tileRows * std::max(1, 64 / tileRows);
  while (band > tileRows && rowBytes * static_cast<std::size_t>(band) > (std::size_t(32) << 20))
    band -= tileRows;
  std::vector<Pixel> in(static_cast<std::size_t>(w) * band), out(in.size());
  for (int y0 = 0; y0 < h; y0 += band) {
    const int rows = std::min(band, h - y0);
    for (int r = 0; r < rows; ++r) {
      Pixel* line = in.data() + static_cast<std::size_t>(r) * w;
      ForEachTileRun(source, y0 + r, 0, w,
                     [&](const Pixel* p, int at, int n) { std::copy(p, p + n, line + at); });
    }
#pragma omp parallel for schedule(static)
    for (int r = 0; r < rows; ++r)
      mapRow(y0 + r, in.data() + static_cast<std::size_t>(r) * w,
             out.data() + static_cast<std::size_t>(r) * w, w);
    for (int r = 0; r < rows; ++r) {
      const Pixel* line = out.data() + static_cast<std::size_t>(r) * w;
      ForEachTileRun(destination, y0 + r, 0, w,
                     [&](Pixel* p, int at, int n) { std::copy(line + at, line + at + n, p); });
    }
  }
}

}  // namespace VQ::Retouch
