// Writing the stitched panorama (command 6258) with its metadata, the quick-save of a cube, and
// the little planets the ceiling/floor panel makes its patches from.
#include <wx/busyinfo.h>
#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <exception>
#include <stdexcept>

#include "velquin/app/configuration.h"
#include "velquin/app/paths.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/panometa/pano_metadata.h"
#include "velquin/production/creators/pano_creator_stitch.h"
#include "velquin/production/cube/pano_sizes.h"
#include "velquin/production/export/project_pano.h"
#include "velquin/savejob/save_stitch_pano_job.h"
#include "velquin/stitchsettings/model/save_pano_params.h"
#include "velquin/velquindocview/common/doc_helpers.h"
#include "velquin/velquindocview/common/doc_jobs.h"
#include "velquin/velquindocview/common/output_commands.h"
#include "velquin/velquindocview/stitch/stitch_document.h"
#include "velquin/velquindocview/stitch/stitch_preview_source.h"

namespace velquin {

// Turns the stitched project into image files. The save command and the quick cube save share one
// path: both require pano_ready_ and at least one photo, collect an output spec, Exif, XMP and a
// compression text, and pass them to QueueSaveJob, which adds the ceiling and floor patches and a
// creator and hands the job to AddJob. The little planets take another path: they are rendered
// directly in the event handler into temporary TIFFs, which are loaded back and returned inside
// the event.
int PanoBitDepth(const std::vector<SourceImage>& images) {
  int depth = 32;
  for (const SourceImage& image : images) depth = std::min(depth, static_cast<int>(image.BitDepth));
  // The shallowest photo decides, and a depth other than 16 or 32 falls back to 8: photos of 16
  // and 32 bits give 16, a single 12-bit photo among them gives 8. An empty list keeps the
  // starting 32, so callers check for photos themselves.
  return depth == 16 || depth == 32 ? depth : 8;
}

void StitchDocument::SetOutputDialog(OutputDialog dialog) {
  SetSaveOutputDialog(std::move(dialog));
}

Exiv2::ExifData StitchDocument::BuildOutputExif() const {
  // The camera data comes from the first photo alone; without photos an empty list is used and the
  // position and heading from gps_ are still passed on.
  const ExifList first = current_.ImageList.empty() ? ExifList() : current_.ImageList[0].Exif;
  return BuildPanoramaExif(first, VelquinApp::GetProductName() + VelquinApp::GetVersionNum(),
                           {gps_.Longitude, gps_.Latitude, gps_.NorthPan});
}

// The panorama size is filled in just for types 0 and 2. Type 0 is twice as wide as high, so a
// CustomHeight of 3000 gives 6000 by 3000; type 2 takes its width from PanoWidthFor, held at 0 or
// above. The cube (type 1), other types and a panorama that is not ready pass 0 by 0.
Exiv2::XmpData StitchDocument::BuildGPanoXmp() const {
  int enabled = 0;
  for (const SourceImage& image : current_.ImageList) enabled += image.Enable ? 1 : 0;
  int width = 0, height = 0;
  if (pano_ready_ && pano_info_.Type != 1) {
    height = pano_info_.CustomHeight;
    width = pano_info_.Type == 0 ? 2 * height : std::max(0, PanoWidthFor(height));
    if (pano_info_.Type != 0 && pano_info_.Type != 2) width = height = 0;
  }
  // GetInstance returns null when no application object exists; the name is then left empty.
  wxAppConsole* app = wxAppConsole::GetInstance();
  const wxString name = app ? app->GetAppName() : wxString();
  return BuildPanoramaXmp(pano_info_.Type, enabled, HeadingDegrees(gps_.NorthPan), width, height,
                          name);
}

void StitchDocument::OnSavePano(wxCommandEvent&) {
  RunOutputCommand([&] {
    if (!pano_ready_) throw std::runtime_error("pano is not ready");
    if (current_.ImageList.empty()) throw std::runtime_error("Save error:code 1");
    SavePanoParams params =
        SaveParamsFromSettings(wxString::FromUTF8(current_.ImageList[0].FileName.c_str()),
                               pano_info_.Type == 1, PanoBitDepth(current_.ImageList));

    // ProcessEvent runs the view's handler before it returns, so the refresh has been dealt with
    // by the time the dialog opens.
    wxCommandEvent refresh(vqEVT_REFRESH_PREVIEW);
    refresh.SetEventObject(this);
    if (wxView* view = GetFirstView()) view->ProcessEvent(refresh);
    // Leaving the dialog without confirming ends the command here, before a path is prepared, a
    // job is queued or a setting is stored.
    if (!ShowSaveOutputDialog(ViewFrame(), _("Save Panoramic Image"), params)) return;

    wxString extension;
    // Has to come before OutputCompressionText, because extension is empty until this call has set
    // it.
    const wxString path = PrepareOutputPath(params, extension);

    const PanoOutputSpec spec = OutputSpec(true);

    const Exiv2::ExifData exif = OutputExifAt(params.Resolution);
    const Exiv2::XmpData xmp = BuildGPanoXmp();
    const wxString compression =
        OutputCompressionText(extension, params.JpegCompression, params.CompressType);

    // The -1 is the after_save tag of an ordinary save; the quick save passes 0 instead. Cube
    // conversion and opening the folder follow the user's choice in the dialog.
    QueueSaveJob(spec, exif, xmp, path, compression, static_cast<float>(params.Resolution),
                 params.BitDepth, -1, params.ConvertToCube, params.OpenOutfolder);

    // Comes last, so when a step above throws, the remembered save settings stay as they were.
    StoreSaveParams(params);
  });
}

void StitchDocument::RunOutputCommand(const std::function<void()>& body) const {
  RunDocumentCommand(ViewFrame(), body);
}
// Starts from the whole panorama and narrows it to the clip rectangle for type 2 when scale_clip
// is set. ClipRect is measured on the preview, so the preview's size is passed along to convert it
// to output pixels.
PanoOutputSpec StitchDocument::OutputSpec(bool scale_clip) const {
  PanoOutputSpec spec = WholeOutput(GetPanoSize());
  if (scale_clip && pano_info_.Type == 2) {
    ScaleCropFromPreview(spec, pano_info_.ClipRect.X, pano_info_.ClipRect.Y,
                         pano_info_.ClipRect.Width, pano_info_.ClipRect.Height, preview_width_,
                         preview_height_);
  }
  return spec;
}

// Collects what a save renders from: the photo and parameter lists in current_, the preview's
// edits and the optimiser parameters, which are passed by address. Without a preview the edit list
// is empty, and with PreferUsingGPU off the device list is empty.
PanoCreatorStitchImp StitchDocument::MakeCreator() const {
  std::vector<GpuDeviceInfo> gpus;
  if (Configuration::Instance()->Acceleration.PreferUsingGPU) gpus = VelquinApp::GetGpuDevices();
  VeroDediSnapshot edits;
  if (StitchPreviewSource* preview = Preview()) edits = preview->GetEditOperations();
  return PanoCreatorStitchImp(current_.ImageList, current_.ParamList, current_.ShiftParamList,
                              gpus, current_.CommParam, edits.operations(),
                              &data_model_.GetOptimizerParams());
}

Exiv2::ExifData StitchDocument::OutputExifAt(double resolution) const {
  return WithResolution(BuildOutputExif(), resolution);
}

void StitchDocument::QueueSaveJob(const PanoOutputSpec& spec, const Exiv2::ExifData& exif,
                                  const Exiv2::XmpData& xmp, const wxString& path,
                                  const wxString& compression, float resolution, int bit_depth,
                                  int after_save, bool convert_to_cube, bool open_folder) {
  SaveJobRequest request;
  request.spec = spec;
  request.exif = exif;
  request.xmp = xmp;
  request.path = path;
  request.compression = compression;
  request.resolution = resolution;
  request.bit_depth = bit_depth;
  request.save_tag = after_save;
  request.convert_to_cube = convert_to_cube;
  request.open_folder = open_folder;
  // The patches and their angles are taken from the document here and not from the caller, so both
  // save commands carry them without asking for them.
  request.ceiling = ceiling_image_;
  request.ceil_degree = ceil_floor_.CeilDegree;
  request.floor = floor_image_;
  request.floor_degree = ceil_floor_.FloorDegree;
  // The creator is made when the command runs, so it is built from the lists and edits as they
  // stand at that moment.
  auto job = MakeSaveJob(jobs_.get(), FirstView(), GetFirstView(), MakeCreator(), request);
  AddJob(std::move(job));
}

// The preview's tripod button in a stitch project: the cubic panorama is written as one TIFF
// into the default output folder, and the view opens it as a panorama project when it is done.
void StitchDocument::OnQuickSaveCubic(wxCommandEvent&) {
  // Checked outside RunOutputCommand: the wrong type gets a hint on what to switch, not an
  // exception.
  if (pano_info_.Type != 1) {
    UiPrompts::Get().ShowMessage(
        ViewFrame(), _("Please switch panorama type to cubic panorama and click the button again."),
        VelquinApp::GetAppTitle(), wxOK | wxCENTRE);
    return;
  }
  RunOutputCommand([&] {
    if (!pano_ready_) throw std::runtime_error("pano is not ready");
    const int answer = UiPrompts::Get().ShowMessage(
        ViewFrame(),
        _("Save the cubic panorama and continue with the tripod removal in a panorama project?"),
        VelquinApp::GetAppTitle(), wxYES_NO | wxCENTRE);
    if (answer != wxYES) return;
    if (current_.ImageList.empty()) throw std::runtime_error("Save error:code 1");
    const int bit_depth = PanoBitDepth(current_.ImageList);
    Configuration* config = Configuration::Instance();

    // No clip scaling: the type is 1 here, and clipping applies to type 2 alone.
    const PanoOutputSpec spec = OutputSpec(false);

    // No dialog is shown, so resolution and compression come from the stored settings. The cast
    // drops a fraction: 72.5 becomes 72.
    const int resolution = static_cast<int>(config->SavePanoParams.Resolution);
    const Exiv2::ExifData exif = OutputExifAt(resolution);
    const Exiv2::XmpData xmp = BuildGPanoXmp();
    const wxString compression =
        OutputCompressionText("tif", 0, config->SavePanoParams.CompressType);

    const wxString folder = VelquinApp::GetDefaultOutputDir();
    // wxPATH_MKDIR_FULL creates missing parent folders as well. A folder that cannot be made stops
    // the command before a job is queued.
    if (!wxFileName::DirExists(folder) &&
        !wxFileName::Mkdir(folder, 0755, wxPATH_MKDIR_FULL)) {
      throw std::runtime_error("#0002004 Failed to create folder.");
    }
    // The stamp has twelve digits, two each from year down to second, so saves made in different
    // seconds get different names.
    const wxString path =
        folder + "/unnamed" + wxDateTime::Now().Format("%y%m%d%H%M%S") + ".tif";
    QueueSaveJob(spec, exif, xmp, path, compression, static_cast<float>(resolution), bit_depth,
                 0, false, false);
  });
}

// The planets are returned in the event itself, so the sender can read them once this handler has
// finished. Sides that are not wanted keep their image untouched.
void StitchDocument::OnGetLTImage(vqGetLTImageEvent& event) {
  if (!event.WantNorth && !event.WantSouth) return;
  // The notice stays up as long as this object lives, which is until both planets are done.
  wxBusyInfo busy(_("Generating LittlePlanet, please wait..."), ViewFrame());
  // The planets are rendered from the photos: the preview's seam adjustment and its turn belong
  // to the stitched sphere, its other edits to the picture and so to the planets too.
  const VeroDediSnapshot all = Preview() ? Preview()->GetEditOperations() : VeroDediSnapshot();
  std::vector<VeroDediOperation> edits;
  for (const VeroDediOperation& edit : all.operations()) {
    if (edit.kind != kVeroDediSeamAdjust && edit.kind != kVeroDediYawPitchRoll)
      edits.push_back(edit);
  }
  std::vector<GpuDeviceInfo> gpus;
  if (Configuration::Instance()->Acceleration.PreferUsingGPU) gpus = VelquinApp::GetGpuDevices();
  auto planet = [&](int side, int looking_down, const char* name) {
    PanoOutputSpec spec;
    // A planet is a square of the requested side with no cropping; looking_down is 1 for the south
    // planet and 0 for the north one.
    spec.type = 3;
    spec.littlePlanetFlag = looking_down;
    spec.width = spec.height = spec.cropWidth = spec.cropHeight = side;
    const wxString path = JoinPath(VelquinApp::GetTempDir(), name);
    wxImage image;
    if (wxFileName::FileExists(path)) wxRemoveFile(path);  // an earlier planet is no answer
    if (current_.ImageList.empty()) return image;
    CommParam comm = current_.CommParam;  // what the render records stays in the copy
    try {
      ProjectPano::MakePano(current_.ImageList, current_.ParamList, current_.ShiftParamList, edits,
                            gpus, comm, spec, data_model_.GetOptimizerParams(), path, "NONE", 8,
                            300.0f, nullptr, nullptr, wxImage(), wxImage(), 30, 30, nullptr);
    } catch (const std::exception& e) {
      // No file: no planet, which the panel reports.
      wxLogMessage("%s not rendered: %s", name, e.what());
    }
    // The file's existence is the test of success, which works because an older one was removed
    // above. After a failed render the returned wxImage is empty and its IsOk is false.
    if (wxFileName::FileExists(path)) image.LoadFile(path, wxBITMAP_TYPE_ANY);
    return image;
  };
  if (event.WantSouth) event.SouthImage = planet(event.SouthSize, 1, "lt_south.tif");
  if (event.WantNorth) event.NorthImage = planet(event.NorthSize, 0, "lt_north.tif");
}

}  // namespace velquin
