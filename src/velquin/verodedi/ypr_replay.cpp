// The yaw/pitch/roll step of the replay, over the full-size rotation of the preview's rule.
#include <algorithm>
#include <utility>

#include "panocoordstrans/rotation.h"
#include "velquin/verodedi/apply_vero_dedis.h"
#include "velquin/yprrotator/cached_pano_rotation.h"

namespace {

template <class Pixel, class Rotate>
void Turn(vigra::CachedFileImage<Pixel>& image, const float rotation[9], Rotate rotate) {
  float inverse[9];
  std::copy(rotation, rotation + 9, inverse);
  InvertRotation3x3f(inverse);
  vigra::CachedFileImage<Pixel> result;  // sized by the rotation
  if (rotate(image, result, inverse)) image = std::move(result);
}

}  // namespace

void RotatePanoYpr(vigra::CachedFileImage<vigra::RGBValue<unsigned char>>& image,
                   const float rotation[9]) {
  Turn(image, rotation, RotateSphericalPanoRGB8);
}

void RotatePanoYpr(vigra::CachedFileImage<vigra::RGBValue<unsigned short>>& image,
                   const float rotation[9]) {
  Turn(image, rotation, RotateSphericalPanoRGB16);
}
