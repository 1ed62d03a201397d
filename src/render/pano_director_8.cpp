// The 8-bit director.
#include "render/pano_director_impl.h"
#include "render/pano_director_stages_impl.h"

template class PanoDirector<vigra::UInt8>;
