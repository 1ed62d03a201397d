/*
 * Carries the save and share commands from the stored settings to a job or an upload. For a save,
 * a record is filled from Configuration, edited in place by the dialog, written back and turned
 * into a path, and the resulting SaveJobRequest becomes a job. These steps do not call one
 * another, so their order is up to the caller. They share Configuration's SavePanoParams group and
 * one replaceable dialog function. Sharing makes no job here and runs inside a single call.
 */
#include "velquin/velquindocview/common/output_commands.h"

#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <stdexcept>

#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/job_events.h"
#include "velquin/http/share/share_pano_render_params.h"
#include "velquin/http/vq_http_uploader.h"
#include "velquin/panometa/pano_metadata.h"
#include "velquin/savejob/save_stitch_pano_job.h"
#include "velquin/stitchsettings/output_pano_dlg.h"
#include "velquin/velquindocview/common/doc_jobs.h"

namespace velquin {
namespace {

// The static is created on the first call and starts empty, which tests false and so selects the
// real dialog. Returning a reference lets the setter replace it.
OutputDialog& Dialog() {
  static OutputDialog dialog;
  return dialog;
}

}  // namespace

void SetSaveOutputDialog(OutputDialog dialog) { Dialog() = std::move(dialog); }

// Cancelling the real dialog leaves params untouched, because it is assigned only after wxID_OK. A
// scripted dialog works on the caller's record directly, so its edits stay even when it returns
// false.
bool ShowSaveOutputDialog(wxWindow* parent, const wxString& caption, SavePanoParams& params) {
  if (Dialog()) return Dialog()(parent, caption, params);
  OutputPanoDlg dialog(parent, params, caption);
  if (dialog.ShowModal() != wxID_OK) return false;
  params = dialog.GetParams();
  return true;
}

SavePanoParams SaveParamsFromSettings(const wxString& source, bool cubic, int bit_depth) {
  const Configuration::SavePanoParamsGroup& stored = Configuration::Instance()->SavePanoParams;
  SavePanoParams params;
  params.SourcePath = source;
  params.IsCubic = cubic;
  params.Format = stored.Format;
  params.JpegCompression = stored.JpegCompression;
  params.WithSimpleBlend = stored.WithSimpleBlend;
  params.BitDepth = bit_depth;
  params.CompressType = stored.CompressType;
  params.ConvertToCube = stored.ConvertToCube;
  params.Resolution = stored.Resolution;
  params.FileName = "pano_";
  // With SamepathWithSrc a source of "/a/b/c.jpg" gives "/a/b", and the stored folder is ignored.
  params.FilePath = stored.SamepathWithSrc ? wxFileName(source).GetPath() : stored.FilePath;
  params.SamepathWithSrc = stored.SamepathWithSrc;
  params.OpenOutfolder = stored.OpenOutfolder;
  return params;
}

// Source path, cubic flag, bit depth and file name are not written back, since
// SaveParamsFromSettings takes them from its arguments or a constant.
void StoreSaveParams(const SavePanoParams& params) {
  Configuration::SavePanoParamsGroup& out = Configuration::Instance()->SavePanoParams;
  out.Format = params.Format;
  out.JpegCompression = params.JpegCompression;
  out.WithSimpleBlend = params.WithSimpleBlend;
  out.CompressType = params.CompressType;
  out.ConvertToCube = params.ConvertToCube;
  out.Resolution = params.Resolution;
  out.FilePath = params.FilePath;
  out.SamepathWithSrc = params.SamepathWithSrc;
  out.OpenOutfolder = params.OpenOutfolder;
}

wxString PrepareOutputPath(const SavePanoParams& params, wxString& extension) {
  extension = OutputFormatAt(params.Format).extension;
  // Mkdir without wxPATH_MKDIR_FULL makes only the last folder level, so a missing parent also
  // ends in the exception. By then the extension is already set.
  if (!wxFileName::DirExists(params.FilePath) && !wxFileName::Mkdir(params.FilePath, 0755)) {
    throw std::runtime_error("#0002004 Failed to create folder.");
  }
  return params.FilePath + "/" + params.FileName + "." + extension;
}

void ScaleCropFromPreview(PanoOutputSpec& spec, int x, int y, int width, int height,
                          int preview_width, int preview_height) {
  if (preview_width <= 0 || preview_height <= 0) return;
  // The scale comes from the full output size, not the crop, so a repeated call gives the same
  // result. An output width of 1000 on a preview of 400 gives 2.5, and x = 3 becomes 7.5, stored
  // as 7. Position and size are truncated separately: x = 1 and width = 1 become 2 and 2, ending
  // at 4 although the scaled edge is 5.
  const double sx = static_cast<double>(spec.width) / preview_width;
  const double sy = static_cast<double>(spec.height) / preview_height;
  spec.cropX = static_cast<int>(x * sx);
  spec.cropY = static_cast<int>(y * sy);
  spec.cropWidth = static_cast<int>(width * sx);
  spec.cropHeight = static_cast<int>(height * sy);
}

wxString OutputCompressionText(const wxString& extension, int jpeg_quality, int compress_type) {
  // Only "jpg" counts as JPEG here; "jpeg" would fall through to the compress_type tests.
  if (extension.CmpNoCase("jpg") == 0) return wxString::Format("JPEG QUALITY=%d", jpeg_quality);
  if (compress_type == 1) return "DEFLATE";
  if (compress_type == 2) return "PACKBITS";
  return "NONE";
}

// The data is taken by value, so the caller's Exif block keeps its own resolution.
Exiv2::ExifData WithResolution(Exiv2::ExifData exif, double resolution) {
  SetExifResolution(exif, resolution);
  return exif;
}

std::unique_ptr<SaveStitchPanoJob> MakeSaveJob(DocumentJobs* jobs, wxEvtHandler* handler,
                                               wxView* view, const PanoCreator& creator,
                                               const SaveJobRequest& request) {
  vqShowProgressEvent progress(_("Please wait a moment..."), _("Save Pano"), true, true);
  // ProcessEvent runs the handlers before it returns, so the progress request is handled before
  // the job is built. A null view just skips it.
  if (view) view->ProcessEvent(progress);
  const SaveJobRequest& r = request;
  // Both branches must pass the same arguments in the same order; a new job parameter has to be
  // added to each.
  std::unique_ptr<SaveStitchPanoJob> job =
      jobs ? jobs->Make<SaveStitchPanoJob>(handler, creator, r.spec, r.exif, r.xmp, r.path,
                                           r.compression, r.resolution, r.bit_depth, r.save_tag,
                                           r.convert_to_cube, r.open_folder)
           : std::make_unique<SaveStitchPanoJob>(handler, creator, r.spec, r.exif, r.xmp, r.path,
                                                 r.compression, r.resolution, r.bit_depth,
                                                 r.save_tag, r.convert_to_cube, r.open_folder);
  // A default wxImage is not Ok, so a request that leaves ceiling or floor unset gets no patch
  // there.
  if (request.ceiling.IsOk()) job->SetTopLogo(request.ceiling, request.ceil_degree);
  if (request.floor.IsOk()) job->SetBottomLogo(request.floor, request.floor_degree);
  return job;
}

void RunShareCommand(wxWindow* parent, const ShareRequest& request) {
  Configuration* config = Configuration::Instance();
  // Declared before the uploader, which receives its address, so it is destroyed after the
  // uploader.
  SharePanoRenderParams params;
  params.SetPanoInfo(request.spec);
  params.SetPanoCreator(request.creator);
  params.SetLogoImages(true, request.ceiling, request.floor, request.ceil_degree,
                       request.floor_degree);
  params.SetTempFolder(VelquinApp::GetTempDir());
  params.SetSecondFolder(VelquinApp::GetGpuDir());
  params.SetThirdFolder(VelquinApp::GetAppDir());

  VQHttpUploader uploader;
  uploader.AutoLogin = config->UserAutoLogin;
  uploader.SaveCredentials();
  uploader.SetRenderParams(&params);
  uploader.SetUploadNames(VelquinApp::GetProductName(), VelquinApp::GetVersionNum(),
                          VelquinApp::GetBuildNum());
  uploader.CreateProtocol();
  // The type is tested only after the uploader is prepared, so a refused panorama has still been
  // through SaveCredentials and CreateProtocol. This return also skips the write-back of
  // UserAutoLogin.
  if (request.spec.type != 0) {
    UiPrompts::Get().ShowMessage(parent, _("Please share a spherical panoramagram"),
                                 VelquinApp::GetAppTitle(), wxOK | wxCENTRE);
    return;
  }
  uploader.SetCoordinateType(request.skew ? 0 : 2);
  uploader.SetLocation(request.longitude, request.latitude, request.north_pan);
  uploader.Share();
  // Read after Share returns, so the setting takes the value the uploader holds at the end of the
  // flow.
  config->UserAutoLogin = uploader.AutoLogin;
}

}  // namespace velquin
