// The transforms and raw cache services for RGB pixels of 16-bit channels.
#include "scubicsphere/cubic2sphere_impl.h"
#include "scubicsphere/littleplanet_impl.h"
#include "scubicsphere/raw_cache_impl.h"
#include "scubicsphere/sphere2cubic_impl.h"

// sphere2cubic.h declares this specialisation extern, so code that includes only that header emits
// no member bodies and links against the ones generated here.
template struct SphereToCubic<vigra::RGBValue<unsigned short>>;
template class CubicToSphere<vigra::RGBValue<unsigned short>>;
// Sources here are cached images; the in-memory source form is instantiated in the 8-bit file.
template class SphereToLittlePlanet<vigra::CachedFileImage<vigra::RGBValue<unsigned short>>>;
VQ_RAW_CACHE_INSTANTIATE(vigra::RGBValue<unsigned short>)

void ReadRawRoiRGB16(const wxString& path, int fileWidth, int fileHeight, const wxRect& rect,
                     vigra::CachedFileImage<VQ::SCubicSphere::RGB16>& destination) {
  // The destination's pixel type fixes the channel depth, so callers name a depth instead of a
  // template argument.
  VQ::SCubicSphere::detail::ReadRawRoi(path, fileWidth, fileHeight, rect, destination);
}

void WriteRawRoiRGB16(const vigra::CachedFileImage<VQ::SCubicSphere::RGB16>& image,
                      const wxString& path, int fileWidth, int fileHeight,
                      const wxPoint& position) {
  VQ::SCubicSphere::detail::WriteRawRoi(image, path, fileWidth, fileHeight, position);
}
