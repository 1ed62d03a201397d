#pragma once
// The Exif block every file of the batch layout conversion receives: its source's Exif data
// made right for a new, unrotated picture written by this program (orientation 1, our software
// text, no camera dates, no focal-plane resolution, no thumbnail) with the GPS position and
// direction rewritten in our own notation. GPS tags are written only for the values the source
// had; a picture without a location gets none. Exiv2 does every read and write.
//
// Threads: any; no state is shared.
#include <string>

#include <exiv2/exif.hpp>

namespace velquin {

// The GPS values of a block; a value counts only when both its tags are present and readable.
struct ExifGpsPosition {
  double longitude = 0;  // degrees, east positive
  double latitude = 0;   // degrees, north positive
  double direction = 0;  // degrees as stored
  bool has_longitude = false;
  bool has_latitude = false;
  bool has_direction = false;
  std::string direction_ref;  // "T" or "M" as the source had it
};

// Three rationals "d/n m/n s/n" as decimal degrees; false for fewer than three parts, a part
// without "/" or a zero denominator.
bool ParseExifGpsCoordinate(const std::string& text, double& degrees);

ExifGpsPosition ReadExifGpsPosition(Exiv2::ExifData block);

// The block for an output made from `source_utf8` (a file without readable metadata gives a
// block that holds only what this function sets). Never throws because of the source.
Exiv2::ExifData BuildConvertedExif(const std::string& source_utf8);

// Gives the written output the block of its source with a resolution of 300; every error is
// swallowed (a format without Exif simply stays without it).
void WriteConvertedExif(const std::string& source_utf8, const std::string& output_utf8);

}  // namespace velquin
