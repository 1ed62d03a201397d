#pragma once
// The batch layout-conversion dialog ("Standardization"): the user picks one of five
// conversion types, a list of source files, a destination folder, an output format and a JPEG
// quality, and presses "Convert". The dialog checks the inputs, makes the run's folder, cuts
// the list into groups and queues one StandardizationJob; the job's events then drive the
// progress dialog, the run's log and the end of the run (the folder opens). The dialog stays
// open after a run, its list kept. GUI thread only.
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/datetime.h>
#include <wx/dialog.h>
#include <wx/string.h>

class wxBoxSizer;
class wxButton;
class wxChoice;
class wxComboBox;
class wxListBox;
class wxRadioButton;
class wxStaticBitmap;
class wxTextCtrl;
class vqTransactionBeginEvent;
class vqTransactionOverEvent;
class vqTaskOverEvent;
class vqTaskProgressEvent;

namespace VQ::Widgets {
class vqProgressDialog;
class vqSpinCtrl;
}  // namespace VQ::Widgets

namespace velquin {

class DirIsNotWritableExcep {};

class CStandardizationDlg : public wxDialog {
 public:
  enum {
    ID_TYPE = 6900,
    ID_CONVERT = 6901,
    ID_ADD = 6903,
    ID_DEL = 6904,
    ID_OPTION_1 = 6905,
    ID_OPTION_2 = 6906,
    ID_OPTION_3 = 6907,
    ID_BROWSE = 6908,
    ID_SOURCES = 6909
  };

  CStandardizationDlg();
  // Loads the pictures, creates the window and selects the first conversion type.
  CStandardizationDlg(wxWindow* parent, const wxString& title, const wxString& dest_folder);
  ~CStandardizationDlg() override;

  // The nine pictures from the resource folder's "standardization" folder; a missing one
  // stays empty.
  void LoadPictures();
  bool Create(wxWindow* parent, const wxString& title);
  void InitConversionType();

  const wxString& GetDestFolder() const { return dest_folder_; }
  const std::vector<wxString>& GetSourceFiles() const { return source_files_; }
  // The pictures shown: the cube picture's index, and the option pictures' indexes.
  int GetCubePictureIndex() const { return cube_picture_index_; }
  std::array<int, 3> GetOptionPictureIndexes() const { return option_picture_indexes_; }
  bool IsOptionColumnShown() const;
  bool IsRunning() const { return static_cast<bool>(run_token_); }
  // The running job's cancel token; null between runs.
  const std::shared_ptr<std::atomic<bool>>& GetRunToken() const { return run_token_; }

  // The time that names a run's folder (tests); null: the local time now.
  static void SetClockForTesting(std::function<wxDateTime()> clock);

 private:
  void CreateControls();
  void UpdatePictures(int type);
  void UpdateDeleteButton();
  void RefillSourceList();
  int CheckedOption() const;
  void ShowMessage(const wxString& text);

  void OnConversionTypeChanged(wxCommandEvent& event);
  void OnAddImages(wxCommandEvent& event);
  void OnDeleteImages(wxCommandEvent& event);
  void OnConvert(wxCommandEvent& event);
  void OnBrowseDestination(wxCommandEvent& event);
  void OnOptionSelected(wxCommandEvent& event);
  void OnSourceSelected(wxCommandEvent& event);
  void OnTransactionBegin(vqTransactionBeginEvent& event);
  void OnTransactionOver(vqTransactionOverEvent& event);
  void OnTaskProgress(vqTaskProgressEvent& event);
  void OnTaskOver(vqTaskOverEvent& event);

  wxBoxSizer* picture_row_ = nullptr;
  wxBoxSizer* option_column_ = nullptr;
  wxStaticBitmap* cube_picture_ = nullptr;
  std::array<wxStaticBitmap*, 3> option_pictures_{};
  wxChoice* type_choice_ = nullptr;
  wxListBox* source_list_ = nullptr;
  wxTextCtrl* dest_field_ = nullptr;
  wxComboBox* format_box_ = nullptr;
  VQ::Widgets::vqSpinCtrl* quality_spin_ = nullptr;
  wxButton* del_button_ = nullptr;
  VQ::Widgets::vqProgressDialog* progress_ = nullptr;
  std::array<wxBitmap, 9> pictures_;
  std::array<wxRadioButton*, 3> option_radios_{};
  int current_type_ = -1;
  int option_of_type3_ = 0;
  int option_of_type4_ = 0;
  std::vector<wxString> source_files_;
  wxString dest_folder_;
  int cube_picture_index_ = 0;
  std::array<int, 3> option_picture_indexes_{{3, 4, 5}};
  // The running job's cancel token; null between runs, so late progress is ignored.
  std::shared_ptr<std::atomic<bool>> run_token_;

  wxDECLARE_DYNAMIC_CLASS(CStandardizationDlg);
  wxDECLARE_EVENT_TABLE();
};

// The file-dialog wildcard of "Add": the image filters, with every pattern matching either
// case ("*.[jJ][pP][gG]").
wxString StandardizationWildcard();

}  // namespace velquin
