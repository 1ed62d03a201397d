#pragma once
// OutputPanoDlg: the modal output settings of a save, around SavePanoPanel, with "Save",
// "Reset" and "Cancel". "Save" closes with wxID_OK only when the panel accepts the name (and
// the user any overwrite); GetParams then returns the accepted record. "Save" is disabled
// while the file name is empty. GUI thread only.
#include <wx/dialog.h>

#include "velquin/stitchsettings/model/save_pano_params.h"

class SavePanoPanel;
class vqNullFilenameEvent;
class wxButton;

class OutputPanoDlg : public wxDialog {
 public:
  OutputPanoDlg();
  OutputPanoDlg(wxWindow* parent, const SavePanoParams& params, const wxString& caption);

  // Creates the dialog with the record it holds.
  bool Create(wxWindow* parent, const wxString& caption);

  const SavePanoParams& GetParams() const { return params_; }
  void SetParams(const SavePanoParams& params) { params_ = params; }
  SavePanoPanel* GetPanel() const { return panel_; }

 private:
  void CreateControls();

  void OnSave(wxCommandEvent& event);
  void OnReset(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void OnNullFilename(vqNullFilenameEvent& event);

  SavePanoParams params_;
  SavePanoPanel* panel_ = nullptr;
  wxButton* save_ = nullptr;
  wxButton* reset_ = nullptr;
  wxButton* cancel_ = nullptr;

  wxDECLARE_EVENT_TABLE();
};
