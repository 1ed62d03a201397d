// The render inputs of 8-bit renders.
#include "velquin/production/render_inputs_impl.h"

namespace velquin {

// Gives the shared input templates their 8-bit names: each function passes its arguments unchanged
// to the detail template for vigra::UInt8, so loading, masking and re-projection follow the same
// steps as at the other depth.
std::vector<RenderImage8> BuildRenderImages8(const std::vector<SourceImage>& images,
                                               const std::vector<ShiftParam>& shifts,
                                               std::vector<int32_t>* maskFlags) {
  return detail::BuildRenderImages<vigra::UInt8>(images, shifts, maskFlags);
}

vigra::CachedFileImage<vigra::RGBValue<vigra::UInt8>> LoadSourceImageRGB8(const SourceImage& s) {
  return detail::LoadSourceImageRGB<vigra::UInt8>(s);
}

vigra::CachedFileImage<vigra::UInt8> LoadEditedMask8(const SourceImage& s) {
  return detail::LoadEditedMask<vigra::UInt8>(s);
}

// Both outputs are references to the caller's images; the function itself returns nothing.
void ReprojectShiftImage8(const RenderImage8& image, const ShiftParam& shift,
                          vigra::BasicImage<vigra::RGBValue<vigra::UInt8>>& rgb,
                          vigra::BasicImage<vigra::UInt8>& alpha) {
  detail::ReprojectShiftImage<vigra::UInt8>(image, shift, rgb, alpha);
}

}  // namespace velquin
