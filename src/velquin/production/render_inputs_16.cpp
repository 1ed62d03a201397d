// The render inputs of 16-bit renders.
#include "velquin/production/render_inputs_impl.h"

namespace velquin {

// Gives the shared input templates their 16-bit names: each function passes its arguments
// unchanged to the detail template for vigra::UInt16 and keeps nothing between calls.
std::vector<RenderImage16> BuildRenderImages16(const std::vector<SourceImage>& images,
                                               const std::vector<ShiftParam>& shifts,
                                               std::vector<int32_t>* maskFlags) {
  return detail::BuildRenderImages<vigra::UInt16>(images, shifts, maskFlags);
}

vigra::CachedFileImage<vigra::RGBValue<vigra::UInt16>> LoadSourceImageRGB16(const SourceImage& s) {
  return detail::LoadSourceImageRGB<vigra::UInt16>(s);
}

vigra::CachedFileImage<vigra::UInt16> LoadEditedMask16(const SourceImage& s) {
  return detail::LoadEditedMask<vigra::UInt16>(s);
}

// The caller supplies `rgb` and `alpha` as plain in-memory images, unlike the loaders above, which
// return cached images by value.
void ReprojectShiftImage16(const RenderImage16& image, const ShiftParam& shift,
                          vigra::BasicImage<vigra::RGBValue<vigra::UInt16>>& rgb,
                          vigra::BasicImage<vigra::UInt16>& alpha) {
  detail::ReprojectShiftImage<vigra::UInt16>(image, shift, rgb, alpha);
}

}  // namespace velquin
