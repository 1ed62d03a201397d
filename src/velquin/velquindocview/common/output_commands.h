#pragma once
// What the save commands of both documents share: the output dialog (scripted by tests), the
// record taken from and written back to the settings, the output path with its folder, the
// crop scaled from the preview grid, the Exif resolution, the save job with its progress
// dialog and the ceiling and floor patches, and the share flow. GUI thread only.
#include <functional>
#include <memory>

#include <wx/image.h>
#include <wx/string.h>

#include <exiv2/exif.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include "velquin/production/core/pano_output_spec.h"
#include "velquin/stitchsettings/model/save_pano_params.h"

class wxEvtHandler;
class wxView;
class wxWindow;

namespace velquin {

class DocumentJobs;
class PanoCreator;
class SaveStitchPanoJob;

// The output dialog: edits the record, true for "Save". None: the real dialog.
using OutputDialog =
    std::function<bool(wxWindow* parent, const wxString& caption, SavePanoParams& params)>;
void SetSaveOutputDialog(OutputDialog dialog);
bool ShowSaveOutputDialog(wxWindow* parent, const wxString& caption, SavePanoParams& params);

// The record from the stored settings, file name "pano_"; with SamepathWithSrc the folder of
// `source`.
SavePanoParams SaveParamsFromSettings(const wxString& source, bool cubic, int bit_depth);
// The nine stored settings taken from the dialog's record.
void StoreSaveParams(const SavePanoParams& params);
// The file the record names (folder, name, the format's extension), its folder made when
// missing; throws "#0002004 Failed to create folder.". `extension` receives the extension.
wxString PrepareOutputPath(const SavePanoParams& params, wxString& extension);

// A crop given on the preview grid, scaled to the output's size (each product and quotient in
// floating point, then truncated). Nothing changes without a preview size.
void ScaleCropFromPreview(PanoOutputSpec& spec, int x, int y, int width, int height,
                          int preview_width, int preview_height);

// The output file's compression: "JPEG QUALITY=<quality>" for the extension "jpg" (any case),
// else by the TIFF compression 1 "DEFLATE", 2 "PACKBITS", anything else "NONE".
wxString OutputCompressionText(const wxString& extension, int jpeg_quality, int compress_type);

// `exif` with X/YResolution the whole part of `resolution` (SetExifResolution).
Exiv2::ExifData WithResolution(Exiv2::ExifData exif, double resolution);

// Everything of a save job besides its creator.
struct SaveJobRequest {
  PanoOutputSpec spec;
  Exiv2::ExifData exif;
  Exiv2::XmpData xmp;
  wxString path;
  wxString compression;
  float resolution = 0;
  int bit_depth = 8;
  int save_tag = -1;
  bool convert_to_cube = false;
  bool open_folder = false;
  wxImage ceiling, floor;  // each only when it holds data
  int ceil_degree = 0, floor_degree = 0;
};

// Shows the "Save Pano" progress on `view`, then makes the job that reports to `handler` (a
// Clone of `creator`; tracked by `jobs` unless null). The caller hands it to the pool.
std::unique_ptr<SaveStitchPanoJob> MakeSaveJob(DocumentJobs* jobs, wxEvtHandler* handler,
                                               wxView* view, const PanoCreator& creator,
                                               const SaveJobRequest& request);

// The share command after its creator is built: the render parameters, the uploader prepared
// (its stored credentials saved), then "Please share a spherical panoramagram" for any type but
// the sphere, else the location, the share flow and the auto-login setting written back.
struct ShareRequest {
  PanoOutputSpec spec;
  PanoCreator* creator = nullptr;
  wxImage ceiling, floor;
  int ceil_degree = 0, floor_degree = 0;
  double longitude = 0, latitude = 0, north_pan = 0;
  bool skew = false;
};
void RunShareCommand(wxWindow* parent, const ShareRequest& request);

}  // namespace velquin
