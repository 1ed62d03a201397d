// The inpainting for RGB pixels of 8-bit channels.
#include "velquin/inpaint/cached_region_impl.h"
#include "velquin/inpaint/inpaint_exemplar_impl.h"
#include "velquin/inpaint/inpaint_front_impl.h"
#include "velquin/inpaint/inpaint_search_impl.h"

// The empty first argument turns the macro's lines into explicit instantiation definitions, the
// counterpart of the extern declarations in inpaint_search.h. They need the bodies from the
// included headers.
VQ_INPAINT_FRONT_TEMPLATES(, VQ::Inpaint::RGB8)
VQ_INPAINT_SEARCH_TEMPLATES(, VQ::Inpaint::RGB8)
VQ_INPAINT_EXEMPLAR_TEMPLATES(, VQ::Inpaint::RGB8)
VQ_CACHED_REGION_TEMPLATES(, VQ::Inpaint::RGB8)
template bool VQ::Inpaint::InpaintMaskedRegion<vigra::BasicImage<VQ::Inpaint::RGB8>>(
    vigra::BasicImage<VQ::Inpaint::RGB8>&, const vigra::BasicImage<VQ::Inpaint::RGB8>&, int, int,
    float, zedadudazev::handler::IProgressListener*);
// Instantiated for the image type, whereas the search templates take the pixel type.
template vigra::Rect2D VQ::Inpaint::HoleCrop<vigra::BasicImage<VQ::Inpaint::RGB8>>(
    const vigra::BasicImage<VQ::Inpaint::RGB8>&, int, float);
