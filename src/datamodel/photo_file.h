#pragma once
// The document layer reads source photo files only here: the header (size and sample type),
// the Exif entries, and the pixels through the cached-image import. One place, so that every
// check made on photo files applies to the image pool and the lens estimate alike.
// Threads: any; nothing shared.
#include <string>

#include <wx/image.h>

#include "cached_file_image/cachedfileimage.h"
#include "cached_file_image/photo_file.h"
#include "datamodel/exif_list.h"

// The photo's header comes from the import's own checked reader, ReadPhotoHeader
// (cached_file_image/photo_file.h): extension, signature and size are checked before anything
// else is read, and a file that fails throws PhotoImportError naming it.

// The photo's Exif entries; an empty list when it has none or they cannot be read (never
// throws).
ExifList ReadPhotoExif(const std::string& path);

// The photo's pixels as the file stores them (no orientation applied) as an 8-bit RGB picture;
// 16-bit samples keep their high byte. Throws PhotoImportError or std::runtime_error when the
// pixels cannot be read.
wxImage ReadPhotoRGB8(const std::string& path);

// The photo imported into a cached RGB image, turned and mirrored by `orientation` (the
// document layer's codes 1..8). Instances: 8-bit and 16-bit samples.
template <class Sample>
void ImportPhoto(const std::string& path, int orientation,
                 vigra::CachedFileImage<vigra::RGBValue<Sample>>& image);

extern template void ImportPhoto<vigra::UInt8>(
    const std::string&, int, vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>&);
extern template void ImportPhoto<vigra::UInt16>(
    const std::string&, int, vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>>&);
