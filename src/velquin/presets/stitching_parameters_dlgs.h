#pragma once
// The two dialogs of the stitching-parameter presets, opened by the stitch document:
//
// StitchingParametersManageDlg, the preset manager: a list of the presets in the preset folder
// (name, lens type, date, author) with import, export, delete and in-place rename, also from
// a context menu. Every change goes straight to the files, so there is nothing to cancel: the
// close box ends it. The opener sets the preset, import and export folders before ShowModal
// and reads the import and export folders back afterwards.
//
// SaveStitchingParametersDlg names a new preset: it opens with the name part of the proposed
// path, and after OK GetPath is the path to write (same folder and extension), the user
// having agreed to replace a preset of that name.
//
// Typed names are filtered as they are typed and checked whole when committed, so that no
// name can lead outside the preset folder. Every question goes through the prompts in force.
// GUI thread only.
#include <wx/dialog.h>
#include <wx/string.h>

class wxContextMenuEvent;
class wxListCtrl;
class wxListEvent;
class wxTextCtrl;
class wxUpdateUIEvent;

class StitchingParametersManageDlg : public wxDialog {
 public:
  static constexpr int kListId = 0;
  static constexpr int kImportId = 1;
  static constexpr int kExportId = 2;
  static constexpr int kDeleteId = 3;
  static constexpr int kRenameId = 4;

  StitchingParametersManageDlg(wxWindow* parent, const wxString& caption);

  void SetPresetFolder(const wxString& folder) { preset_folder_ = folder; }
  void SetImportFolder(const wxString& folder) { import_folder_ = folder; }
  void SetExportFolder(const wxString& folder) { export_folder_ = folder; }
  const wxString& GetPresetFolder() const { return preset_folder_; }
  const wxString& GetImportFolder() const { return import_folder_; }
  const wxString& GetExportFolder() const { return export_folder_; }

  // Lists the presets of the preset folder, in the order the folder gives them.
  bool TransferDataToWindow() override;

  wxListCtrl* GetList() const { return list_; }
  // Renames the preset of `row` to `text` trimmed; false, after the message, when refused.
  bool RenameRow(long row, const wxString& text);

 private:
  void CreateControls();
  long SelectedRow() const;
  wxString RowText(long row, int column) const;
  void SetRow(long row, const wxString& type, const wxString& date, const wxString& author);
  long AppendRow(const wxString& name, const wxString& type, const wxString& date,
                 const wxString& author);
  std::string CipherKey() const;
  int Ask(const wxString& text, long style);

  void OnImport(wxCommandEvent& event);
  void OnExport(wxCommandEvent& event);
  void OnDelete(wxCommandEvent& event);
  void OnRename(wxCommandEvent& event);
  void OnUpdateNeedsSelection(wxUpdateUIEvent& event);
  void OnBeginLabelEdit(wxListEvent& event);
  void OnEndLabelEdit(wxListEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnCharHook(wxKeyEvent& event);

  wxString preset_folder_;
  wxString import_folder_;
  wxString export_folder_;
  wxListCtrl* list_ = nullptr;

  wxDECLARE_EVENT_TABLE();
};

class SaveStitchingParametersDlg : public wxDialog {
 public:
  SaveStitchingParametersDlg(wxWindow* parent, const wxString& path, const wxString& caption);

  // The proposed path before ShowModal; after OK the path to write.
  const wxString& GetPath() const { return path_; }
  wxTextCtrl* GetNameField() const { return name_; }

  bool TransferDataToWindow() override;
  bool Validate() override;
  bool TransferDataFromWindow() override;

 private:
  void CreateControls();

  wxString path_;
  wxTextCtrl* name_ = nullptr;
};
