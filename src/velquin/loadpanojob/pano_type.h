#pragma once
// The panorama type an imported file gets (0 spherical, 1 cube strip, 2 cylindrical or other,
// 3 little planet), the XMP data it is decided from, and the file's Exif data.
#include <wx/string.h>

#include <exiv2/exif.hpp>
#include <exiv2/xmp_exiv2.hpp>

namespace velquin {

// "Xmp.GPano.ProjectionType" when the XMP data holds it, compared exactly ("equirectangular"
// 0, "cubic" 1, "littleplanet" 3, any other text 2); without it the preview's shape: width
// 2 x height 0, 6 x height 1, anything else 2.
int ImportedPanoType(const Exiv2::XmpData& xmp, int preview_width, int preview_height);

// The XMP data of the file; empty when it has none or cannot be read.
Exiv2::XmpData ReadFileXmp(const wxString& path);

// The Exif data of the file; empty when it has none or cannot be read (metadata never fails an
// import, and a moved or damaged source leaves a project usable).
Exiv2::ExifData ReadFileExif(const wxString& path);

}  // namespace velquin
