#pragma once
// The graph-cut seam stage of the director. Not built yet: it leaves the director as it is, so
// the job keeps the smart seams' masks or hands back the uncut ones. Included only by
// stages_impl.h.
#include "render/director/pano_director.h"

template <class T>
void PanoDirector<T>::FindGraphCutSeams() {}
