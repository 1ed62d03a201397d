/*
 * Imports a photo into a cached image of the chosen sample type and searches it for the image
 * circle. One template does the work, and the public functions only choose its sample type, so a
 * change to the search applies to both depths.
 */
#include "velquin/photoedit/model/photo_circle.h"

#include "datamodel/photo_file.h"
#include "features/image_circle.h"

namespace velquin {

namespace {

template <class Sample>
PhotoCircle Search(const std::string& path, int orientation) {
  using Pixel = vigra::RGBValue<Sample>;
  PhotoCircle circle;
  // A 1 x 1 placeholder that the import resizes; it frees its store when it goes.
  vigra::CachedFileImage<Pixel> image(1, 1, Pixel(0, 0, 0));
  ImportPhoto<Sample>(path, orientation, image);
  int centre[2] = {0, 0};
  double radius = 0;
  VQ::Features::SearchImageCircle(image, centre, radius);
  circle.x = centre[0];
  circle.y = centre[1];
  // The cast drops the fraction: 1499.9 becomes 1499.
  circle.radius = static_cast<int>(radius);
  return circle;
}

}  // namespace

PhotoCircle SearchPhotoCircle8(const std::string& path, int orientation) {
  return Search<vigra::UInt8>(path, orientation);
}

bool SearchPhotoCircleAtDepth(const std::string& path, int orientation, int bit_depth,
                              PhotoCircle& circle) {
  if (bit_depth == 8) {
    // The assignment comes after the search has returned, so an exception from the import leaves
    // the caller's circle as it was.
    circle = Search<vigra::UInt8>(path, orientation);
    return true;
  }
  if (bit_depth == 16) {
    circle = Search<vigra::UInt16>(path, orientation);
    return true;
  }
  return false;
}

}  // namespace velquin
