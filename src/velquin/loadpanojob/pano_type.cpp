/*
 * Types an imported panorama from its XMP projection tag or, without one, from the preview's
 * proportions, and reads XMP and Exif data through Exiv2, turning failures into empty data.
 */
#include "velquin/loadpanojob/pano_type.h"

#include <exiv2/image.hpp>

namespace velquin {

int ImportedPanoType(const Exiv2::XmpData& xmp, int preview_width, int preview_height) {
  const auto key = xmp.findKey(Exiv2::XmpKey("Xmp.GPano.ProjectionType"));
  if (key != xmp.end()) {
    const std::string text = key->toString();
    if (text == "equirectangular") return 0;
    if (text == "cubic") return 1;
    if (text == "littleplanet") return 3;
    return 2;
  }
  // Widened so that 6 * h cannot overflow.
  const long long w = preview_width, h = preview_height;
  // Without h > 0 an empty 0 x 0 preview would pass as spherical; 4096 x 2048 gives 0.
  if (h > 0 && w == 2 * h) return 0;
  if (h > 0 && w == 6 * h) return 1;
  return 2;
}

Exiv2::XmpData ReadFileXmp(const wxString& path) {
  try {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.utf8_string());
    if (!image.get()) return Exiv2::XmpData();
    // The data stays empty until this call has parsed the file.
    image->readMetadata();
    return image->xmpData();
  } catch (...) {
    // A file without readable metadata is still a panorama: it is typed by its shape.
    return Exiv2::XmpData();
  }
}

Exiv2::ExifData ReadFileExif(const wxString& path) {
  try {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.utf8_string());
    if (!image.get()) return Exiv2::ExifData();
    image->readMetadata();
    // Returned as a copy, so it outlives the image object.
    return image->exifData();
  } catch (...) {
    return Exiv2::ExifData();
  }
}

}  // namespace velquin
