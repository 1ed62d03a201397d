#pragma once
// The Tools menu's advanced settings: a modal dialog over an AdvancedSettings record that the
// frame fills and, after OK, writes back. It shows the GPU preference and the temporary-files
// folder; the update and blender groups are built and hidden, and still carry, transfer and
// validate their values. GUI thread only.
#include <wx/dialog.h>

#include "velquin/shell/advanced_settings.h"

class wxCheckBox;
class wxDirPickerCtrl;
class wxFileDirPickerEvent;
class wxFilePickerCtrl;
class wxRadioButton;
class wxTextCtrl;

namespace velquin {

class CAdvSetsDlg : public wxDialog {
 public:
  static constexpr int kOwnBlenderId = 6200;
  static constexpr int kSmartBlendId = 6201;
  static constexpr int kTempFolderId = 6202;

  CAdvSetsDlg();
  // `settings` (not owned) outlives the dialog; it changes only through TransferDataFromWindow
  // (OK).
  CAdvSetsDlg(wxWindow* parent, AdvancedSettings* settings, wxWindowID id = wxID_ANY,
              const wxString& title = wxString());
  bool Create(wxWindow* parent, wxWindowID id, const wxString& title);

  bool Validate() override;
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

  wxCheckBox* GetUpdateBox() const { return update_box_; }
  wxCheckBox* GetGpuBox() const { return gpu_box_; }
  wxDirPickerCtrl* GetTempPicker() const { return temp_picker_; }
  wxRadioButton* GetOwnBlenderRadio() const { return own_blender_; }
  wxRadioButton* GetSmartBlendRadio() const { return smartblend_; }
  wxFilePickerCtrl* GetSmartBlendPicker() const { return exe_picker_; }
  wxTextCtrl* GetParamBox() const { return param_box_; }

 private:
  void CreateControls();
  void OnRestoreDefaults(wxCommandEvent& event);
  void OnBlenderChoice(wxCommandEvent& event);
  void OnTempFolderPicked(wxFileDirPickerEvent& event);
  void EnableSmartBlend(bool enable);

  AdvancedSettings* settings_ = nullptr;
  wxCheckBox* update_box_ = nullptr;
  wxCheckBox* gpu_box_ = nullptr;
  wxDirPickerCtrl* temp_picker_ = nullptr;
  wxRadioButton* own_blender_ = nullptr;
  wxRadioButton* smartblend_ = nullptr;
  wxFilePickerCtrl* exe_picker_ = nullptr;
  wxTextCtrl* param_box_ = nullptr;
  bool folder_chosen_ = false;  // the picker's button chose the folder (not typing)

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(CAdvSetsDlg);
  wxDECLARE_EVENT_TABLE();
};

}  // namespace velquin
