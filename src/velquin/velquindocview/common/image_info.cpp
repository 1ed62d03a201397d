/*
 * Determines a photo's lens type and fields of view. The header's sample size picks the pixel type
 * for the import; the Exif estimate runs on that picture, and the dialog steps in when it finds
 * nothing. A circle search follows for types 0 and 1, and the field-of-view correction comes last
 * because it may need the circle's radius.
 */
#include "velquin/velquindocview/common/image_info.h"

#include <algorithm>
#include <stdexcept>

#include <wx/intl.h>

#include "cameralensdb/lens_estimate.h"
#include "datamodel/photo_file.h"
#include "features/image_circle.h"
#include "velquin/app/ui_prompts.h"

namespace velquin {
namespace {

// The lens-type dialog's note for an estimate that found nothing.
wxString MissNote(const VQ::LensDb::LensEstimate& e, const std::string& database) {
  using VQ::LensDb::LensMiss;
  const wxString camera = wxString::FromUTF8(e.camera.c_str());
  switch (e.miss) {
    case LensMiss::kNoFocalLength:
      return _("The EXIF data of the image(s) gives no focal length.");
    case LensMiss::kUnknownCamera:
      if (camera.empty()) {
        return _("The EXIF data of the image(s) names no camera and gives no 35 mm equivalent "
                 "focal length.");
      }
      return wxString::Format(_("The camera \"%s\" is not in the camera database, and the EXIF "
                                "data gives no 35 mm equivalent focal length."),
                              camera);
    case LensMiss::kNoDatabase:
      return wxString::Format(_("The camera database %s cannot be read, and the EXIF data "
                                "gives no 35 mm equivalent focal length."),
                              wxString::FromUTF8(database.c_str()));
    case LensMiss::kNoExif:
    case LensMiss::kNone:
      break;
  }
  // Reached for missing Exif data and for an estimate that recorded no reason.
  return _("EXIF data was not found in the image(s).");
}

// Steps 2 to 4 of the estimate on the photo imported at `Sample` depth.
template <class Sample>
void EstimateOn(const std::string& path, const std::string& database, wxWindow* parent,
                int orientation, ImageInfo& info, int& width, int& height) {
  vigra::CachedFileImage<vigra::RGBValue<Sample>> image;
  ImportPhoto<Sample>(path, orientation, image);
  // The imported picture's size replaces the header's, so the dialog's rules, the clamping and the
  // caller's later correction all refer to the same picture.
  width = image.width();
  height = image.height();
  VQ::LensDb::LensEstimate estimate;
  if (VQ::LensDb::EstimateLensFromExif(vigra::srcImageRange(image), false, path, database,
                                       estimate)) {
    info.Type = estimate.lens_type;
    info.HFov = estimate.hfov;
    info.VFov = estimate.vfov;
  } else {
    AskImageType(parent, width, height, info, MissNote(estimate, database));
  }
  // Tested after the dialog, so a type the user chose there starts the circle search just as an
  // estimated one does.
  if (info.Type == 0 || info.Type == 1) {
    int centre[2] = {0, 0};
    double radius = 0;
    VQ::Features::SearchImageCircle(image, centre, radius);
    info.Center_X = centre[0];
    info.Center_Y = centre[1];
    // The cast drops the fraction: 812.9 becomes 812.
    info.Radius = static_cast<int32_t>(radius);
  }
  info.Clamp(width, height);
}

}  // namespace

void AskImageType(wxWindow* parent, int width, int height, ImageInfo& info,
                  const wxString& note) {
  // Type 3 is passed in as the initial choice.
  int choice = 3;
  if (!UiPrompts::Get().ChooseImageTypeFor(parent, note, choice)) {
    info.Type = 3;
    return;
  }
  info.Type = choice;
  switch (choice) {
    case 0:
      info.HFov = info.VFov = 180;
      break;
    case 1:
      // The longer side gets 180 degrees and the shorter 110. A square picture is handled like an
      // upright one: 110 across, 180 down.
      info.HFov = height < width ? 180 : 110;
      info.VFov = height < width ? 110 : 180;
      break;
    default: {
      // The shorter side gets the base angle and the longer one grows with the ratio of the sides.
      // A 3000 x 2000 picture of type 3 gets VFov 50 and HFov 3000 * 50 / 2000 = 75.
      const double base = choice == 2 ? 88 : 50;
      if (height < width) {
        info.VFov = base;
        info.HFov = width * base / height;
      } else {
        info.HFov = base;
        info.VFov = height * base / width;
      }
    }
  }
}

void CorrectFieldOfView(int width, int height, ImageInfo& info) {
  if (!(info.HFov > 220 || info.VFov > 220)) return;
  const float hfov = static_cast<float>(info.HFov), vfov = static_cast<float>(info.VFov);
  const float m = std::min(hfov, vfov), M = std::max(hfov, vfov);
  // The picture side that belongs to the smaller field of view; its degrees per pixel are the
  // scale for the circle's diameter. With 230 x 150 degrees, 3000 x 2000 pixels and radius 1400,
  // HFov becomes 2 * 1400 * 150 / 2000 = 210. With 230 x 170 the smaller value is not below 160,
  // so HFov becomes 170. A side of 0 gives 0 instead of a division by zero.
  const float side = static_cast<float>(vfov < hfov ? height : width);
  const float corrected =
      m < 160.0f ? (side > 0 ? 2.0f * static_cast<float>(info.Radius) * m / side : 0.0f) : m;
  if (M > 200.0f) (info.VFov > info.HFov ? info.VFov : info.HFov) = corrected;
}

ImageInfo EstimateImageInfo(const wxString& path, const wxString& lens_database, wxWindow* parent,
                            int orientation) {
  const std::string file = path.utf8_string();
  const std::string database = lens_database.utf8_string();
  const PhotoHeader header = ReadPhotoHeader(file);
  ImageInfo info;
  // Starting values from the header; the 8 and 16 bit cases overwrite them with the imported size.
  int width = header.width, height = header.height;
  switch (header.bitsPerSample) {
    case 8:
      EstimateOn<vigra::UInt8>(file, database, parent, orientation, info, width, height);
      break;
    case 16:
      EstimateOn<vigra::UInt16>(file, database, parent, orientation, info, width, height);
      break;
    case 32:
      // Not imported: the dialog works on the file's own size and no circle is searched.
      AskImageType(parent, width, height, info,
                   _("The lens of a 32-bit image is not estimated from its EXIF data."));
      break;
    default:
      throw std::runtime_error("bit error");
  }
  CorrectFieldOfView(width, height, info);
  return info;
}

}  // namespace velquin
