// The 16-bit director.
#include "render/director/mask_reprojection_impl.h"
#include "render/director/pano_director_impl.h"

template class PanoDirector<vigra::UInt16>;
