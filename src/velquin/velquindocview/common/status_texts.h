#pragma once
// What the documents write into status-bar fields 1 to 4 for vqUpdateImageStatusBarEvent: the
// image's name, its size with the bits per pixel, its exposure and, in field 4, the keep
// marker (the frame keeps that field). Field 0 is never written. No window is involved; the
// photo's file header may be read for its colour bands. Any thread.
#include <string>

#include <wx/string.h>

#include "datamodel/exif_list.h"

class DataModel;
class vqSetStatusBarTextEvent;
class vqUpdateImageStatusBarEvent;
struct SourceImage;

namespace velquin {

// The exposure entries of a photo's Exif data.
struct ExposureData {
  bool has_time = false;  // "Exif.Photo.ExposureTime", seconds
  double time = 0;
  bool has_aperture = false;  // "Exif.Photo.FNumber"
  double aperture = 0;
  bool has_bias = false;  // "Exif.Photo.ExposureBiasValue", read as a whole number
  long bias = 0;
};
ExposureData ReadExposureData(const ExifList& exif);

// "W × H × Bb" (U+00D7 between the numbers).
wxString ImageSizeStatus(int width, int height, int bits_per_pixel);
// The exposure time: "1/%ds," with 1/t rounded; a time too long for a fraction (1/t rounds
// below 2) as whole seconds, "%gs,". Empty for a time that is not positive.
wxString ExposureTimeStatus(double time);
// Field 3 of a photo of a stitch project: the time, then "f/%.1f," with the aperture and
// "%ld" with the bias (0 for a missing entry); empty without a positive time.
wxString PhotoExposureStatus(const ExposureData& exposure);
// Field 3 of the panorama of a panorama project: the time, then "f/%.f," and "%ld", each
// only when its entry exists; empty without a positive time.
wxString PanoramaExposureStatus(const ExposureData& exposure);

// Colour bands of the photo file as its header gives them (alpha included); 3, as the image
// pool's pictures, when the header cannot be read.
int PhotoFileBands(const std::string& path);

// A photo of a stitch project: its file name with extension, its shown size (turned by its
// orientation) with its bit depth × `bands` bits, its exposure, the keep marker.
void FillPhotoStatus(const SourceImage& photo, int bands, vqSetStatusBarTextEvent& status);
// The stitched panorama of a stitch project: the project's file name ("unnamed1" for a project
// not saved yet, `project` empty), its size with 24 bits, no exposure, the keep marker.
void FillStitchPanoramaStatus(int width, int height, vqSetStatusBarTextEvent& status,
                              const wxString& project = wxString());

// The imported panorama of a panorama project.
struct PanoramaFileStatus {
  wxString path;
  int width = 0, height = 0;
  int bits_per_sample = 8;
  int bands = 3;
  ExifList exif;
};
// Its file name with extension, its size with bits per sample × bands, its exposure, the keep
// marker.
void FillPanoramaProjectStatus(const PanoramaFileStatus& panorama, vqSetStatusBarTextEvent& status);

// The stitch document's answer: for sender 0 the photo at Index of `model` (its bands read
// from its file), for sender 1 the stitched panorama of `pano_width` × `pano_height` when
// `has_pano`. An index outside the photo list (-1 among them), a panorama that does not exist
// or another sender fill nothing, so that the forwarded texts clear every field.
void FillStitchDocumentStatus(vqUpdateImageStatusBarEvent& event, const DataModel& model,
                              bool has_pano, int pano_width, int pano_height,
                              const wxString& project = wxString());

}  // namespace velquin
