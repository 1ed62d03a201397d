#include "cached_file_image/cf_import_impl.h"

// Only the orientation: 32-bit pictures are turned (little planets), never imported as photos.
template bool ApplyExifOrientation<unsigned int>(
    vigra::CachedFileImage<vigra::RGBValue<unsigned int>>&, int);
