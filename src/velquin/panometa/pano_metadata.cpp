/*
 * Builds the Exif and XMP sets of an output panorama and reads a position and heading back out of
 * such sets. Both Exif builders pass through CorrectedExif, and both XMP builders share
 * AddPoseAndArea after their own check of the type. DmsRationalText and ParseDmsRational are the
 * two directions of one text form, exact to the rounded second. The builders work on copies, so
 * the source sets keep their content; SetExifResolution alone changes a set in place.
 */
#include "velquin/panometa/pano_metadata.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace velquin {
namespace {

std::string Narrow(const wxString& text) { return std::string(text.mb_str()); }

void EraseKey(Exiv2::ExifData& exif, const char* key) {
  // An absent key is no error; without the test the erase would be handed end().
  auto it = exif.findKey(Exiv2::ExifKey(key));
  if (it != exif.end()) exif.erase(it);
}

// One "n/d" at `pos`; false unless both are integers and d is not 0.
bool ParseRational(const std::string& text, std::size_t& pos, double& value) {
  const char* start = text.c_str() + pos;
  auto number_starts = [](const char* p) {
    // p[1] is read only behind a sign, so the look-ahead stops at the terminating NUL at the
    // latest.
    return (*p >= '0' && *p <= '9') || ((*p == '-' || *p == '+') && p[1] >= '0' && p[1] <= '9');
  };
  if (!number_starts(start)) return false;  // strtol would skip blanks
  char* end = nullptr;
  // strtol reports overflow through errno alone and never clears it. One reset covers both
  // numbers, as the second is read only while errno is still 0.
  errno = 0;
  const long num = std::strtol(start, &end, 10);
  if (end == start || *end != '/' || errno != 0) return false;
  const char* den_start = end + 1;
  if (!number_starts(den_start)) return false;
  const long den = std::strtol(den_start, &end, 10);
  if (end == den_start || errno != 0 || den == 0) return false;
  value = static_cast<double>(num) / static_cast<double>(den);
  // Moves just past the denominator, and only on success: in "40/1 26/1 46/1" pos goes from 0 to
  // 4, the first blank.
  pos = static_cast<std::size_t>(end - text.c_str());
  return true;
}

}  // namespace

int HeadingDegrees(double north_pan) {
  const long h = static_cast<long>(std::trunc(north_pan));
  // % keeps the sign of its left side, hence the added 360 and the second modulo: -90.7 is cut to
  // -90, becomes 270 and stays 270, while 0 becomes 360 and then 0 again.
  return static_cast<int>(((h % 360) + 360) % 360);
}

std::string DmsRationalText(double angle) {
  // The sign is dropped here; the E/W or N/S reference carries it. 12.5125 gives 12 degrees, 30.75
  // minutes cut to 30, and 0.75 * 60 = 45 seconds: "12/1 30/1 45/1".
  const double a = std::fabs(angle);
  const int degrees = static_cast<int>(std::trunc(a));
  const int minutes = static_cast<int>(std::trunc((a - degrees) * 60));
  const int seconds = static_cast<int>(std::trunc(((a - degrees) * 60 - minutes) * 60 + 0.5));
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << degrees << "/1 " << minutes << "/1 " << seconds << "/1";
  return out.str();
}

namespace {

// The corrections both builders make; the viewing direction only when asked.
Exiv2::ExifData CorrectedExif(Exiv2::ExifData exif, const wxString& software,
                              const PanoLocation& location, bool direction) {
  // The Exif standard's types: strict readers ignore an orientation or unit of another type.
  exif["Exif.Image.Orientation"] = uint16_t(1);
  exif["Exif.Image.Software"] = Narrow(software);
  exif["Exif.Image.ResolutionUnit"] = uint16_t(kResolutionUnitInch);
  // One coordinate at 0 is still a position: longitude 0 with latitude 51 is written as 0 E, 51 N.
  if (location.longitude != 0 || location.latitude != 0) {
    exif["Exif.GPSInfo.GPSLongitudeRef"] = std::string(location.longitude >= 0 ? "E" : "W");
    // Exiv2 parses an assigned string by the entry's type, so the text ends up as three rationals
    // in a newly added key.
    exif["Exif.GPSInfo.GPSLongitude"] = DmsRationalText(location.longitude);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = std::string(location.latitude >= 0 ? "N" : "S");
    exif["Exif.GPSInfo.GPSLatitude"] = DmsRationalText(location.latitude);
  }
  if (direction) {
    // "T" marks the direction as measured from true north, not magnetic north.
    exif["Exif.GPSInfo.GPSImgDirectionRef"] = std::string("T");
    exif["Exif.GPSInfo.GPSImgDirection"] =
        std::to_string(HeadingDegrees(location.north_pan)) + "/1";
  }
  for (const char* key :
       {"Exif.Photo.FocalPlaneXResolution", "Exif.Photo.FocalPlaneYResolution",
        "Exif.Photo.FocalPlaneResolutionUnit", "Exif.Photo.DateTimeOriginal",
        "Exif.Image.DateTime"}) {
    EraseKey(exif, key);
  }
  // The thumbnail directory (IFD1) would describe the photo, not the panorama.
  for (auto it = exif.begin(); it != exif.end();) {
    // erase returns the entry after the removed one, so the iterator must not be advanced again in
    // that case.
    it = it->groupName() == "Thumbnail" ? exif.erase(it) : std::next(it);
  }
  return exif;
}

// Indexed by the panorama type; both XMP builders turn away types outside 0 to 2 before they index
// it.
const char* const kProjection[] = {"equirectangular", "cubic", "cylindrical"};

// The heading, and for all but the cube the full and cropped area of `width` x `height`.
void AddPoseAndArea(Exiv2::XmpData& xmp, int type, int heading, int width, int height) {
  xmp["Xmp.GPano.PoseHeadingDegrees"] = std::to_string(heading);
  if (type == 1) return;
  // Offsets of 0 with equal full and cropped sizes declare an uncropped panorama.
  xmp["Xmp.GPano.CroppedAreaLeftPixels"] = std::string("0");
  xmp["Xmp.GPano.CroppedAreaTopPixels"] = std::string("0");
  xmp["Xmp.GPano.FullPanoWidthPixels"] = std::to_string(width);
  xmp["Xmp.GPano.FullPanoHeightPixels"] = std::to_string(height);
  xmp["Xmp.GPano.CroppedAreaImageWidthPixels"] = std::to_string(width);
  xmp["Xmp.GPano.CroppedAreaImageHeightPixels"] = std::to_string(height);
  xmp["Xmp.GPano.UsePanoramaViewer"] = std::string("True");
}

}  // namespace

