/*
 * Moves pixels between headerless raw files and tiled cached images, and resamples cached images
 * bilinearly. File access goes through a row or block buffer: a read fills the buffer and then
 * scatters it over the tile runs of each image row, a write gathers the runs first. The
 * exact-transfer helpers turn short transfers into exceptions, so the loops above them carry no
 * error state. The preview runs through the bilinear resize, which takes each pixel from the
 * sampler.
 */
#pragma once
// Bodies of the raw cache services; included by one instantiation file per pixel type.
#include <wx/file.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>
#include <wx/translation.h>

#include "platform/files.h"
#include "scubicsphere/image_blocks.h"
#include "scubicsphere/raw_cache.h"

namespace VQ::SCubicSphere::detail {

// Buffers are sized for this many rows even when the image is shorter; an 8192-pixel-wide RGB8
// image takes 8192 * 512 * 3 = 12582912 bytes.
constexpr int kRawBlockRows = 512;

// The file calls move what they were asked to or throw; a read that meets the end of the file
// early is a truncated file.
inline void ReadExactly(wxFile& file, void* data, std::size_t bytes) {
  char* p = static_cast<char*>(data);
  while (bytes > 0) {
    const ssize_t got = file.Read(p, bytes);
    // Zero means end of file and a negative count an error; without the zero case a truncated file
    // would loop here forever.
    if (got <= 0) throw std::runtime_error(wxTRANSLATE("read file error"));
    p += got;
    bytes -= static_cast<std::size_t>(got);
  }
}

inline void WriteExactly(wxFile& file, const void* data, std::size_t bytes) {
  const char* p = static_cast<const char*>(data);
  while (bytes > 0) {
    const std::size_t put = file.Write(p, bytes);
    if (put == 0) throw std::runtime_error(wxTRANSLATE("write file error"));
    p += put;
    bytes -= put;
  }
}

inline void SeekTo(wxFile& file, std::int64_t offset, const char* message) {
  // One helper serves both directions, so the caller supplies the message that fits its transfer.
  if (file.Seek(static_cast<wxFileOffset>(offset)) != static_cast<wxFileOffset>(offset))
    throw std::runtime_error(message);
}

// wxFile reports its failures to the log as well; the exception is the one report here.
inline void OpenOrThrow(wxFile& file, const wxString& path, wxFile::OpenMode mode) {
  wxLogNull quiet;
  if (!file.Open(path, mode)) throw std::runtime_error(wxTRANSLATE("open file error"));
}

// Tests the first and the last pixel, which bounds the whole rectangle. In a file 100 wide, x = 90
// with w = 10 ends at column 99 and passes, while w = 11 reaches column 100 and throws. The sums
// are 64-bit, so a huge x + w cannot wrap back into range.
inline void CheckRoi(int fileWidth, int fileHeight, int x, int y, int w, int h) {
  auto inside = [&](std::int64_t px, std::int64_t py) {
    return px >= 0 && px < fileWidth && py >= 0 && py < fileHeight;
  };
  // An empty rectangle is refused too: there is nothing to size an image by.
  if (w <= 0 || h <= 0 || !inside(x, y) ||
      !inside(std::int64_t(x) + w - 1, std::int64_t(y) + h - 1))
    throw std::runtime_error(wxTRANSLATE("roi error"));
}

template <class Pixel>
std::int64_t RawOffset(std::int64_t x, std::int64_t y, std::int64_t fileWidth) {
  // For 6-byte RGB16 pixels in a file 100 wide, x = 10 and y = 2 give (2 * 100 + 10) * 6 = 1260.
  // The 64-bit parameters keep the product from overflowing int.
  return (y * fileWidth + x) * static_cast<std::int64_t>(sizeof(Pixel));
}

template <class Pixel>
void ReadRawRoi(const wxString& path, int fileWidth, int fileHeight, const wxRect& rect,
                vigra::CachedFileImage<Pixel>& destination) {
  CheckRoi(fileWidth, fileHeight, rect.x, rect.y, rect.width, rect.height);
  wxFile file;
  OpenOrThrow(file, path, wxFile::read);
  // Resized only after the rectangle check and the open succeeded, so those failures leave the
  // destination as it was. A later read error leaves the rows already copied in place.
  if (destination.width() != rect.width || destination.height() != rect.height)
    destination.Resize(rect.width, rect.height, Pixel(0, 0, 0));
  std::vector<Pixel> row(static_cast<std::size_t>(rect.width), Pixel(0, 0, 0));
  for (int i = 0; i < rect.height; ++i) {
    // Each row needs its own seek, because the file holds the pixels outside the rectangle between
    // one row's end and the next row's start.
    SeekTo(file, RawOffset<Pixel>(rect.x, std::int64_t(rect.y) + i, fileWidth), "read file error");
    ReadExactly(file, row.data(), row.size() * sizeof(Pixel));
    ForEachTileRun(destination, i, 0, rect.width, [&](Pixel* p, int at, int n) {
      std::copy(row.data() + at, row.data() + at + n, p);
    });
  }
}

template <class Pixel>
void WriteRawRoi(const vigra::CachedFileImage<Pixel>& image, const wxString& path, int fileWidth,
                 int fileHeight, const wxPoint& position) {
  const int w = image.width(), h = image.height();
  CheckRoi(fileWidth, fileHeight, position.x, position.y, w, h);
  wxFile file;
  // This mode keeps the existing contents; wxFile::write would truncate the file and lose
  // everything outside the rectangle.
  OpenOrThrow(file, path, wxFile::read_write);
  std::vector<Pixel> row(static_cast<std::size_t>(w), Pixel(0, 0, 0));
  for (int i = 0; i < h; ++i) {
    ForEachTileRun(image, i, 0, w,
                   [&](const Pixel* p, int at, int n) { std::copy(p, p + n, row.data() + at); });
    SeekTo(file, RawOffset<Pixel>(position.x, std::int64_t(position.y) + i, fileWidth),
           "write file error");
    WriteExactly(file, row.data(), row.size() * sizeof(Pixel));
  }
}

}  // namespace VQ::SCubicSphere::detail

