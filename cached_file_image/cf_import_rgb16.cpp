/*
 * Instantiates photo import and orientation turning for 16-bit RGB images from the shared template
 * header.
 */
#include "cached_file_image/cf_import_impl.h"

template void ImportCachedImage<unsigned short>(
    const std::wstring&, const int&, vigra::CachedFileImage<vigra::RGBValue<unsigned short>>&);
template bool ApplyExifOrientation<unsigned short>(
    vigra::CachedFileImage<vigra::RGBValue<unsigned short>>&, int);
