/*
 * Turns image data into the texts of the status bar. The Fill functions write into the event's
 * Texts array, taking the size from ImageSizeStatus and the exposure from ReadExposureData, whose
 * flags tell the formatters which entries exist. FillStitchDocumentStatus picks the photo or the
 * panorama by the event's sender. No state is kept between calls, and unreadable Exif entries or
 * file headers lead to missing values or defaults instead of exceptions.
 */
#include "velquin/velquindocview/common/status_texts.h"

#include <wx/filename.h>

#include <cmath>
#include <exception>

#include <exiv2/exiv2.hpp>

#include "cached_file_image/photo_file.h"
#include "datamodel/data_model.h"
#include "velquin/events/job_events.h"

namespace velquin {

namespace {

const char kUnnamedPanorama[] = "unnamed1";

// The first component of an entry; false when the entry is missing or empty.
template <class T, class Read>
bool ReadEntry(const Exiv2::ExifData& data, const char* key, T& out, Read read) {
  const auto it = data.findKey(Exiv2::ExifKey(key));
  // An entry can exist without components, and reading its first one would then have nothing to
  // return.
  if (it == data.end() || it->count() == 0) return false;
  out = read(*it);
  return true;
}

wxString FileNamePart(const wxString& path) { return wxFileName(path).GetFullName(); }

}  // namespace

ExposureData ReadExposureData(const ExifList& exif) {
  ExposureData out;
  if (exif.empty()) return out;
  const Exiv2::ExifData& data = exif.Data();
  try {
    const auto real = [](const Exiv2::Exifdatum& d) { return static_cast<double>(d.toFloat(0)); };
    // The order matters when a read throws: the remaining entries are skipped, while those already
    // read stay. If the aperture throws, the time is kept and the bias counts as missing.
    out.has_time = ReadEntry(data, "Exif.Photo.ExposureTime", out.time, real);
    out.has_aperture = ReadEntry(data, "Exif.Photo.FNumber", out.aperture, real);
    out.has_bias = ReadEntry(data, "Exif.Photo.ExposureBiasValue", out.bias,
                             [](const Exiv2::Exifdatum& d) { return d.toLong(0); });
  } catch (const std::exception&) {
    // An entry of a form the library cannot read counts as missing.
  }
  // Infinity and NaN would otherwise be printed as text or slip into the fraction arithmetic.
  if (!std::isfinite(out.time)) out.has_time = false;
  if (!std::isfinite(out.aperture)) out.has_aperture = false;
  return out;
}

wxString ImageSizeStatus(int width, int height, int bits_per_pixel) {
  const wxString times(wxUniChar(0x00D7));
  return wxString::Format("%d %s %d %s %db", width, times, height, times, bits_per_pixel);
}

wxString ExposureTimeStatus(double time) {
  // Written as a negation so that NaN, which fails every comparison, is rejected too.
  if (!(time > 0)) return wxString();
  // Rounds 1/time to the nearest whole number. 0.004 gives 250 and "1/250s,"; 0.6 gives 1.67,
  // rounded to 2, and "1/2s,"; 0.7 gives 1.43, rounded to 1, and so prints "0.7s,".
  const double denominator = std::floor(1 / time + 0.5);
  if (denominator >= 2) return wxString::Format("1/%ds,", static_cast<int>(denominator));
  return wxString::FromCDouble(time) + "s,";
}

wxString PhotoExposureStatus(const ExposureData& exposure) {
  if (!exposure.has_time || !(exposure.time > 0)) return wxString();
  // A time of 0.004, aperture 2.8 and bias 0 give "1/250s,f/2.8,0"; without the aperture the
  // middle part reads "f/0.0".
  return ExposureTimeStatus(exposure.time) + "f/" +
         wxString::FromCDouble(exposure.has_aperture ? exposure.aperture : 0, 1) + "," +
         wxString::Format("%ld", exposure.has_bias ? exposure.bias : 0L);
}

wxString PanoramaExposureStatus(const ExposureData& exposure) {
  if (!exposure.has_time || !(exposure.time > 0)) return wxString();
  wxString text = ExposureTimeStatus(exposure.time);
  // No decimals here, so aperture 2.8 shows as "f/3,", unlike the photo text.
  if (exposure.has_aperture) text += "f/" + wxString::FromCDouble(exposure.aperture, 0) + ",";
  if (exposure.has_bias) text += wxString::Format("%ld", exposure.bias);
  return text;
}

int PhotoFileBands(const std::string& path) {
  try {
    const int bands = ReadPhotoHeader(path).bands;
    // A header that reads well but reports no bands also gets the default of 3.
    return bands > 0 ? bands : 3;
  } catch (const std::exception&) {
    return 3;
  }
}

void FillPhotoStatus(const SourceImage& photo, int bands, vqSetStatusBarTextEvent& status) {
  status.Texts[1] = FileNamePart(wxString::FromUTF8(photo.FileName));
  // BitDepth counts one band, so 16 bits with 3 bands show as 48b.
  status.Texts[2] = ImageSizeStatus(photo.ShownWidth(), photo.ShownHeight(), photo.BitDepth * bands);
  status.Texts[3] = PhotoExposureStatus(ReadExposureData(photo.Exif));
  status.Texts[4] = status.KeepMarker;
}

void FillStitchPanoramaStatus(int width, int height, vqSetStatusBarTextEvent& status,
                              const wxString& project) {
  // Field 3 is not assigned here and keeps whatever the event already holds.
  status.Texts[1] = project.empty() ? wxString(kUnnamedPanorama) : project;
  status.Texts[2] = ImageSizeStatus(width, height, 24);
  status.Texts[4] = status.KeepMarker;
}

void FillPanoramaProjectStatus(const PanoramaFileStatus& panorama,
                               vqSetStatusBarTextEvent& status) {
  status.Texts[1] = FileNamePart(panorama.path);
  status.Texts[2] = ImageSizeStatus(panorama.width, panorama.height,
                                    panorama.bits_per_sample * panorama.bands);
  status.Texts[3] = PanoramaExposureStatus(ReadExposureData(panorama.exif));
  status.Texts[4] = status.KeepMarker;
}

void FillStitchDocumentStatus(vqUpdateImageStatusBarEvent& event, const DataModel& model,
                              bool has_pano, int pano_width, int pano_height,
                              const wxString& project) {
  if (event.Sender == vqUpdateImageStatusBarEvent::kSourceImage) {
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // value.
    if (event.Index < 0 || static_cast<std::size_t>(event.Index) >= model.GetImageCount()) return;
    const SourceImage photo = model.GetImageAt(static_cast<std::size_t>(event.Index));
    FillPhotoStatus(photo, PhotoFileBands(photo.FileName), event.Status);
  } else if (event.Sender == vqUpdateImageStatusBarEvent::kPanorama && has_pano) {
    FillStitchPanoramaStatus(pano_width, pano_height, event.Status, project);
  }
}

}  // namespace velquin
