/*
 * Fills publish settings from a PublishSource, shows them in a dialog and writes the result back
 * to Configuration. The source carries plain numbers, so no output spec is needed. Each call to
 * PublishSettingsFor starts from the last stored settings, which makes StorePublishSettings the
 * step that carries the user's choices to the next publish.
 */
#include "velquin/velquindocview/common/publish_settings.h"

#include "publishdialogs/publishdlg/publish_panorama_dlg.h"
#include "velquin/app/configuration.h"
#include "velquin/app/velquin_app.h"

namespace velquin {

namespace {

PublishDialog& Dialog() {
  static PublishDialog dialog;
  return dialog;
}

}  // namespace

PublishParam PublishSettingsFor(const PublishSource& source) {
  Configuration* config = Configuration::Instance();
  PublishParam settings = config->LastPublishParam;
  settings.CroppedHfov = source.croppedHfov;
  // The parts are joined with a dot: "3.1" and "25" give "3.1.25".
  settings.VersionText = VelquinApp::GetVersionNum() + "." + VelquinApp::GetBuildNum();
  switch (source.type) {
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
  // The reference points into the local copy, so these writes reach the returned settings and not
  // Configuration.
  ControlBtnMap::Settings& map = settings.General.ControlButtons.MapBtn.MapSettings;
  map.Longitude = source.longitude;
  map.Latitude = source.latitude;
  settings.PanoWidth = source.width;
  settings.PanoHeight = source.height;
  return settings;
}

void StorePublishSettings(const PublishParam& settings, int type) {
  Configuration* config = Configuration::Instance();
  config->LastPublishParam = settings;
  if (type == 0 || type == 1) config->SphereViewParams = settings.General.ViewParams;
  // Types 0 and 1 share the sphere list, so an edit made for one appears for the other; cylinder
  // edits stay apart.
  if (type == 2) config->CylinderViewParams = settings.General.ViewParams;
}

void SetPublishDialog(PublishDialog dialog) { Dialog() = std::move(dialog); }

int ShowPublishDialog(wxWindow* parent, const wxString& caption, const wxImage& preview,
                      const wxRect& panorama, PublishParam& settings) {
  if (Dialog()) return Dialog()(parent, caption, preview, panorama, settings);
  PublishPanoramaDlg dialog(parent, settings, wxID_ANY, caption, wxDefaultPosition,
                            wxSize(400, 300));
  dialog.SetPreviewImage(&preview, panorama);
  const int result = dialog.ShowModal();
  if (result == wxID_OK || result == PublishDlgIds::kSave) settings = dialog.GetPublishParam();
  return result;
}

}  // namespace velquin
