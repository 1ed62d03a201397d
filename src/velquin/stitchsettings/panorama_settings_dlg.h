#pragma once
// PanoramaSettingsDlg: the panorama project's correction of its imported panorama's kind:
// keep the type or declare it cylindrical, with the horizontal angle it covers ("Panfov",
// whole degrees). The opener reads the type and pan field of view after OK. GUI thread only.
#include <wx/dialog.h>

#include <utility>

#include "velquin/stitchsettings/model/pano_settings_rules.h"

class wxChoice;
class wxSpinCtrl;

class PanoramaSettingsDlg : public wxDialog {
 public:
  // `type_and_pan_fov`: the document's panorama type (0 to 3) and pan field of view.
  PanoramaSettingsDlg(wxWindow* parent, const std::pair<int, int>& type_and_pan_fov,
                      const wxString& caption);

  // The type and pan field of view: as opened until OK replaces them.
  std::pair<int, int> GetTypeAndPanFov() const { return {type_, pan_fov_}; }

 private:
  void ShowSpin(const velquin::PanSpinState& state);
  void OnTypeChoice(wxCommandEvent& event);
  void OnOK(wxCommandEvent& event);

  velquin::PanoSettingsRules rules_;
  int type_ = 0;
  int pan_fov_ = 360;
  wxChoice* type_choice_ = nullptr;
  wxSpinCtrl* pan_ = nullptr;

  wxDECLARE_EVENT_TABLE();
};
