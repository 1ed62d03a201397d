#pragma once
// The panorama type an imported file gets (0 spherical, 1 cube strip, 2 cylindrical or other,
// 3 little planet) and the XMP data it is decided from.
#include <wx/string.h>

#include <exiv2/xmp_exiv2.hpp>

namespace velquin {

// "Xmp.GPano.ProjectionType" when the XMP data holds it, compared exactly ("equirectangular"
// 0, "cubic" 1, "littleplanet" 3, any other text 2); without it the preview's shape: width
// 2 x height 0, 6 x height 1, anything else 2.
int ImportedPanoType(const Exiv2::XmpData& xmp, int preview_width, int preview_height);

// The XMP data of the file; empty when it has none or cannot be read.
Exiv2::XmpData ReadFileXmp(const wxString& path);

}  // namespace velquin
