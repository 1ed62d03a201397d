#pragma once
// Photos into cached RGB images, turned upright by their orientation code.
//
// Orientation codes are the document layer's: the Exif orientation with the values 6 and 8
// exchanged. For an input of W x H, input pixel (x, y) goes to
//   1 (x, y)   2 (W-1-x, y)   3 (W-1-x, H-1-y)   4 (x, H-1-y)            (W x H)
//   5 (y, x)   6 (y, W-1-x)   7 (H-1-y, W-1-x)   8 (H-1-y, x)            (H x W)
// Codes outside 1..8 mean 1.
//
// Instances: RGB of 8-bit and of 16-bit samples; the orientation also for 32-bit samples.
// Threads: one thread per image at a time.
#include <string>

#include "cached_file_image/cachedfileimage.h"
#include "cached_file_image/photo_file.h"

// The code a stored orientation stands for: 1..8 as given, anything else 1.
inline int NormalizeOrientationCode(int code) { return (code >= 1 && code <= 8) ? code : 1; }

// Reads the first image of the photo file at `path` into `image` (resized to the file's size
// with black when it differs) and orients it. RGB files import as they are, RGBA files without
// their alpha. A file that is not a supported photo (photo_file.h), is damaged, or is larger
// than the import limit throws PhotoImportError naming the file, before any pixel is allocated
// when its header tells. A grey file (one band, or two with alpha) throws PhotoImportError
// "<file>: greyscale photos are not supported", other band counts std::runtime_error "bands
// number error!", and a failed orientation "rotate image content error!".
// The picture streams row by row into the tiles, so it is never held in memory whole.
template <class Sample>
void ImportCachedImage(const std::wstring& path, const int& code,
                       vigra::CachedFileImage<vigra::RGBValue<Sample>>& image);

// Rewrites `image` in the orientation `code` names; width and height swap for codes 5 to 8.
// True when the image holds the oriented content (at once for code 1); false when a region copy
// refused its arguments, with the former content and size restored.
template <class Sample>
bool ApplyExifOrientation(vigra::CachedFileImage<vigra::RGBValue<Sample>>& image, int code);

extern template void ImportCachedImage<unsigned char>(
    const std::wstring&, const int&, vigra::CachedFileImage<vigra::RGBValue<unsigned char>>&);
extern template void ImportCachedImage<unsigned short>(
    const std::wstring&, const int&, vigra::CachedFileImage<vigra::RGBValue<unsigned short>>&);
extern template bool ApplyExifOrientation<unsigned char>(
    vigra::CachedFileImage<vigra::RGBValue<unsigned char>>&, int);
extern template bool ApplyExifOrientation<unsigned short>(
    vigra::CachedFileImage<vigra::RGBValue<unsigned short>>&, int);
extern template bool ApplyExifOrientation<unsigned int>(
    vigra::CachedFileImage<vigra::RGBValue<unsigned int>>&, int);
