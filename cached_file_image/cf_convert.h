#pragma once
// Whole-image conversions between the sample depths of cached RGB images, and the in-place crop
// of a cached RGB image.
//
// Depth rule per channel v, in double precision: v * target maximum / source maximum; a result
// <= 0 gives 0, one >= the target maximum gives the maximum, anything else is truncated after
// adding 0.5 (65535 -> 255, 32768 -> 128, 32767 -> 127; 255 -> 65535, 1 -> 257).
//
// Threads: the calling thread; one thread per image at a time, as every cached image.
#include <cstdint>

#include <vigra/rgbvalue.hxx>

#include "cached_file_image/cachedfileimage.h"

using CFRgb8 = vigra::RGBValue<unsigned char>;
using CFRgb16 = vigra::RGBValue<unsigned short>;
using CFRgb32 = vigra::RGBValue<unsigned int>;

// The destination takes the source's size (its store resized, black, only when the size
// differs) and then every converted pixel, rows outer, columns inner.
void ConvertCFImage16To8(const vigra::CachedFileImage<CFRgb16>& source,
                         vigra::CachedFileImage<CFRgb8>& destination);
void ConvertCFImage32To8(const vigra::CachedFileImage<CFRgb32>& source,
                         vigra::CachedFileImage<CFRgb8>& destination);
void ConvertCFImage8To16(const vigra::CachedFileImage<CFRgb8>& source,
                         vigra::CachedFileImage<CFRgb16>& destination);
void ConvertCFImage32To16(const vigra::CachedFileImage<CFRgb32>& source,
                          vigra::CachedFileImage<CFRgb16>& destination);

// The crop of CropCachedImage: the rectangle [x0, x1) x [y0, y1) of the image, which may reach
// outside it.
template <class Pixel>
struct CropCachedImageArgs {
  vigra::CachedFileImage<Pixel>* image = nullptr;
  std::int32_t x0 = 0;
  std::int32_t y0 = 0;
  std::int32_t x1 = 0;
  std::int32_t y1 = 0;
};

// The image becomes the rectangle: size (x1 - x0) x (y1 - y0), the old pixels it covers in
// place, black wherever the old image did not reach (also when the size stays). False, with
// the image unchanged, for a rectangle without pixels or without an image.
template <class Pixel>
bool CropCachedImage(const CropCachedImageArgs<Pixel>& args);

extern template bool CropCachedImage<CFRgb8>(const CropCachedImageArgs<CFRgb8>&);
extern template bool CropCachedImage<CFRgb16>(const CropCachedImageArgs<CFRgb16>&);
