#pragma once
// The feather-mask stage of the director. Not built yet: the job gets no feather weights.
// Included only by stages_impl.h.
#include "render/director/pano_director.h"

template <class T>
void PanoDirector<T>::CreateFeatherMasks() {}
