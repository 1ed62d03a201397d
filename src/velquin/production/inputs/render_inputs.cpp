// The render inputs that do not depend on the render's depth.
#include <stdexcept>
#include <wx/translation.h>

#include "velquin/production/inputs/render_inputs_impl.h"

namespace velquin {

std::vector<ImageRenderParams> BuildImageRenderParams(const std::vector<SourceImage>& images,
                                                      const std::vector<ImageParam>& params) {
  if (images.empty()) throw std::runtime_error(wxTRANSLATE("no stitch image"));
  if (params.size() != images.size())
    throw std::runtime_error(wxTRANSLATE("image num and param num is not the same"));
  // The first photo's type speaks for the whole set: if it is 1, every entry uses a mask, even for
  // photos without an edited one.
  const bool drum = images[0].Info.Type == 1;
  std::vector<ImageRenderParams> out(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    // Assigns only the ImageParam part of the entry; B_Use_Mask is set after it.
    static_cast<ImageParam&>(out[i]) = params[i];
    out[i].B_Use_Mask = drum || images[i].HasMask();
  }
  return out;
}

// Throws if the file's samples are not UINT32.
vigra::CachedFileImage<vigra::RGBValue<vigra::UInt32>> LoadSourceImageRGB32(const SourceImage& s) {
  return detail::LoadSourceImageRGB<vigra::UInt32>(s);
}

}  // namespace velquin
