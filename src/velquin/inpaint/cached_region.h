#pragma once
// Nearest-pixel access to a rectangle of a cached image, as vigra::srcImageRange makes it
// (upper-left (x0, y0), lower-right (x1, y1) exclusive): a resampler that scales the rectangle
// onto a whole destination, and the pixel nearest to a real position. For RGB pixels of 8-,
// 16- and 32-bit channels.
//
// Threads: the caller's; the images are used by it alone meanwhile.
#include <memory>

#include "cached_file_image/cachedfileimage.h"
#include "velquin/inpaint/inpaint_pixels.h"

template <class Pixel>
using CachedRegion = vigra::CachedRange<Pixel, std::allocator<Pixel>>;

// Destination pixel (j, i) of a Wd x Hd destination takes the region's pixel
// (min(trunc(j a / Wd + 0.5), rw - 1), min(trunc(i b / Hd + 0.5), rh - 1)); with (a, b) the
// region's size the whole region is scaled onto the destination. Throws
// vigra::PreconditionViolation for an empty region.
template <class Pixel>
void ResampleCachedRegionNearest(double a, double b, vigra::CachedFileImage<Pixel>& destination,
                                 const CachedRegion<Pixel>& source);

// The region's pixel (min(trunc(x + 0.5), rw - 1), min(trunc(y + 0.5), rh - 1)), positions
// relative to its upper-left corner; positions left of or above the region give its first
// column or row.
template <class Pixel>
Pixel NearestPixelInRegion(const CachedRegion<Pixel>& source, double x, double y);

#define VQ_CACHED_REGION_TEMPLATES(EXTERN, P)                                                  \
  EXTERN template void ResampleCachedRegionNearest<P>(double, double, vigra::CachedFileImage<P>&, \
                                                      const CachedRegion<P>&);                 \
  EXTERN template P NearestPixelInRegion<P>(const CachedRegion<P>&, double, double);
VQ_CACHED_REGION_TEMPLATES(extern, VQ::Inpaint::RGB8)
VQ_CACHED_REGION_TEMPLATES(extern, VQ::Inpaint::RGB16)
VQ_CACHED_REGION_TEMPLATES(extern, VQ::Inpaint::RGB32)
