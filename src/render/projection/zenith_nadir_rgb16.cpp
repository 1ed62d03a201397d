// Pole view instances of 16-bit renders, in memory and cached.
#include "render/projection/zenith_nadir_impl.h"

VQ_ZENITH_NADIR_INSTANCES(, vigra::BasicImage<vigra::RGBValue<vigra::UInt16>>,
                          vigra::BasicImage<vigra::UInt16>)
VQ_ZENITH_NADIR_INSTANCES(, vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>>,
                          vigra::CachedFileImage<vigra::UInt16>)
VQ_COLOR_SAMPLE_INSTANCES(, vigra::UInt16)
