#pragma once
// The batch layout-conversion dialog, so far as the main frame needs it: made with its parent,
// title and default destination folder, shown modally, destroyed. The conversions themselves
// (types, source list, output format, the conversion job) come with the batch conversion;
// until then the dialog says so. GUI thread only.
#include <wx/dialog.h>
#include <wx/string.h>

class wxStaticText;

namespace velquin {

class CStandardizationDlg : public wxDialog {
 public:
  // Loads the pictures, creates the window and selects the first conversion type.
  CStandardizationDlg(wxWindow* parent, const wxString& title, const wxString& dest_folder);

  // The conversion pictures (none are shipped yet).
  void LoadPictures();
  // Default dialog style; builds the controls, fits and centres.
  bool Create(wxWindow* parent, const wxString& title);
  void InitConversionType();

  const wxString& GetDestFolder() const { return dest_folder_; }

 private:
  wxString dest_folder_;
};

}  // namespace velquin
