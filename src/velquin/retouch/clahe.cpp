/*
 * Maps each colour channel of a picture through lookup tables built from a small working copy.
 * clahe_zoom fills the state's planes once; ClaheUpdateMappings counts the raw histograms on the
 * first run and derives clipped histograms and tables on each run, so a new contrast needs no
 * resampling. The apply functions only read the state. They work out the column half of the blend
 * once per picture and the row half once per row, then mix the tables for each pixel in Map8 or
 * Map16.
 */
#include "velquin/retouch/clahe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "velquin/retouch/cached_rows.h"
#include "velquin/retouch/dehaze.h"
#include "velquin/retouch/dehaze_steps.h"

// Two neighbouring cells share a tile on each axis, so the entry is 2 * (row / 2) + column / 2:
// cell row 2, column 1 gives tile 2.
const int CellTileTable[4][4] = {{0, 0, 1, 1}, {0, 0, 1, 1}, {2, 2, 3, 3}, {2, 2, 3, 3}};

namespace {

// One axis of the blend: the cell, the next cell and the weight of the next one.
struct CellAxis {
  int cell, next;
  float f;
};

// Cell sizes below 1 pixel (working sides below 3) count as 1, so the divisions stay defined.
inline int CellSize(int side) { return std::max(1, (side + 1) / 4); }

inline int WorkingIndex(int v, float q) { return static_cast<int>(std::floor(float(v) * q)); }

// Finds the cell centres on either side of a column, going round the picture's edge. With W = 800
// the cells are 200 wide and centred at 100, 300, 500 and 700. Working column 50 gives x1 = -50,
// wrapped to 750, so cell 3; dx = 50 - 600 - 100 = -650, wrapped to 150, so cell 0 follows with
// weight 0.75.
CellAxis ColumnAxis(int x, float q, int W) {
  const int xw = WorkingIndex(x, q);
  const int cw = CellSize(W), hw = cw / 2;
  int x1 = xw - hw;
  if (x1 < 0)
    x1 += W;
  else if (x1 >= W)
    x1 -= W;
  // When W is not a multiple of 4 the quotient can reach 4. W = 602 has cells of 150, and x1 = 601
  // would land in a fifth cell.
  const int cx = std::min(3, std::max(0, x1 / cw));
  int dx = xw - cx * cw - hw;
  if (dx < 0) dx += W;
  return CellAxis{cx, cx == 3 ? 0 : cx + 1, float(dx) / float(cw)};
}

CellAxis RowAxis(int y, float q, int H) {
  const int yw = WorkingIndex(y, q);
  const int ch = CellSize(H), hh = ch / 2;
  const int y1 = std::min(H - 1, std::max(yw - hh, 0));
  const int cy = std::min(3, std::max(0, y1 / ch));
  int dy = yw - cy * ch - hh;
  // Happens only in the top half cell, where cy is 0. Cells 0 and 1 read the same tile row, so the
  // weight chosen here does not change the blend.
  if (dy < 0) dy = yw - cy * ch;
  // The last row of cells is its own neighbour, so the bottom edge does not mix with the top.
  return CellAxis{cy, std::min(cy + 1, 3), float(dy) / float(ch)};
}

ClaheBlend Combine(const CellAxis& row, const CellAxis& column) {
  return ClaheBlend{CellTileTable[row.cell][column.cell], CellTileTable[row.cell][column.next],
                    CellTileTable[row.next][column.cell], CellTileTable[row.next][column.next],
                    column.f, row.f};
}

bool HasTables(const ClaheState& s) { return s.hasPlanes && s.width > 0 && s.height > 0; }

// The blended 8-bit result of value v through channel c's tables.
inline unsigned char Map8(const ClaheState& s, int c, const ClaheBlend& b, unsigned v) {
  const unsigned char(&t)[4][256] = s.tables[c];
  const float fx = b.fx, fy = b.fy;
  // Equal t00 and t01 mean both cell columns lie in one tile column; then t10 equals t11 as well
  // and only the vertical blend is left.
  const float out = b.t00 == b.t01
                        ? t[b.t11][v] * fy + t[b.t00][v] * (1 - fy)
                        : (t[b.t00][v] * (1 - fx) + t[b.t01][v] * fx) * (1 - fy) +
                              (t[b.t11][v] * fx + t[b.t10][v] * (1 - fx)) * fy;
  // The clamp matters because a column weight can pass 1: with W = 602, working column 74 gets 151
  // / 150. The cast then drops the fraction.
  return static_cast<unsigned char>(std::min(255.0f, std::max(0.0f, out)));
}

// A table read at a 16-bit value: between the entries u / 257 and the next, in 16-bit units.
inline double Table16(const unsigned char table[256], unsigned lo, unsigned rem) {
  // For u = 65535 the entry is 255 with a remainder of 0; the limit keeps the index inside the
  // table.
  const unsigned hi = std::min(lo + 1, 255u);
  // With entries 100 and 102 and a remainder of 128 this gives 25700 + 256 = 25956. A remainder of
  // 0 gives exactly 257 times the 8-bit entry.
  return double(table[lo]) * 257.0 + (double(table[hi]) - double(table[lo])) * rem;
}

inline unsigned short Map16(const ClaheState& s, int c, const ClaheBlend& b, unsigned u) {
  const unsigned char(&t)[4][256] = s.tables[c];
  const unsigned lo = u / 257, rem = u - lo * 257;
  const double fx = b.fx, fy = b.fy;
  double out;
  if (b.t00 == b.t01)
    out = Table16(t[b.t11], lo, rem) * fy + Table16(t[b.t00], lo, rem) * (1 - fy);
  else
    out = (Table16(t[b.t00], lo, rem) * (1 - fx) + Table16(t[b.t01], lo, rem) * fx) * (1 - fy) +
          (Table16(t[b.t11], lo, rem) * fx + Table16(t[b.t10], lo, rem) * (1 - fx)) * fy;
  return static_cast<unsigned short>(std::min(65535.0, std::max(0.0, out)));
}

// The column halves of the blend for every column of a picture `width` wide.
std::vector<CellAxis> Columns(const ClaheState& s, int width) {
  const float q = float(s.width) / float(width);
  std::vector<CellAxis> columns(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) columns[static_cast<std::size_t>(x)] = ColumnAxis(x, q, s.width);
  return columns;
}

template <class Pixel, class MapValue>
bool ApplyCached(const vigra::CachedFileImage<Pixel>& source, const ClaheState& s,
                 vigra::CachedFileImage<Pixel>& destination, MapValue map) {
  if (!HasTables(s)) return false;
  if (destination.width() != source.width() || destination.height() != source.height())
    return false;
  const std::vector<CellAxis> columns = Columns(s, source.width());
  const float q = float(s.width) / float(source.width());
  // The row function runs on several threads at once, so `map` may only read what it shares.
  VQ::Retouch::MapCachedRows(source, destination, [&](int y, const Pixel* in, Pixel* out, int w) {
    const CellAxis row = RowAxis(y, q, s.height);
    for (int x = 0; x < w; ++x) {
      const ClaheBlend b = Combine(row, columns[static_cast<std::size_t>(x)]);
      for (int c = 0; c < 3; ++c) out[x][c] = map(c, b, in[x][c]);
    }
  });
  return true;
}

}  // namespace

