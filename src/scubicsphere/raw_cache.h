#pragma once
// The raw cache file of a panorama project and the cached-image services around it. The file
// is headerless: W x H pixels row by row from the top, each pixel red, green, blue, each
// channel an unsigned little-endian integer of 1, 2 or 4 bytes; W, H and the channel size come
// from the caller. Offsets are 64-bit, so files of more than 2^31 pixels work.
//
// Whole files move in blocks of 512 rows through one buffer; rectangles are read and written
// in place, one row per call. Every file call is checked for the bytes it moved: a short file
// is an error, never silent garbage. Errors are std::runtime_error: "open file error",
// "roi error" (before the file is opened), "read file error", "write file error"; the file is
// closed on every path. A whole file is written beside the old one and renamed over it, so a
// failed or interrupted write leaves the old file as it was; a failed rectangle write is not
// rolled back.
//
// Also the preview (at most 2^23 pixels), the bilinear sampler over a cached region, the copy
// of an in-memory block into a cached image and the bilinear resize.
//
// Threads: everything runs on the calling thread; a cached image and a raw file are used by one
// thread at a time.
#include <cmath>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"

namespace VQ::SCubicSphere {

// A rectangle (right and bottom exclusive) of a cached image, as the sampler and the block
// copy take it.
template <class Pixel, class Image = vigra::CachedFileImage<Pixel>>
struct CachedImageRect {
  int left;
  int top;
  Image* image;
  int right;
  int bottom;
};

template <class Pixel>
using CachedImageRegion = CachedImageRect<Pixel, const vigra::CachedFileImage<Pixel>>;

typedef vigra::RGBValue<unsigned char> RGB8;
typedef vigra::RGBValue<unsigned short> RGB16;
typedef vigra::RGBValue<unsigned int> RGB32;

}  // namespace VQ::SCubicSphere

// Fills `image`, already sized W x H by the caller, from the raw file.
template <class Pixel>
void ReadRawImageFile(const wxString& path, vigra::CachedFileImage<Pixel>& image);
// Writes the image as a complete raw file of its size, replacing an existing file whole.
template <class Pixel>
void WriteRawImageFile(const vigra::CachedFileImage<Pixel>& image, const wxString& path);
// The preview's size for a W x H image: at most 2^23 pixels, 2:1 and 6:1 kept exact.
inline wxSize PreviewImageSize(int W, int H) {
  const long long P = static_cast<long long>(W) * H;
  if (P < 8388609) return wxSize(W, H);
  const double s = std::sqrt(8388608.0 / static_cast<double>(P));
  const int h = static_cast<int>(H * s + 0.5);
  return wxSize(W % H == 0 ? (W / H) * h : static_cast<int>(W * s + 0.5), h);
}
// Sizes the preview (PreviewImageSize) and fills it bilinearly.
template <class Pixel>
void MakePreviewImage(const vigra::CachedFileImage<Pixel>& source,
                      vigra::CachedFileImage<Pixel>& preview);

// Rectangle `rect` (x, y, width, height) of a fileWidth x fileHeight raw file into
// `destination`, which is resized to the rectangle when its size differs.
void ReadRawRoiRGB8(const wxString& path, int fileWidth, int fileHeight, const wxRect& rect,
                    vigra::CachedFileImage<VQ::SCubicSphere::RGB8>& destination);
void ReadRawRoiRGB16(const wxString& path, int fileWidth, int fileHeight, const wxRect& rect,
                     vigra::CachedFileImage<VQ::SCubicSphere::RGB16>& destination);
void ReadRawRoiRGB32(const wxString& path, int fileWidth, int fileHeight, const wxRect& rect,
                     vigra::CachedFileImage<VQ::SCubicSphere::RGB32>& destination);
// The image into the file rectangle at `position`; the file must exist, its other bytes and
// its length stay as they are.
void WriteRawRoiRGB8(const vigra::CachedFileImage<VQ::SCubicSphere::RGB8>& image,
                     const wxString& path, int fileWidth, int fileHeight, const wxPoint& position);
