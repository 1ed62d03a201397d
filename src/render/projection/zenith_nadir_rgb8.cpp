// Pole view instances of 8-bit renders: in memory, cached, and cached panorama layers with
// in-memory views.
#include "render/projection/zenith_nadir_impl.h"

VQ_ZENITH_NADIR_INSTANCES(, vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>,
                          vigra::BasicImage<vigra::UInt8>)
VQ_ZENITH_NADIR_INSTANCES(, vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>,
                          vigra::CachedFileImage<vigra::UInt8>)
VQ_ZENITH_NADIR_MIXED_INSTANCES(, vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>>,
                                vigra::CachedFileImage<vigra::UInt8>,
                                vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>, vigra::BasicImage<vigra::UInt8>)
VQ_VIEW_ROWS_INSTANCE(, vigra::UInt8)
VQ_COLOR_SAMPLE_INSTANCES(, vigra::UInt8)
