#pragma once
// SavePanoPanel: the output settings of one save (format, JPEG quality, TIFF bit depth and
// compression, dots per inch, cube faces, file name, folder and options) inside the output
// dialog. It edits a copy of the record, which changes only through TransferToParams and
// SetParams; it tells its parent whether the file name is empty by posting
// vqNullFilenameEvent. GUI thread only.
#include <wx/panel.h>

#include "velquin/stitchsettings/model/save_pano_presenter.h"

class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxSizer;
class wxSlider;
class wxStaticBoxSizer;
class wxTextCtrl;

namespace VQ::Widgets {
class vqHyperlinkCtrl;
class vqHyperlinkEvent;
class wxCustomButton;
}  // namespace VQ::Widgets

class SavePanoPanel : public wxPanel, private velquin::SavePanoView {
 public:
  SavePanoPanel();
  SavePanoPanel(wxWindow* parent, const SavePanoParams& params);

  // Creates the panel with the record it holds.
  bool Create(wxWindow* parent);

  SavePanoParams GetParams() const { return presenter_.params(); }
  // Replaces the record without touching the controls.
  void SetParams(const SavePanoParams& params) { presenter_.SetParams(params); }
  // The name check and the overwrite question, then every control into the record; false
  // (the record unchanged) when the dialog is to stay open.
  bool TransferToParams() { return presenter_.TransferToParams(); }
  // Shows the record again in every control, with the next free file name.
  void ResetControls() { presenter_.ResetControls(); }

 private:
  void CreateControls();

  void OnFormatChoice(wxCommandEvent& event);
  void OnTiffOptions(VQ::Widgets::vqHyperlinkEvent& event);
  void OnBrowseFolder(wxCommandEvent& event);
  void OnFileNameText(wxCommandEvent& event);
  void OnSamePathCheck(wxCommandEvent& event);
  void OnQualityText(wxCommandEvent& event);
  void OnQualitySlider(wxCommandEvent& event);
  void OnQualityPreset(wxCommandEvent& event);

  // velquin::SavePanoView
  int FormatSelection() const override;
  void SelectFormat(int format) override;
  void ShowFormatRows(bool quality, bool bit_depth) override;
  void SetExtensionText(const wxString& text) override;
  wxString QualityText() const override;
  void SetQualityText(const wxString& text, bool raise_event) override;
  int QualitySlider() const override;
  void SetQualitySlider(int level) override;
  void SelectQualityPreset(int preset) override;
  void SetBitDepthLabel(const wxString& label) override;
  bool CubeChecked() const override;
  void SetCube(bool checked, bool enabled) override;
  wxString DpiText() const override;
  void SetDpiText(const wxString& text) override;
  wxString FileNameText() const override;
  void SetFileNameText(const wxString& text) override;
  wxString FolderText() const override;
  void SetFolderText(const wxString& text) override;
  void EnableBrowse(bool enable) override;
  bool SamePathChecked() const override;
  void SetSamePath(bool checked) override;
  bool OpenFolderChecked() const override;
  void SetOpenFolder(bool checked) override;
  void PostFileNameEmpty(bool empty) override;
  bool AskTiffOptions(int& bit_depth, int& compression) override;
  wxString AskFolder(const wxString& message, const wxString& start) override;
  int Ask(const wxString& text, long style) override;

  velquin::SavePanoPresenter presenter_;
  wxComboBox* format_ = nullptr;
  wxStaticBoxSizer* format_group_ = nullptr;
  wxSizer* quality_rows_ = nullptr;
  wxSizer* bit_depth_row_ = nullptr;
  wxTextCtrl* quality_ = nullptr;
  wxChoice* quality_preset_ = nullptr;
  wxSlider* quality_slider_ = nullptr;
  VQ::Widgets::vqHyperlinkCtrl* bit_depth_ = nullptr;
  wxCheckBox* cube_ = nullptr;
  wxTextCtrl* dpi_ = nullptr;
  wxTextCtrl* file_name_ = nullptr;
  wxTextCtrl* extension_ = nullptr;
  wxTextCtrl* folder_ = nullptr;
  VQ::Widgets::wxCustomButton* browse_ = nullptr;
  wxCheckBox* same_path_ = nullptr;
  wxCheckBox* open_folder_ = nullptr;

  wxDECLARE_EVENT_TABLE();
};
