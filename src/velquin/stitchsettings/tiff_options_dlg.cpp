/*
 * Lays out two labelled drop-downs above OK and Cancel, and turns the chosen depth entry back into
 * a number of bits. The depth passed to the constructor decides which entries are listed, which
 * one is preselected and how an index is read back later. Compression is not interpreted here: the
 * opener works with the bare index through the choice control.
 */
#include "velquin/stitchsettings/tiff_options_dlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "velquin/stitchsettings/model/output_rules.h"

TiffOptionsDlg::TiffOptionsDlg(wxWindow* parent, int bit_depth, const wxString& caption)
    : given_depth_(bit_depth) {
  // Command events stop at the dialog instead of climbing to the parent's handlers.
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  wxDialog::Create(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
  grid->AddGrowableCol(1);
  top->Add(grid, 1, wxEXPAND | wxALL, 5);

  grid->Add(new wxStaticText(this, wxID_STATIC, _("Bit Depth:")), 0,
            wxALIGN_CENTER_VERTICAL | wxALL, 5);
  wxArrayString depths;
  for (const int depth : velquin::TiffDepthEntries(bit_depth)) {
    // Any depth other than 32 or 16 gets the 8-bit label.
    depths.Add(depth == 32 ? _("32bits") : depth == 16 ? _("16bits") : _("8bits"));
  }
  bit_depth_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, depths);
  bit_depth_->SetSelection(velquin::TiffDepthSelection(bit_depth));
  grid->Add(bit_depth_, 1, wxEXPAND | wxALL, 5);

  grid->Add(new wxStaticText(this, wxID_STATIC, _("Compression:")), 0,
            wxALIGN_CENTER_VERTICAL | wxALL, 5);
  const wxString compressions[] = {_("None"), _("Deflate"), _("Packbits")};
  compression_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 3, compressions);
  compression_->SetSelection(0);
  grid->Add(compression_, 1, wxEXPAND | wxALL, 5);

  auto* buttons = new wxStdDialogButtonSizer;
  auto* ok = new wxButton(this, wxID_OK, _("&OK"));
  ok->SetDefault();
  buttons->AddButton(ok);
  buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
  buttons->Realize();
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);

  SetSizerAndFit(top);
  CentreOnParent();
}

// An index has a meaning only together with the depth that filled the list, so the lookup uses the
// constructor's value and not a current setting of the opener.
int TiffOptionsDlg::GetBitDepth() const {
  return velquin::TiffDepthOfEntry(given_depth_, bit_depth_->GetSelection());
}
