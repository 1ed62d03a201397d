/*
 * Asks for a lens type with four radio buttons, whose position from 0 to 3 is the type code, the
 * offset of the button's id and the index into labels and pictures. OnLensRadio stores the code at
 * each change. The dialog is meant for ShowModal, and the caller has to check for wxID_OK, because
 * the stored type also changes in a dialog that is then cancelled.
 */
#include "velquin/app/image_type_dlg.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "vqwidgets/images/named_images.h"

namespace {
// The radio buttons' ids, one per lens type from 0.
constexpr int kFirstLensId = 6799;
}  // namespace

ImageTypeDlg::ImageTypeDlg(wxWindow* parent, const wxString& caption, const wxSize& size,
                           const wxString& note)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, size,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* why = new wxStaticText(
      this, wxID_STATIC, note.empty() ? _("EXIF data was not found in the image(s).") : note);
  // A long reason wraps within the dialog's width rather than widening it.
  why->Wrap(390);
  top->Add(why, 0, wxEXPAND | wxALL, 5);
  top->Add(new wxStaticText(this, wxID_STATIC, _("Please select the image type!")), 0,
           wxEXPAND | wxALL, 5);
  const wxString labels[4] = {_("Circular Fisheye"), _("Drum Fisheye"), _("FullFrame Fisheye"),
                              _("Wide-angle/ Normal")};
  const char* const pictures[4] = {
      VQ::Widgets::kImageLensCircularFisheye, VQ::Widgets::kImageLensDrumFisheye,
      VQ::Widgets::kImageLensFullFrameFisheye, VQ::Widgets::kImageLensNormal};
  for (int i = 0; i < 4; ++i) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, wxID_STATIC, VQ::Widgets::NamedBitmap(pictures[i])), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Only the first button starts a group; the other three join it, which makes the four exclude
    // each other.
    auto* radio = new wxRadioButton(this, kFirstLensId + i, labels[i], wxDefaultPosition,
                                    wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    // SetValue sends no event, so this preselection has to match the initial 3 of lens_type_.
    radio->SetValue(i == 3);
    row->Add(radio, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(row, 0, wxEXPAND);
    radio->Bind(wxEVT_RADIOBUTTON, &ImageTypeDlg::OnLensRadio, this);
  }
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* ok = new wxButton(this, wxID_OK, _("&OK"));
  ok->SetDefault();
  buttons->Add(ok, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  top->Add(buttons, 0, wxALIGN_RIGHT);
  SetSizerAndFit(top);
  // Comes after the fit, which settles the size to be centred.
  CentreOnParent();
  // Without a Cancel button the library would take the close box, and Escape, for OK.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndDialog(wxID_CANCEL); });
  // Escape goes through Close() to the handler above and so ends with wxID_CANCEL; other keys are
  // skipped on so that Tab and Enter keep working.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) {
      Close();
    } else {
      event.Skip();
    }
  });
}

void ImageTypeDlg::OnLensRadio(wxCommandEvent& event) {
  // Id 6801, for example, gives 2, the full-frame fisheye.
  lens_type_ = event.GetId() - kFirstLensId;
}
