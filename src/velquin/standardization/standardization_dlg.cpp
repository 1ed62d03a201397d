#include "velquin/standardization/standardization_dlg.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace velquin {

CStandardizationDlg::CStandardizationDlg(wxWindow* parent, const wxString& title,
                                         const wxString& dest_folder)
    : dest_folder_(dest_folder) {
  LoadPictures();
  Create(parent, title);
  InitConversionType();
}

void CStandardizationDlg::LoadPictures() {}

bool CStandardizationDlg::Create(wxWindow* parent, const wxString& title) {
  if (!wxDialog::Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                        wxDEFAULT_DIALOG_STYLE)) {
    return false;
  }
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(this, wxID_ANY,
                              _("Layout conversion is not available in this build.")),
             0, wxALL, 12);
  sizer->Add(new wxStaticText(this, wxID_ANY,
                              wxString::Format(_("Destination folder: %s"), dest_folder_)),
             0, wxLEFT | wxRIGHT, 12);
  sizer->Add(CreateStdDialogButtonSizer(wxCLOSE), 0, wxALL | wxEXPAND, 12);
  SetEscapeId(wxID_CLOSE);
  SetAffirmativeId(wxID_CLOSE);
  SetSizerAndFit(sizer);
  Centre();
  return true;
}

void CStandardizationDlg::InitConversionType() {}

}  // namespace velquin