template <class Pixel>
void ReadRawImageFile(const wxString& path, vigra::CachedFileImage<Pixel>& image) {
  using namespace VQ::SCubicSphere::detail;
  // File bytes are copied straight into pixel memory, so padding would shift the channels. No byte
  // order is converted either: multi-byte channels rely on a little-endian host.
  static_assert(sizeof(Pixel) == 3 * sizeof(typename Pixel::value_type), "packed RGB pixels");
  wxFile file;
  OpenOrThrow(file, path, wxFile::read);
  const int W = image.width(), H = image.height();
  std::vector<Pixel> buffer(static_cast<std::size_t>(W) * kRawBlockRows, Pixel(0, 0, 0));
  // For H = 1200 the blocks start at rows 0, 512 and 1024 and hold 512, 512 and 176 rows. Reads
  // are sequential, so no seek is needed, and bytes beyond W x H pixels are ignored.
  for (int remaining = H; remaining > 0;) {
    const int rows = std::min(remaining, kRawBlockRows);
    const int first = H - remaining;
    ReadExactly(file, buffer.data(), static_cast<std::size_t>(W) * rows * sizeof(Pixel));
    for (int r = 0; r < rows; ++r) {
      const Pixel* line = buffer.data() + static_cast<std::size_t>(r) * W;
      ForEachTileRun(image, first + r, 0, W,
                     [&](Pixel* p, int at, int n) { std::copy(line + at, line + at + n, p); });
    }
    remaining -= rows;
  }
}

template <class Pixel>
void WriteRawImageFile(const vigra::CachedFileImage<Pixel>& image, const wxString& path) {
  using namespace VQ::SCubicSphere::detail;
  // Written beside the old file and renamed over it: a failed or interrupted write leaves the
  // old cache whole. The pixels are the user's alone.
  VQ::Platform::ReplacingFile file(path.utf8_string(), 0600);
  if (!file.IsOpen()) throw std::runtime_error(wxTRANSLATE("open file error"));
  const int W = image.width(), H = image.height();
  std::vector<Pixel> buffer(static_cast<std::size_t>(W) * kRawBlockRows, Pixel(0, 0, 0));
  for (int remaining = H; remaining > 0;) {
    const int rows = std::min(remaining, kRawBlockRows);
    const int first = H - remaining;
    for (int r = 0; r < rows; ++r) {
      Pixel* line = buffer.data() + static_cast<std::size_t>(r) * W;
      ForEachTileRun(image, first + r, 0, W,
                     [&](const Pixel* p, int at, int n) { std::copy(p, p + n, line + at); });
    }
    // Writes just the rows gathered in this round; after a short last block the rest of the buffer
    // still holds older rows.
    if (!file.Write(buffer.data(), static_cast<std::size_t>(W) * rows * sizeof(Pixel)))
      throw std::runtime_error(wxTRANSLATE("write file error"));
    remaining -= rows;
  }
  // Reached after every block was written; an exception above skips the commit.
  if (!file.Commit()) throw std::runtime_error(wxTRANSLATE("write file error"));
}

