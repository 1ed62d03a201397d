// Region copies of 8-bit renders: RGB images and masks.
#include "render/pixels/region_copy_impl.h"

VQ_REGION_COPY_INSTANCES(, vigra::UInt8)
VQ_REGION_COPY_INSTANCES(, vigra::RGBValue<vigra::UInt8>)
VQ_PASTE_BLOCK_INSTANCES(, vigra::RGBValue<vigra::UInt8>, vigra::UInt8)
VQ_MASK_PASTE_INSTANCES(, vigra::UInt8)
