#include "velquin/standardization/exif_carry.h"

#include <exiv2/image.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "velquin/app/velquin_app.h"

namespace velquin {
namespace {

std::string TextOf(const Exiv2::ExifData& block, const char* key) {
  const auto it = block.findKey(Exiv2::ExifKey(key));
  if (it == block.end()) return {};
  return it->toString();
}

// "%d/1 %d/1000000 0/1": whole degrees and millionths of a minute.
std::string CoordinateText(double value) {
  const double a = std::fabs(value);
  const double d = std::floor(a);
  // The small addend absorbs the binary error of a - d: 151 deg 12' 45" must give 12750000,
  // not 12749999.
  const double m = std::floor((a - d) * 60000000.0 + 1e-4);
  char text[64];
  std::snprintf(text, sizeof text, "%d/1 %d/1000000 0/1", static_cast<int>(d),
                static_cast<int>(m));
  return text;
}

void Remove(Exiv2::ExifData& block, const char* key) {
  const auto it = block.findKey(Exiv2::ExifKey(key));
  if (it != block.end()) block.erase(it);
}

}  // namespace

bool ParseExifGpsCoordinate(const std::string& text, double& degrees) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; in >> part;) parts.push_back(part);
  if (parts.size() < 3) return false;
  double value = 0;
  const double scale[3] = {1.0, 60.0, 3600.0};
  for (int i = 0; i < 3; ++i) {
    const std::size_t slash = parts[i].find('/');
    if (slash == std::string::npos) return false;
    char* end = nullptr;
    const long long num = std::strtoll(parts[i].c_str(), &end, 10);
    if (end != parts[i].c_str() + slash) return false;
    const char* den_text = parts[i].c_str() + slash + 1;
    const long long den = std::strtoll(den_text, &end, 10);
    if (end == den_text || *end != '\0' || den == 0) return false;
    value += static_cast<double>(num) / (static_cast<double>(den) * scale[i]);
  }
  degrees = value;
  return true;
}

ExifGpsPosition ReadExifGpsPosition(Exiv2::ExifData block) {
  ExifGpsPosition gps;
  if (block.empty()) return gps;
  const std::string lon_ref = TextOf(block, "Exif.GPSInfo.GPSLongitudeRef");
  const std::string lon = TextOf(block, "Exif.GPSInfo.GPSLongitude");
  double value = 0;
  if (!lon_ref.empty() && !lon.empty() && ParseExifGpsCoordinate(lon, value)) {
    gps.longitude = lon_ref == "W" ? -value : value;
    gps.has_longitude = true;
  }
  const std::string lat_ref = TextOf(block, "Exif.GPSInfo.GPSLatitudeRef");
  const std::string lat = TextOf(block, "Exif.GPSInfo.GPSLatitude");
  if (!lat_ref.empty() && !lat.empty() && ParseExifGpsCoordinate(lat, value)) {
    gps.latitude = lat_ref == "S" ? -value : value;
    gps.has_latitude = true;
  }
  const std::string dir_ref = TextOf(block, "Exif.GPSInfo.GPSImgDirectionRef");
  const auto dir = block.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSImgDirection"));
  if (!dir_ref.empty() && dir != block.end() && dir->count() > 0) {
    const Exiv2::Rational r = dir->toRational(0);
    if (r.second != 0) {
      gps.direction = static_cast<double>(r.first) / r.second;
      gps.has_direction = std::isfinite(gps.direction);
      gps.direction_ref = dir_ref;
    }
  }
  return gps;
}

Exiv2::ExifData BuildConvertedExif(const std::string& source_utf8) {
  Exiv2::ExifData block;
  try {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(source_utf8);
    image->readMetadata();
    block = image->exifData();
  } catch (...) {
    block.clear();
  }
  const ExifGpsPosition gps = ReadExifGpsPosition(block);
  // The Exif standard's types (SHORT, RATIONAL), which strict readers insist on.
  block["Exif.Image.Orientation"] = uint16_t(1);
  block["Exif.Image.Software"] =
      std::string((VelquinApp::GetProductName() + VelquinApp::GetVersionNum()).utf8_str().data());
  block["Exif.Image.ResolutionUnit"] = uint16_t(2);  // inches, the unit of the 300 below
  if (gps.has_longitude) {
    block["Exif.GPSInfo.GPSLongitudeRef"] = std::string(gps.longitude >= 0 ? "E" : "W");
    block["Exif.GPSInfo.GPSLongitude"] = CoordinateText(gps.longitude);
  }
  if (gps.has_latitude) {
    block["Exif.GPSInfo.GPSLatitudeRef"] = std::string(gps.latitude >= 0 ? "N" : "S");
    block["Exif.GPSInfo.GPSLatitude"] = CoordinateText(gps.latitude);
  }
  if (gps.has_direction) {
    // Truncated toward zero, then folded into 0..359.
    const long long t = static_cast<long long>(gps.direction);
    const long long r = ((t % 360) + 360) % 360;
    block["Exif.GPSInfo.GPSImgDirectionRef"] = std::string(gps.direction_ref == "M" ? "M" : "T");
    block["Exif.GPSInfo.GPSImgDirection"] = std::to_string(r) + "/1";
  }
  for (const char* key :
       {"Exif.Photo.FocalPlaneXResolution", "Exif.Photo.FocalPlaneYResolution",
        "Exif.Photo.FocalPlaneResolutionUnit", "Exif.Photo.DateTimeOriginal",
        "Exif.Photo.DateTimeDigitized", "Exif.Image.DateTime"}) {
    Remove(block, key);
  }
  // The thumbnail directory (IFD1): the output carries no embedded thumbnail.
  for (auto it = block.begin(); it != block.end();) {
    if (it->groupName() == "Thumbnail")
      it = block.erase(it);
    else
      ++it;
  }
  return block;
}

void WriteConvertedExif(const std::string& source_utf8, const std::string& output_utf8) {
  try {
    Exiv2::ExifData block = BuildConvertedExif(source_utf8);
    block["Exif.Image.XResolution"] = Exiv2::URational(300, 1);
    block["Exif.Image.YResolution"] = Exiv2::URational(300, 1);
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(output_utf8);
    image->readMetadata();
    image->setExifData(block);
    image->writeMetadata();
  } catch (...) {
    // A format without Exif support, or a file Exiv2 cannot rewrite: the output stays as is.
  }
}

}  // namespace velquin