template <class Pixel>
Pixel SampleBilinear(const VQ::SCubicSphere::CachedImageRegion<Pixel>& region, double x, double y) {
  typedef typename Pixel::value_type Channel;
  const double maxValue = static_cast<double>(std::numeric_limits<Channel>::max());
  // Truncation equals rounding down only for non-negative coordinates, so x and y must not be
  // negative.
  const int ix = static_cast<int>(x), iy = static_cast<int>(y);
  const double fx = x - ix, fy = y - iy;
  // In a region 4 wide, x = 3.5 gives ix = 3 and cx = min(4, 3) = 3: the last column blends with
  // itself and nothing outside the region is read.
  const int cx = std::min(ix + 1, region.right - region.left - 1);
  const int cy = std::min(iy + 1, region.bottom - region.top - 1);
  const auto& img = *region.image;
  const int l = region.left, t = region.top;
  // Values, not references: a reference into a tile is only good until the next access.
  const Pixel p00 = img.PixelRef(l + ix, t + iy);
  const Pixel p01 = img.PixelRef(l + ix, t + cy);
  const Pixel p10 = img.PixelRef(l + cx, t + iy);
  const Pixel p11 = img.PixelRef(l + cx, t + cy);
  Pixel out;
  for (int c = 0; c < 3; ++c) {
    // The four weights add up to 1. With fx = 0.25 and fy = 0.5 they are 0.375 for p00 and p01,
    // and 0.125 for p10 and p11.
    const double v = (1 - fx) * (1 - fy) * p00[c] + (1 - fx) * fy * p01[c] +
                     fx * (1 - fy) * p10[c] + fx * fy * p11[c];
    // The range tests come before the cast because converting an out-of-range double to an integer
    // is undefined. Adding 0.5 rounds to nearest: 99.6 becomes 100.
    out[c] = v <= 0 ? Channel(0)
                    : (v >= maxValue ? std::numeric_limits<Channel>::max()
                                     : static_cast<Channel>(v + 0.5));
  }
  return out;
}

template <class Pixel>
void MakePreviewImage(const vigra::CachedFileImage<Pixel>& source,
                      vigra::CachedFileImage<Pixel>& preview) {
  const int W = source.width(), H = source.height();
  // An 8192 x 4096 source gives a scale of 0.5 and so a 4096 x 2048 preview.
  const wxSize size = PreviewImageSize(W, H);
  const int w = size.x, h = size.y;
  if (preview.width() != w || preview.height() != h) preview.Resize(w, h, Pixel(0, 0, 0));
  ResizeCachedBilinear(source, preview, {0, 0, &source, W, H});
}

template <class Pixel>
void ResizeCachedBilinear(const vigra::CachedFileImage<Pixel>& source,
                          vigra::CachedFileImage<Pixel>& destination,
                          const VQ::SCubicSphere::CachedImageRegion<Pixel>& region) {
  const int Ws = source.width(), Hs = source.height();
  const int Wd = destination.width(), Hd = destination.height();
  for (int i = 0; i < Hd; ++i)
    for (int j = 0; j < Wd; ++j) {
      // The scale comes from the source size but the sample is relative to the region, so the
      // region must be at least Ws x Hs. With Ws = 4 and Wd = 8, the last column j = 7 samples x =
      // 3.5, still below Ws. Converting j to double first avoids int overflow in the product.
      const Pixel p = SampleBilinear(region, double(j) * Ws / Wd, double(i) * Hs / Hd);
      // The sample is complete before this reference is taken, so no other image access comes
      // between taking it and writing through it.
      destination.PixelRef(j, i) = p;
    }
}

template <class Pixel>
void CopyBlockToCachedImage(typename vigra::BasicImage<Pixel>::const_traverser block,
                            const VQ::SCubicSphere::CachedImageRect<Pixel>& destination) {
  // The block must supply (right - left) x (bottom - top) pixels, since right and bottom are
  // exclusive.
  VQ::SCubicSphere::detail::CopyRowsToCached<Pixel>(
      block, *destination.image,
      vigra::Rect2D(destination.left, destination.top, destination.right, destination.bottom));
}

// Must match the extern template list in the header: a pixel type declared there but not
// instantiated fails at link time. The rectangle templates are absent because their public entry
// points are ordinary functions.
#define VQ_RAW_CACHE_INSTANTIATE(P)                                                                \
  template void ReadRawImageFile<P>(const wxString&, vigra::CachedFileImage<P>&);                  \
  template void WriteRawImageFile<P>(const vigra::CachedFileImage<P>&, const wxString&);           \
  template void MakePreviewImage<P>(const vigra::CachedFileImage<P>&, vigra::CachedFileImage<P>&); \
  template void ResizeCachedBilinear<P>(const vigra::CachedFileImage<P>&,                          \
                                        vigra::CachedFileImage<P>&,                                \
                                        const VQ::SCubicSphere::CachedImageRegion<P>&);            \
  template P SampleBilinear<P>(const VQ::SCubicSphere::CachedImageRegion<P>&, double, double);     \
  template void CopyBlockToCachedImage<P>(typename vigra::BasicImage<P>::const_traverser,          \
                                          const VQ::SCubicSphere::CachedImageRect<P>&);
