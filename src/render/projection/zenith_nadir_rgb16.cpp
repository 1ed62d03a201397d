// Pole view instances of 16-bit renders: in memory, cached, and cached panorama layers with
// in-memory views.
#include "render/projection/zenith_nadir_impl.h"

VQ_ZENITH_NADIR_INSTANCES(, vigra::BasicImage<vigra::RGBValue<vigra::UInt16>>,
                          vigra::BasicImage<vigra::UInt16>)
VQ_ZENITH_NADIR_INSTANCES(, vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>>,
                          vigra::CachedFileImage<vigra::UInt16>)
VQ_ZENITH_NADIR_MIXED_INSTANCES(, vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>>,
                                vigra::CachedFileImage<vigra::UInt16>,
                                vigra::BasicImage<vigra::RGBValue<vigra::UInt16>>, vigra::BasicImage<vigra::UInt16>)
VQ_VIEW_ROWS_INSTANCE(, vigra::UInt16)
VQ_COLOR_SAMPLE_INSTANCES(, vigra::UInt16)
