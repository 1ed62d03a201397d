// Writing the stitched panorama (command 6258) with its metadata, and the tour name a new
// project proposes.
#include <dirent.h>

#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <exception>
#include <set>
#include <stdexcept>

#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/panometa/pano_metadata.h"
#include "velquin/production/creators/pano_creator_stitch.h"
#include "velquin/production/cube/pano_sizes.h"
#include "velquin/savejob/save_stitch_pano_job.h"
#include "velquin/stitchsettings/model/save_pano_params.h"
#include "velquin/stitchsettings/output_pano_dlg.h"
#include "velquin/velquindocview/common/doc_jobs.h"
#include "velquin/velquindocview/stitch/stitch_document.h"
#include "velquin/velquindocview/stitch/stitch_preview_source.h"

namespace velquin {
namespace {

StitchDocument::OutputDialog& Dialog() {
  static StitchDocument::OutputDialog dialog;
  return dialog;
}

bool ShowOutputDialog(wxWindow* parent, const wxString& caption, SavePanoParams& params) {
  if (Dialog()) return Dialog()(parent, caption, params);
  OutputPanoDlg dialog(parent, params, caption);
  if (dialog.ShowModal() != wxID_OK) return false;
  params = dialog.GetParams();
  return true;
}

}  // namespace

int PanoBitDepth(const std::vector<SourceImage>& images) {
  int depth = 32;
  for (const SourceImage& image : images) depth = std::min(depth, static_cast<int>(image.BitDepth));
  return depth == 16 || depth == 32 ? depth : 8;
}

wxString OutputCompressionText(const wxString& extension, int jpeg_quality, int compress_type) {
  if (extension.CmpNoCase("jpg") == 0) return wxString::Format("JPEG QUALITY=%d", jpeg_quality);
  if (compress_type == 1) return "DEFLATE";
  if (compress_type == 2) return "PACKBITS";
  return "NONE";
}

void StitchDocument::SetOutputDialog(OutputDialog dialog) { Dialog() = std::move(dialog); }

Exiv2::ExifData StitchDocument::BuildOutputExif() const {
  const ExifList first = current_.ImageList.empty() ? ExifList() : current_.ImageList[0].Exif;
  return BuildPanoramaExif(first, VelquinApp::GetProductName() + VelquinApp::GetVersionNum(),
                           {gps_.Longitude, gps_.Latitude, gps_.NorthPan});
}

Exiv2::XmpData StitchDocument::BuildGPanoXmp() const {
  int enabled = 0;
  for (const SourceImage& image : current_.ImageList) enabled += image.Enable ? 1 : 0;
  int width = 0, height = 0;
  if (pano_ready_ && pano_info_.Type != 1) {
    height = pano_info_.CustomHeight;
    width = pano_info_.Type == 0 ? 2 * height : std::max(0, PanoWidthFor(height));
    if (pano_info_.Type != 0 && pano_info_.Type != 2) width = height = 0;
  }
  wxAppConsole* app = wxAppConsole::GetInstance();
  const wxString name = app ? app->GetAppName() : wxString();
  return BuildPanoramaXmp(pano_info_.Type, enabled, HeadingDegrees(gps_.NorthPan), width, height,
                          name);
}

void StitchDocument::OnSavePano(wxCommandEvent&) {
  RunOutputCommand([&] {
    if (!pano_ready_) throw std::runtime_error("pano is not ready");
    if (current_.ImageList.empty()) throw std::runtime_error("Save error:code 1");
    Configuration* config = Configuration::Instance();
    const Configuration::SavePanoParamsGroup& stored = config->SavePanoParams;
    SavePanoParams params;
    params.SourcePath = wxString::FromUTF8(current_.ImageList[0].FileName.c_str());
    params.IsCubic = pano_info_.Type == 1;
    params.Format = stored.Format;
    params.JpegCompression = stored.JpegCompression;
    params.WithSimpleBlend = stored.WithSimpleBlend;
    params.BitDepth = PanoBitDepth(current_.ImageList);
    params.CompressType = stored.CompressType;
    params.ConvertToCube = stored.ConvertToCube;
    params.Resolution = stored.Resolution;
    params.FileName = "pano_";
    params.FilePath = stored.SamepathWithSrc ? wxFileName(params.SourcePath).GetPath() : stored.FilePath;
    params.SamepathWithSrc = stored.SamepathWithSrc;
    params.OpenOutfolder = stored.OpenOutfolder;

    wxCommandEvent refresh(vqEVT_REFRESH_PREVIEW);
    refresh.SetEventObject(this);
    if (wxView* view = GetFirstView()) view->ProcessEvent(refresh);
    if (!ShowOutputDialog(ViewFrame(), _("Save Panoramic Image"), params)) return;

    const wxString extension = OutputFormatAt(params.Format).extension;
    const wxString path = params.FilePath + "/" + params.FileName + "." + extension;
    if (!wxFileName::DirExists(params.FilePath) && !wxFileName::Mkdir(params.FilePath, 0755)) {
      throw std::runtime_error("#0002004 Failed to create folder.");
    }

    const PanoOutputSpec spec = OutputSpec(true);

    const Exiv2::ExifData exif = OutputExifAt(params.Resolution);
    const Exiv2::XmpData xmp = BuildGPanoXmp();
    const wxString compression =
        OutputCompressionText(extension, params.JpegCompression, params.CompressType);

    QueueSaveJob(spec, exif, xmp, path, compression, static_cast<float>(params.Resolution),
                 params.BitDepth, -1, params.ConvertToCube, params.OpenOutfolder);

    Configuration::SavePanoParamsGroup& out = config->SavePanoParams;
    out.Format = params.Format;
    out.JpegCompression = params.JpegCompression;
    out.WithSimpleBlend = params.WithSimpleBlend;
    out.CompressType = params.CompressType;
    out.ConvertToCube = params.ConvertToCube;
    out.Resolution = params.Resolution;
    out.FilePath = params.FilePath;
    out.SamepathWithSrc = params.SamepathWithSrc;
    out.OpenOutfolder = params.OpenOutfolder;
  });
}

void StitchDocument::RunOutputCommand(const std::function<void()>& body) const {
  try {
    body();
  } catch (const std::exception& e) {
    ShowError(wxGetTranslation(wxString::FromUTF8(e.what())));
  } catch (...) {
    ShowError(_("Unknown Error! Please report this bug to Tavelle, thank you! (Don't forget the "
                "log file at root folder of application.)"));
  }
}

PanoOutputSpec StitchDocument::OutputSpec(bool scale_clip) const {
  PanoOutputSpec spec;
  spec.type = pano_info_.Type;
  spec.littlePlanetFlag = Configuration::Instance()->LittlePlanet.IsMinus90 ? 1 : 0;
  const wxSize size = GetPanoSize();
  spec.width = size.x;
  spec.height = size.y;
  spec.cropWidth = size.x;
  spec.cropHeight = size.y;
  if (scale_clip && pano_info_.Type == 2 && preview_width_ > 0 && preview_height_ > 0) {
    const double sx = static_cast<double>(size.x) / preview_width_;
    const double sy = static_cast<double>(size.y) / preview_height_;
    spec.cropX = static_cast<int>(pano_info_.ClipRect.X * sx);
    spec.cropY = static_cast<int>(pano_info_.ClipRect.Y * sy);
    spec.cropWidth = static_cast<int>(pano_info_.ClipRect.Width * sx);
    spec.cropHeight = static_cast<int>(pano_info_.ClipRect.Height * sy);
  }
  return spec;
}

PanoCreatorStitchImp StitchDocument::MakeCreator() const {
  std::vector<GpuDeviceInfo> gpus;
  if (Configuration::Instance()->Acceleration.PreferUsingGPU) gpus = VelquinApp::GetGpuDevices();
  std::vector<VeroDediOperation> edits;
  if (StitchPreviewSource* preview = Preview()) edits = preview->GetEditOperations();
  return PanoCreatorStitchImp(current_.ImageList, current_.ParamList, current_.ShiftParamList,
                              gpus, current_.CommParam, edits, &data_model_.GetOptimizerParams());
}

Exiv2::ExifData StitchDocument::OutputExifAt(double resolution) const {
  Exiv2::ExifData exif = BuildOutputExif();
  exif["Exif.Image.XResolution"] = static_cast<int32_t>(resolution);
  exif["Exif.Image.YResolution"] = static_cast<int32_t>(resolution);
  return exif;
}

void StitchDocument::QueueSaveJob(const PanoOutputSpec& spec, const Exiv2::ExifData& exif,
                                  const Exiv2::XmpData& xmp, const wxString& path,
                                  const wxString& compression, float resolution, int bit_depth,
                                  int after_save, bool convert_to_cube, bool open_folder) {
  vqShowProgressEvent progress(_("Please wait a moment..."), _("Save Pano"), true, true);
  if (wxView* view = GetFirstView()) view->ProcessEvent(progress);

  const PanoCreatorStitchImp creator = MakeCreator();
  auto job = jobs_->Make<SaveStitchPanoJob>(FirstView(), creator, spec, exif, xmp, path,
                                            compression, resolution, bit_depth, after_save,
                                            convert_to_cube, open_folder);
  if (ceiling_image_.IsOk()) job->SetTopLogo(ceiling_image_, ceil_floor_.CeilDegree);
  if (floor_image_.IsOk()) job->SetBottomLogo(floor_image_, ceil_floor_.FloorDegree);
  AddJob(std::move(job));
}

// The preview's tripod button in a stitch project: the cubic panorama is written as one TIFF
// into the default output folder, and the view opens it as a panorama project when it is done.
void StitchDocument::OnQuickSaveCubic(wxCommandEvent&) {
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

    const PanoOutputSpec spec = OutputSpec(false);

    const int resolution = static_cast<int>(config->SavePanoParams.Resolution);
    const Exiv2::ExifData exif = OutputExifAt(resolution);
    const Exiv2::XmpData xmp = BuildGPanoXmp();
    const wxString compression =
        OutputCompressionText("tif", 0, config->SavePanoParams.CompressType);

    const wxString folder = VelquinApp::GetDefaultOutputDir();
    if (!wxFileName::DirExists(folder) &&
        !wxFileName::Mkdir(folder, 0755, wxPATH_MKDIR_FULL)) {
      throw std::runtime_error("#0002004 Failed to create folder.");
    }
    const wxString path =
        folder + "/unnamed" + wxDateTime::Now().Format("%y%m%d%H%M%S") + ".tif";
    QueueSaveJob(spec, exif, xmp, path, compression, static_cast<float>(resolution), bit_depth,
                 0, false, false);
  });
}

wxString MakeUniquePublishName(const wxString& folder) {
  DIR* dir = folder.empty() ? nullptr : opendir(folder.utf8_string().c_str());
  if (!dir) return "Pano1";
  std::set<std::string> names;
  while (dirent* entry = readdir(dir)) names.insert(entry->d_name);
  closedir(dir);
  for (int n = 1;; ++n) {
    const std::string candidate = "pano" + std::to_string(n);
    if (!names.count(candidate)) return wxString::FromUTF8(candidate.c_str());
  }
}

}  // namespace velquin