ClaheState& ClaheState::Init(ClaheState& state) {
  state = ClaheState();
  return state;
}

void ClaheState::Release(ClaheState& state) {
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  // The raw histograms and runCount stay, so without Init a new picture would be mapped with the
  // old counts.
  for (auto& plane : state.planes) std::vector<unsigned char>().swap(plane);
  state.hasPlanes = false;
}

ClaheBlend ClaheBlendAt(int x, int y, int width, int height, int workingWidth,
                        int workingHeight) {
  (void)height;  // one scale for both axes, from the widths
  const float q = float(workingWidth) / float(width);
  return Combine(RowAxis(y, q, workingHeight), ColumnAxis(x, q, workingWidth));
}

void TileHistograms2x2(const unsigned char* plane, std::uint32_t histograms[4][256], int width,
                       int height) {
  // Rounded up, so an odd width of 5 splits into columns 0 to 2 and 3 to 4. Counts are added to
  // what the histograms hold, so they must start at zero.
  const int tw = (width + 1) / 2, th = (height + 1) / 2;
  for (int y = 0; y < height; ++y) {
    const int row = 2 * std::min(y / th, 1);
    for (int x = 0; x < width; ++x)
      ++histograms[row + std::min(x / tw, 1)][plane[static_cast<std::size_t>(y) * width + x]];
  }
}

