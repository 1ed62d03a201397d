#pragma once
// Tiled contrast equalisation: contrast-limited adaptive histogram equalisation per colour
// channel. Histograms come from a working copy whose longer side is 800 pixels, cut into a
// 2 x 2 grid of tiles; each tile and channel gets a 256-entry table (clip, redistribute,
// cumulate), and every pixel of a picture of any size goes through the tables of the nearest
// tiles, blended bilinearly over a 4 x 4 grid of half-tile cells. The left and right picture
// edges blend with each other (a 360-degree panorama); rows do not wrap.
//
// Calling order: ClaheState::Init; clahe_zoom (working planes once, raw histograms on the
// first run, clipping and tables on every run); any number of applies; Release, then Init
// again to start over from another picture.
//
// Threads: a state has no lock; it is written on one thread (the preview's) and jobs replay
// deep copies of it. A cached image is used by the calling thread only.
#include <cstdint>
#include <vector>

#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"

// Copying a state copies everything it holds.
struct ClaheState {
  std::int32_t width = 0;  // W, the working planes' size
  std::int32_t height = 0;  // H
  std::vector<unsigned char> planes[3];  // channels 0, 1, 2 of the working copy, rows of W
  std::uint32_t rawHistograms[3][4][256] = {};
  std::uint32_t clippedHistograms[3][4][256] = {};
  unsigned char tables[3][4][256] = {};  // [channel][tile][value]
  bool hasPlanes = false;
  std::int32_t runCount = 0;  // completed runs; raw histograms are taken while it is 0

  // Zeroes everything. Returns the state.
  static ClaheState& Init(ClaheState& state);
  // Frees the planes; Init must follow before the state is used again.
  static void Release(ClaheState& state);
};

// Tiles are numbered 2 x tile row + tile column; the 4 x 4 interpolation cells, row by row.
extern const int CellTileTable[4][4];

// Builds the working planes from `source` (width x height pixels of 4 bytes) when the state
// has none, then ClaheUpdateMappings. False for an empty source, with the state unchanged.
bool clahe_zoom(const unsigned char* source, int width, int height, ClaheState& state,
                int contrast);
// One run on existing planes: raw histograms on the first run, then clipping and tables for
// every tile and channel. False without planes.
bool ClaheUpdateMappings(ClaheState& state, int contrast);

// Maps bytes 0..2 of every pixel into `destination` (same size and layout), byte 3 left as
// it is. False, writing nothing, without working planes.
bool ApplyTileMapping(const unsigned char* source, int width, int height, const ClaheState& state,
                      unsigned char* destination);
// The same on full-size cached panoramas (the destination has the source's size). 16-bit
// values go through the tables between their two neighbouring entries, so the output keeps
// its 16-bit levels. False, writing nothing, without planes or when the sizes differ.
bool ApplyTileMappingWrapRGB8(const vigra::CachedFileImage<vigra::RGBValue<unsigned char>>& source,
                              const ClaheState& state,
                              vigra::CachedFileImage<vigra::RGBValue<unsigned char>>& destination);
bool ApplyTileMappingWrapRGB16(
    const vigra::CachedFileImage<vigra::RGBValue<unsigned short>>& source, const ClaheState& state,
    vigra::CachedFileImage<vigra::RGBValue<unsigned short>>& destination);

// Adds every pixel of a W x H plane to the histogram of its tile.
void TileHistograms2x2(const unsigned char* plane, std::uint32_t histograms[4][256], int width,
                       int height);
// The clip limit for a nominal tile of w x h: trunc(w h (1 + 0.02 c) / 256), at least 1, or
// 16384 when 1 + 0.02 c is not positive.
std::uint32_t ClipLimit(int contrast, int tileWidth, int tileHeight);
// Clips `raw` at the limit and spreads the excess over the bins below it.
void ClipTileHistogram(const std::uint32_t raw[256], int contrast, int tileWidth, int tileHeight,
                       std::uint32_t clipped[256]);
// table(i) = trunc(min(255, cdf(i) / total x 255)), the total leaving out bin 0; the identity
// when that total is 0.
void BuildTileLut(const std::uint32_t clipped[256], unsigned char table[256]);

// Where one pixel of a width x height picture takes its tables: the tiles T00, T01 (the next
// cell column, wrapping to the first), T10, T11 (the next cell row) and the blend weights.
struct ClaheBlend {
  int t00, t01, t10, t11;
  float fx, fy;
};
ClaheBlend ClaheBlendAt(int x, int y, int width, int height, int workingWidth, int workingHeight);
