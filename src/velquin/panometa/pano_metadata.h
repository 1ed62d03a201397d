#pragma once
// Metadata of output panoramas: the Exif set taken over from the first photo and corrected
// for the panorama (software, orientation, GPS position and viewing direction, no thumbnail
// directory), the photo-sphere XMP set of spheres, cubes and cylinders, and the reverse
// reading of a position and heading. Numbers are formatted without the process locale.
// Any thread; no state.
#include <cstdint>
#include <string>

#include <exiv2/exif.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <wx/string.h>

#include "datamodel/exif_list.h"

namespace velquin {

// Whole degrees in 0..359 that face north: NorthPan truncated, then taken modulo 360.
int HeadingDegrees(double north_pan);

// "%d/1 %d/1 %d/1" of the degrees, minutes and rounded seconds of |angle| (seconds are not
// carried, so 60 can appear).
std::string DmsRationalText(double angle);

// Position and heading of the panorama. No position is set while longitude and latitude are
// both 0: then the four position keys are left out (0 N 0 E would be a false claim).
struct PanoLocation {
  double longitude = 0, latitude = 0, north_pan = 0;
};

// ResolutionUnit's value for inches, the unit of the resolution the user gives.
inline constexpr uint16_t kResolutionUnitInch = 2;

// The first photo's Exif data with Orientation 1, Software `software`, ResolutionUnit inch (both
// SHORT, as the Exif standard has them), the GPS keys, without the focal-plane resolution, the
// two dates and the thumbnail directory.
Exiv2::ExifData BuildPanoramaExif(const ExifList& first_photo, const wxString& software,
                                  const PanoLocation& location);

// The same corrections of an imported panorama's own Exif data, without the viewing direction:
// its XMP heading carries that.
Exiv2::ExifData BuildImportedPanoramaExif(const Exiv2::ExifData& source,
                                          const wxString& software,
                                          const PanoLocation& location);

// X and YResolution the whole part of `dots_per_inch` as RATIONAL, ResolutionUnit inch.
void SetExifResolution(Exiv2::ExifData& exif, double dots_per_inch);

// The GPano keys for type 0 (equirectangular), 1 (cubic) or 2 (cylindrical); an empty set for
// other types. `width` x `height`: the full panorama (not used for the cube).
Exiv2::XmpData BuildPanoramaXmp(int type, int source_photos, int heading, int width,
                                int height, const wxString& stitching_software);

// An imported panorama's own XMP data with the projection, heading and (not for the cube) area
// keys; no stitching software or photo count. An empty set for other types than 0, 1 and 2.
Exiv2::XmpData BuildImportedPanoramaXmp(const Exiv2::XmpData& source, int type, int heading,
                                        int width, int height);

// Three rationals "n/d n/d n/d" separated by single blanks as degrees, minutes and seconds.
// False for anything else, a zero denominator among it.
bool ParseDmsRational(const std::string& text, double& value);

// Longitude, latitude (negated for the references "W" and "S") and heading
// ("Xmp.GPano.PoseHeadingDegrees"); each 0 unless found.
void ReadGpsFromMetadata(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp,
                         double& longitude, double& latitude, double& heading);

}  // namespace velquin
