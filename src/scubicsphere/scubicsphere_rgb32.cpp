// The transforms and raw cache services for RGB pixels of 32-bit channels.
#include "scubicsphere/cubic2sphere_impl.h"
#include "scubicsphere/littleplanet_impl.h"
#include "scubicsphere/raw_cache_impl.h"
#include "scubicsphere/sphere2cubic_impl.h"

// Keep this in step with the extern template line for unsigned int in sphere2cubic.h: dropping it
// leaves users of that header with unresolved members at link time.
template struct SphereToCubic<vigra::RGBValue<unsigned int>>;
template class CubicToSphere<vigra::RGBValue<unsigned int>>;
template class SphereToLittlePlanet<vigra::CachedFileImage<vigra::RGBValue<unsigned int>>>;
VQ_RAW_CACHE_INSTANTIATE(vigra::RGBValue<unsigned int>)

void ReadRawRoiRGB32(const wxString& path, int fileWidth, int fileHeight, const wxRect& rect,
                     vigra::CachedFileImage<VQ::SCubicSphere::RGB32>& destination) {
  // Rect and file size pass through unchanged, so any checking of them belongs to the shared
  // template, not to this wrapper.
  VQ::SCubicSphere::detail::ReadRawRoi(path, fileWidth, fileHeight, rect, destination);
}

void WriteRawRoiRGB32(const vigra::CachedFileImage<VQ::SCubicSphere::RGB32>& image,
                      const wxString& path, int fileWidth, int fileHeight,
                      const wxPoint& position) {
  VQ::SCubicSphere::detail::WriteRawRoi(image, path, fileWidth, fileHeight, position);
}
