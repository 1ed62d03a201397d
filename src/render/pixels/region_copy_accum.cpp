// Region copies of accumulators and weight sums (pyramids and feather blending).
#include "render/pixels/region_copy_impl.h"

// The empty first macro argument drops the extern, so these lines compile the template bodies
// here, matching the extern declarations in region_copy.h that keep including files from
// instantiating them again.
VQ_REGION_COPY_INSTANCES(, vigra::Int16)
VQ_REGION_COPY_INSTANCES(, vigra::Int32)
VQ_REGION_COPY_INSTANCES(, vigra::UInt32)
VQ_REGION_COPY_INSTANCES(, vigra::RGBValue<vigra::Int16>)
VQ_REGION_COPY_INSTANCES(, vigra::RGBValue<vigra::Int32>)
VQ_REGION_COPY_INSTANCES(, vigra::RGBValue<vigra::UInt32>)
VQ_PASTE_BLOCK_INSTANCES(, vigra::RGBValue<vigra::Int16>, vigra::Int16)
VQ_PASTE_BLOCK_INSTANCES(, vigra::RGBValue<vigra::Int32>, vigra::Int32)
VQ_PASTE_BLOCK_INSTANCES(, vigra::RGBValue<vigra::UInt32>, vigra::UInt32)
