#pragma once
// RawDirectory: the small modal dialog in which the user picks a writable folder for the
// intermediate files of RAW photo decoding. It shows an explanation, the folder, whether it may
// be used ("Permitted" or "Forbidden"), a "Select" button that opens the folder chooser, and
// OK and Cancel; OK is shown only while the folder is writable. After OK, GetFolder is the
// result. GUI thread only.
#include <wx/dialog.h>
#include <wx/translation.h>

#include <functional>

class wxButton;
class wxStaticText;
class wxTextCtrl;

namespace VQ::Widgets {

// Ids of the dialog and its controls (OK and Cancel have the standard ids).
constexpr int kRawDirectoryDialogId = 10000;
constexpr int kRawDirectoryTextId = 10001;  // both the explanation and the folder field
constexpr int kRawDirectoryStateId = 10006;
constexpr int kRawDirectorySelectId = 16074;
inline constexpr const char kRawDirectoryExplanation[] = wxTRANSLATE(
    "For RAW image types,we need a folder that can be written as an intermediate directory.");

class RawDirectory : public wxDialog {
 public:
  // Asks for a folder, starting at `start`: true with the choice, false when cancelled.
  using FolderChooser = std::function<bool(const wxString& start, wxString* chosen)>;

  RawDirectory() = default;
  // The whole dialog at once: no parent, id 10000, centred on the screen.
  RawDirectory(const wxString& folder, const wxString& title, const wxSize& size);
  // In two steps: the window now; then SetFolder and CreateControls, which yield the same
  // dialog.
  RawDirectory(wxWindow* parent, wxWindowID id, const wxString& title,
               const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = kRawDirectoryStyle, const wxString& name = "dialog");
  bool Create(wxWindow* parent, wxWindowID id, const wxString& title,
              const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = kRawDirectoryStyle, const wxString& name = "dialog");

  void SetFolder(const wxString& folder) { folder_ = folder; }
  const wxString& GetFolder() const { return folder_; }
  // Builds the controls for the current folder, fits and centres the dialog.
  void CreateControls();

  // Replaces the folder chooser (tests; the default is the GUI library's folder dialog).
  void SetFolderChooser(FolderChooser chooser) { chooser_ = std::move(chooser); }
  // What "Select" does.
  void SelectFolder();

  wxStaticText* GetStateLabel() const { return state_; }
  wxTextCtrl* GetFolderText() const { return folder_text_; }
  wxTextCtrl* GetExplanationText() const { return explanation_; }
  wxButton* GetSelectButton() const { return select_; }
  wxButton* GetOkButton() const { return ok_; }

  static constexpr long kRawDirectoryStyle =
      wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;

 private:
  void ShowState();
  void OnSelect(wxCommandEvent& event);

  wxTextCtrl* explanation_ = nullptr;
  wxStaticText* state_ = nullptr;
  wxTextCtrl* folder_text_ = nullptr;
  wxButton* select_ = nullptr;
  wxButton* ok_ = nullptr;
  wxString folder_;
  FolderChooser chooser_;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(RawDirectory);
  wxDECLARE_EVENT_TABLE();
};

}  // namespace VQ::Widgets