Exiv2::ExifData BuildPanoramaExif(const ExifList& first_photo, const wxString& software,
                                  const PanoLocation& location) {
  return CorrectedExif(first_photo.Data(), software, location, true);
}

Exiv2::ExifData BuildImportedPanoramaExif(const Exiv2::ExifData& source,
                                          const wxString& software,
                                          const PanoLocation& location) {
  return CorrectedExif(source, software, location, false);
}

void SetExifResolution(Exiv2::ExifData& exif, double dots_per_inch) {
  // Negative values and NaN fail the comparison and become 0, since converting a negative double
  // to an unsigned type is undefined. 300.7 is stored as 300/1.
  const auto whole = static_cast<uint32_t>(dots_per_inch > 0 ? dots_per_inch : 0);
  exif["Exif.Image.XResolution"] = Exiv2::URational(whole, 1);
  exif["Exif.Image.YResolution"] = Exiv2::URational(whole, 1);
  exif["Exif.Image.ResolutionUnit"] = uint16_t(kResolutionUnitInch);
}

Exiv2::XmpData BuildPanoramaXmp(int type, int source_photos, int heading, int width, int height,
                                const wxString& stitching_software) {
  Exiv2::XmpData xmp;
  if (type < 0 || type > 2) return xmp;
  // XMP text is UTF-8, so this does not go through Narrow.
  xmp["Xmp.GPano.StitchingSoftware"] = std::string(stitching_software.utf8_string());
  xmp["Xmp.GPano.ProjectionType"] = std::string(kProjection[type]);
  xmp["Xmp.GPano.SourcePhotosCount"] = std::to_string(source_photos);
  AddPoseAndArea(xmp, type, heading, width, height);
  return xmp;
}

Exiv2::XmpData BuildImportedPanoramaXmp(const Exiv2::XmpData& source, int type, int heading,
                                        int width, int height) {
  if (type < 0 || type > 2) return Exiv2::XmpData();
  // Keys not set below stay as the source had them, a stitching software or photo count among
  // them.
  Exiv2::XmpData xmp = source;
  xmp["Xmp.GPano.ProjectionType"] = std::string(kProjection[type]);
  AddPoseAndArea(xmp, type, heading, width, height);
  return xmp;
}

bool ParseDmsRational(const std::string& text, double& value) {
  double sum = 0;
  std::size_t pos = 0;
  for (int p = 0; p < 3; ++p) {
    double part = 0;
    if (!ParseRational(text, pos, part)) return false;
    // The divisors are 1, 60 and 3600: "12/1 30/1 45/1" adds up to 12 + 0.5 + 0.0125 = 12.5125.
    sum += part / std::pow(60.0, p);
    if (p < 2) {
      // Steps over exactly one blank; a second one makes the next ParseRational fail. `value` is
      // untouched on failure.
      if (pos >= text.size() || text[pos] != ' ') return false;
      ++pos;
    }
  }
  value = sum;
  return true;
}

void ReadGpsFromMetadata(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp,
                         double& longitude, double& latitude, double& heading) {
  longitude = latitude = heading = 0;
  // An empty Exif set ends the reading here, before the XMP heading is looked at.
  if (exif.empty()) return;
  auto text = [&exif](const char* key) {
    auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? std::string() : it->toString();
  };
  // Each axis stands alone: a missing reference or malformed value leaves that one at 0 and the
  // other is still read. Any reference other than `negative` counts as positive.
  auto read = [&](const char* ref_key, const char* value_key, const char* negative, double& out) {
    const std::string ref = text(ref_key), value = text(value_key);
    double parsed = 0;
    if (!ref.empty() && !value.empty() && ParseDmsRational(value, parsed)) {
      out = ref == negative ? -parsed : parsed;
    }
  };
  read("Exif.GPSInfo.GPSLongitudeRef", "Exif.GPSInfo.GPSLongitude", "W", longitude);
  read("Exif.GPSInfo.GPSLatitudeRef", "Exif.GPSInfo.GPSLatitude", "S", latitude);
  auto it = xmp.findKey(Exiv2::XmpKey("Xmp.GPano.PoseHeadingDegrees"));
  if (it != xmp.end()) {
    std::istringstream in(it->toString());  // the classic locale: '.' as decimal point
    in.imbue(std::locale::classic());
    double h = 0;
    // The heading is taken as it stands, with its fraction and without reduction to 0..359; text
    // that does not start with a number leaves it 0.
    if (in >> h) heading = h;
  }
}

}  // namespace velquin