std::uint32_t ClipLimit(int contrast, int tileWidth, int tileHeight) {
  const float f = static_cast<float>(1.0 + 0.02 * contrast);
  if (!(f > 0)) return 16384;
  // The last factor is 1 / 256, the mean count per bin. A 400 x 200 tile gives 312 at contrast 0
  // and 625 at contrast 50.
  const std::uint32_t limit = static_cast<std::uint32_t>(
      static_cast<float>(tileWidth * tileHeight) * f * 0.00390625f);
  return limit == 0 ? 1 : limit;
}

void ClipTileHistogram(const std::uint32_t raw[256], int contrast, int tileWidth, int tileHeight,
                       std::uint32_t clipped[256]) {
  const std::uint32_t limit = ClipLimit(contrast, tileWidth, tileHeight);
  std::memcpy(clipped, raw, 256 * sizeof(std::uint32_t));
  std::uint32_t excess = 0;
  for (int i = 0; i < 256; ++i)
    if (clipped[i] > limit) excess += clipped[i] - limit;
  const std::uint32_t inc = excess / 256;
  // Signed, because the share per bin can be larger than the limit. With limit 100 and an excess
  // of 512, inc is 2 and upper is 98: bins up to 98 gain 2 and a bin of 99 stops at 100. No bin
  // takes more than inc from the excess, so the unsigned counter cannot fall below zero.
  const std::int64_t upper = std::int64_t(limit) - inc;
  for (int i = 0; i < 256; ++i) {
    std::uint32_t& h = clipped[i];
    if (h > limit) {
      h = limit;
    } else if (std::int64_t(h) > upper) {
      excess -= static_cast<std::uint32_t>(std::int64_t(h) - upper);
      h = limit;
    } else {
      h += inc;
      excess -= inc;
    }
  }
  while (excess > 0) {
    const std::uint32_t before = excess;
    for (int start = 0; start < 256 && excess > 0; ++start) {
      // Spaces the remaining counts over the whole range instead of piling them on the dark bins:
      // an excess of 10 gives a step of 25. Above 256 the quotient is 0, so the step is held at 1.
      const int step = std::max<std::uint32_t>(1, 256 / excess);
      for (int i = start; i < 256 && excess > 0; i += step)
        if (clipped[i] < limit) {
          ++clipped[i];
          --excess;
        }
    }
    // A full pass that placed nothing means all bins are at the limit; without this exit the loop
    // would never end.
    if (excess >= before) break;
  }
}

void BuildTileLut(const std::uint32_t clipped[256], unsigned char table[256]) {
  std::uint64_t total = 0;
  for (int i = 1; i < 256; ++i) total += clipped[i];
  // A channel that is zero throughout would divide by zero below.
  if (total == 0) {
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
    return;
  }
  std::uint64_t cdf = 0;
  for (int i = 0; i < 256; ++i) {
    // Bin 0 counts here but not in the total, so the ratio can pass 1. With 50 in bin 0 and 100 in
    // the others, table[0] is 127 and the end is cut to 255.
    cdf += clipped[i];
    table[i] = static_cast<unsigned char>(
        std::min(255.0f, static_cast<float>(cdf) / static_cast<float>(total) * 255.0f));
  }
}

