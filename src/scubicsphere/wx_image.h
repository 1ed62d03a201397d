#pragma once
// Cached RGB images as wxImage pictures for dialogs: the wxImage is recreated at the cached
// image's size (no alpha) and each channel value v becomes trunc(v * 255.0 / M), M being the
// channel maximum (8-bit values stay as they are).
//
// Threads: the calling thread; the cached image is used by it alone meanwhile.
#include "cached_file_image/cachedfileimage.h"
#include "scubicsphere/raw_cache.h"

class wxImage;

void CachedRGB8ToWxImage(const vigra::CachedFileImage<VQ::SCubicSphere::RGB8>& image,
                         wxImage& picture);
void CachedRGB16ToWxImage(const vigra::CachedFileImage<VQ::SCubicSphere::RGB16>& image,
                          wxImage& picture);
void CachedRGB32ToWxImage(const vigra::CachedFileImage<VQ::SCubicSphere::RGB32>& image,
                          wxImage& picture);