void WriteRawRoiRGB16(const vigra::CachedFileImage<VQ::SCubicSphere::RGB16>& image,
                      const wxString& path, int fileWidth, int fileHeight, const wxPoint& position);
void WriteRawRoiRGB32(const vigra::CachedFileImage<VQ::SCubicSphere::RGB32>& image,
                      const wxString& path, int fileWidth, int fileHeight, const wxPoint& position);

// The bilinear sample at (x, y), relative to the region; the neighbour column and row clamp
// to the region's last ones, the base pixel is not clamped (keep x < width, y < height).
template <class Pixel>
Pixel SampleBilinear(const VQ::SCubicSphere::CachedImageRegion<Pixel>& region, double x, double y);

// Destination pixel (left + j, top + i) = block pixel (j, i) over the destination rectangle;
// the caller checks the rectangle against the image (destImageRange).
template <class Pixel>
void CopyBlockToCachedImage(typename vigra::BasicImage<Pixel>::const_traverser block,
                            const VQ::SCubicSphere::CachedImageRect<Pixel>& destination);

// Each destination pixel (j, i), the destination keeping its size, becomes the bilinear
// sample of `region` (a region of the source) at (j * Ws / Wd, i * Hs / Hd), computed in double
// precision; the source gives only its size Ws x Hs. The mapping is corner-aligned: pixel 0
// samples source position 0. Rows outer, columns inner, on the calling thread.
template <class Pixel>
void ResizeCachedBilinear(const vigra::CachedFileImage<Pixel>& source,
                          vigra::CachedFileImage<Pixel>& destination,
                          const VQ::SCubicSphere::CachedImageRegion<Pixel>& region);

inline void ResizeCFImageBilinear8(
    const vigra::CachedFileImage<VQ::SCubicSphere::RGB8>& source,
    vigra::CachedFileImage<VQ::SCubicSphere::RGB8>& destination,
    const VQ::SCubicSphere::CachedImageRegion<VQ::SCubicSphere::RGB8>& region) {
  ResizeCachedBilinear(source, destination, region);
}
inline void ResizeCFImageBilinear16(
    const vigra::CachedFileImage<VQ::SCubicSphere::RGB16>& source,
    vigra::CachedFileImage<VQ::SCubicSphere::RGB16>& destination,
    const VQ::SCubicSphere::CachedImageRegion<VQ::SCubicSphere::RGB16>& region) {
  ResizeCachedBilinear(source, destination, region);
}
inline void ResampleIntoCachedRGB32(
    const vigra::CachedFileImage<VQ::SCubicSphere::RGB32>& source,
    vigra::CachedFileImage<VQ::SCubicSphere::RGB32>& destination,
    const VQ::SCubicSphere::CachedImageRegion<VQ::SCubicSphere::RGB32>& sampler) {
  ResizeCachedBilinear(source, destination, sampler);
}

#define VQ_RAW_CACHE_EXTERN(P)                                                                   \
  extern template void ReadRawImageFile<P>(const wxString&, vigra::CachedFileImage<P>&);         \
  extern template void WriteRawImageFile<P>(const vigra::CachedFileImage<P>&, const wxString&);  \
  extern template void MakePreviewImage<P>(const vigra::CachedFileImage<P>&,                     \
                                           vigra::CachedFileImage<P>&);                          \
  extern template void ResizeCachedBilinear<P>(const vigra::CachedFileImage<P>&,                 \
                                               vigra::CachedFileImage<P>&,                       \
                                               const VQ::SCubicSphere::CachedImageRegion<P>&);   \
  extern template P SampleBilinear<P>(const VQ::SCubicSphere::CachedImageRegion<P>&, double,     \
                                      double);                                                   \
  extern template void CopyBlockToCachedImage<P>(typename vigra::BasicImage<P>::const_traverser, \
                                                 const VQ::SCubicSphere::CachedImageRect<P>&);
VQ_RAW_CACHE_EXTERN(VQ::SCubicSphere::RGB8)
VQ_RAW_CACHE_EXTERN(VQ::SCubicSphere::RGB16)
VQ_RAW_CACHE_EXTERN(VQ::SCubicSphere::RGB32)
#undef VQ_RAW_CACHE_EXTERN
