/*
 * Prepares publish settings for one panorama, lets a dialog edit them, stores them and builds the
 * publish job. PublishParamsFor works on a copy of Configuration's last settings, so nothing
 * persists until StorePublishParams runs. The caller passes the edited settings on to
 * MakePublishJob inside the request. The dialog function is shared state for the whole run and,
 * while empty, gives way to the real dialog.
 */
#include "velquin/velquindocview/common/publish_commands.h"

#include <wx/docview.h>
#include <wx/intl.h>

#include "publishdialogs/publishdlg/publish_dialog_ids.h"
#include "publishdialogs/publishdlg/publish_panorama_dlg.h"
#include "velquin/app/configuration.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/job_events.h"
#include "velquin/publishjob/publish_stitch_pano_job.h"
#include "velquin/velquindocview/common/doc_jobs.h"

namespace velquin {
namespace {

PublishDialog& Dialog() {
  static PublishDialog dialog;
  return dialog;
}

}  // namespace

PublishParam PublishParamsFor(const PanoOutputSpec& spec, int cropped_hfov, double longitude,
                              double latitude) {
  Configuration* config = Configuration::Instance();
  PublishParam settings = config->LastPublishParam;
  settings.CroppedHfov = cropped_hfov;
  settings.VersionText = VelquinApp::GetVersionNum() + "." + VelquinApp::GetBuildNum();
  // ViewParams is replaced by the list for the type, because the copied settings may stem from a
  // panorama of another type. The default case keeps the copied one.
  switch (spec.type) {
    case 0:
      settings.ProjectionKind = 2;
      settings.General.ViewParams = config->SphereViewParams;
      break;
    case 1:
      settings.ProjectionKind = 3;
      settings.General.ViewParams = config->SphereViewParams;
      break;
    case 2:
      settings.ProjectionKind = 1;
      settings.General.ViewParams = config->CylinderViewParams;
      break;
    default:
      settings.ProjectionKind = 5;
      break;
  }
  settings.General.ControlButtons.MapBtn.MapSettings.Longitude = longitude;
  settings.General.ControlButtons.MapBtn.MapSettings.Latitude = latitude;
  // The crop must already be final in spec: an output 8000 wide cropped to 6000 is published with
  // PanoWidth 6000.
  settings.PanoWidth = spec.cropWidth;
  settings.PanoHeight = spec.cropHeight;
  return settings;
}

void SetPublishDialog(PublishDialog dialog) { Dialog() = std::move(dialog); }

int ShowPublishDialog(wxWindow* parent, const wxString& caption, const wxImage& preview,
                      const wxRect& panorama, PublishParam& settings) {
  if (Dialog()) return Dialog()(parent, caption, preview, panorama, settings);
  PublishPanoramaDlg dialog(parent, settings, wxID_ANY, caption, wxDefaultPosition,
                            wxSize(400, 300));
  dialog.SetPreviewImage(&preview, panorama);
  const int result = dialog.ShowModal();
  // Both OK and kSave take over the user's edits; any other result leaves settings as passed in.
  // The caller needs the returned id to tell the two apart.
  if (result == wxID_OK || result == PublishDlgIds::kSave) settings = dialog.GetPublishParam();
  return result;
}

// Pass the type used to prepare the settings, or the viewer parameters land in the wrong list.
// Type 3 changes only LastPublishParam.
void StorePublishParams(const PublishParam& settings, int type) {
  Configuration* config = Configuration::Instance();
  config->LastPublishParam = settings;
  if (type == 0 || type == 1) config->SphereViewParams = settings.General.ViewParams;
  if (type == 2) config->CylinderViewParams = settings.General.ViewParams;
}

std::unique_ptr<PublishStitchPanoJob> MakePublishJob(DocumentJobs* jobs, wxEvtHandler* handler,
                                                     wxView* view, const PanoCreator& creator,
                                                     const PublishJobRequest& request) {
  vqShowProgressEvent progress(_("Please wait a moment..."), _("Publish Pano"), true, true);
  if (view) view->ProcessEvent(progress);
  const wxString folder = VelquinApp::GetTempDir();
  std::unique_ptr<PublishStitchPanoJob> job =
      jobs ? jobs->Make<PublishStitchPanoJob>(handler, creator, request.spec, folder, 300.0f)
           : std::make_unique<PublishStitchPanoJob>(handler, creator, request.spec, folder,
                                                    300.0f);
  // An image without data is skipped, and its degree is then ignored.
  if (request.ceiling.IsOk()) job->SetTopLogo(request.ceiling, request.ceil_degree);
  if (request.floor.IsOk()) job->SetBottomLogo(request.floor, request.floor_degree);
  job->SetPublishParam(request.settings);
  return job;
}

}  // namespace velquin
