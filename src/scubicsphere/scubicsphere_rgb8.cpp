// The transforms and raw cache services for RGB pixels of 8-bit channels.
#include "scubicsphere/cubic2sphere_impl.h"
#include "scubicsphere/littleplanet_impl.h"
#include "scubicsphere/raw_cache_impl.h"
#include "scubicsphere/sphere2cubic_impl.h"

template struct SphereToCubic<vigra::RGBValue<unsigned char>>;
template class CubicToSphere<vigra::RGBValue<unsigned char>>;
template class SphereToLittlePlanet<vigra::CachedFileImage<vigra::RGBValue<unsigned char>>>;
VQ_RAW_CACHE_INSTANTIATE(vigra::RGBValue<unsigned char>)

void ReadRawRoiRGB8(const wxString& path, int fileWidth, int fileHeight, const wxRect& rect,
                    vigra::CachedFileImage<VQ::SCubicSphere::RGB8>& destination) {
  VQ::SCubicSphere::detail::ReadRawRoi(path, fileWidth, fileHeight, rect, destination);
}

void WriteRawRoiRGB8(const vigra::CachedFileImage<VQ::SCubicSphere::RGB8>& image,
                     const wxString& path, int fileWidth, int fileHeight, const wxPoint& position) {
  VQ::SCubicSphere::detail::WriteRawRoi(image, path, fileWidth, fileHeight, position);
}

// The ceiling and floor patches are in-memory 8-bit little planets.
template class SphereToLittlePlanet<vigra::BasicImage<vigra::RGBValue<unsigned char>>>;
