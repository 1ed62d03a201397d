#pragma once
// The lens-type dialog: four choices, each beside a sample photo taken with that lens,
// "Wide-angle/ Normal" preselected, and OK; its window's close box cancels. The choice is the
// lens type code (0 circular fisheye, 1 drum fisheye, 2 full-frame fisheye, 3 wide-angle or
// normal). GUI thread.
#include <wx/dialog.h>

class ImageTypeDlg : public wxDialog {
 public:
  // `note` says why the dialog asks; empty: the Exif data was not found.
  ImageTypeDlg(wxWindow* parent, const wxString& caption, const wxSize& size,
               const wxString& note = wxString());

  int GetLensType() const { return lens_type_; }

 private:
  void OnLensRadio(wxCommandEvent& event);

  int lens_type_ = 3;
};
