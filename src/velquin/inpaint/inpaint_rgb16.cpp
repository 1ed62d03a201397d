// The inpainting for RGB pixels of 16-bit channels.
#include "velquin/inpaint/cached_region_impl.h"
#include "velquin/inpaint/inpaint_exemplar_impl.h"
#include "velquin/inpaint/inpaint_front_impl.h"
#include "velquin/inpaint/inpaint_search_impl.h"

VQ_INPAINT_FRONT_TEMPLATES(, VQ::Inpaint::RGB16)
VQ_INPAINT_SEARCH_TEMPLATES(, VQ::Inpaint::RGB16)
VQ_INPAINT_EXEMPLAR_TEMPLATES(, VQ::Inpaint::RGB16)
VQ_CACHED_REGION_TEMPLATES(, VQ::Inpaint::RGB16)