bool ClaheUpdateMappings(ClaheState& s, int contrast) {
  if (!HasTables(s)) return false;
  // Clipping starts from these raw counts on each run, so changing the contrast back and forth
  // does not accumulate.
  if (s.runCount == 0)
    for (int c = 0; c < 3; ++c) TileHistograms2x2(s.planes[c].data(), s.rawHistograms[c], s.width, s.height);
  std::printf("contrast_value = %d\n", contrast);
  for (int tile = 0; tile < 4; ++tile)
    for (int c = 0; c < 3; ++c)
      ClipTileHistogram(s.rawHistograms[c][tile], contrast, s.width / 2, s.height / 2,
                        s.clippedHistograms[c][tile]);
  for (int tile = 0; tile < 4; ++tile)
    for (int c = 0; c < 3; ++c) BuildTileLut(s.clippedHistograms[c][tile], s.tables[c][tile]);
  ++s.runCount;
  return true;
}

bool clahe_zoom(const unsigned char* source, int width, int height, ClaheState& s, int contrast) {
  // Once planes exist, the source and its size are ignored and only the contrast takes effect.
  if (!s.hasPlanes) {
    if (!source || width <= 0 || height <= 0) return false;
    const VQ::Retouch::WorkingCopySize size = VQ::Retouch::WorkingCopyOf(width, height);
    const float scale = size.scale;
    const int w = size.width, h = size.height;
    std::printf("\t\t [clahe_zoom]zm : %d %d\n", w, h);
    for (auto& plane : s.planes) plane.assign(static_cast<std::size_t>(w) * h, 0);
#pragma omp parallel for schedule(static)
    for (int i = 0; i < h; ++i)
      for (int k = 0; k < w; ++k)
        for (int c = 0; c < 3; ++c)
          s.planes[c][static_cast<std::size_t>(i) * w + k] = static_cast<unsigned char>(
              SampleChannelBilinear(source, 4, width, height, float(k) / scale,
                                    float(i) / scale, c));
    s.width = w;
    s.height = h;
    // Set after the planes are filled and the size is stored, since HasTables relies on all three.
    s.hasPlanes = true;
  }
  return ClaheUpdateMappings(s, contrast);
}

bool ApplyTileMapping(const unsigned char* source, int width, int height, const ClaheState& s,
                      unsigned char* destination) {
  if (!HasTables(s) || !source || !destination || width <= 0 || height <= 0) return false;
  const std::vector<CellAxis> columns = Columns(s, width);
  const float q = float(s.width) / float(width);
#pragma omp parallel for schedule(static)
  for (int y = 0; y < height; ++y) {
    const CellAxis row = RowAxis(y, q, s.height);
    for (int x = 0; x < width; ++x) {
      const ClaheBlend b = Combine(row, columns[static_cast<std::size_t>(x)]);
      const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
      // A pixel depends on its own bytes and position alone, so source and destination may be the
      // same buffer.
      for (int c = 0; c < 3; ++c) destination[at + c] = Map8(s, c, b, source[at + c]);
    }
  }
  return true;
}

bool ApplyTileMappingWrapRGB8(const vigra::CachedFileImage<vigra::RGBValue<unsigned char>>& source,
                              const ClaheState& state,
                              vigra::CachedFileImage<vigra::RGBValue<unsigned char>>& destination) {
  return ApplyCached(source, state, destination, [&](int c, const ClaheBlend& b, unsigned v) {
    return Map8(state, c, b, v);
  });
}

bool ApplyTileMappingWrapRGB16(
    const vigra::CachedFileImage<vigra::RGBValue<unsigned short>>& source, const ClaheState& state,
    vigra::CachedFileImage<vigra::RGBValue<unsigned short>>& destination) {
  return ApplyCached(source, state, destination, [&](int c, const ClaheBlend& b, unsigned u) {
    return Map16(state, c, b, u);
  });
}
