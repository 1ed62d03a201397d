#pragma once
// A photo decoded straight into memory and oriented, with the pixels, size checks and errors of
// ImportCachedImage (cached_file_image/cf_import.h): the feature search works on the photo in
// memory, so it skips the tile store and the copy out of it.
//
// Threads: any; each call on its own image.
#include <string>

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

namespace velquin {

// `path` is UTF-8; `code` the orientation as ImportCachedImage takes it.
template <class Sample>
void ImportPhotoInMemory(const std::string& path, int code,
                         vigra::BasicImage<vigra::RGBValue<Sample>>& image);

extern template void ImportPhotoInMemory<unsigned char>(
    const std::string&, int, vigra::BasicImage<vigra::RGBValue<unsigned char>>&);
extern template void ImportPhotoInMemory<unsigned short>(
    const std::string&, int, vigra::BasicImage<vigra::RGBValue<unsigned short>>&);

}  // namespace velquin
