/*
 * Converts between a font and the positions and flags that a small dialog's controls show, and
 * builds that dialog. SetHintStyle turns the font into list entries and flags through
 * HintControlsOf and puts them in the controls. GetHintStyle goes the other way: ShownControls
 * gathers the entries and HintFontOf rebuilds a font from them. Both directions index the same
 * faces_ vector, which CreateControls fills in the order of the face choice, so an entry number
 * means the same face in each. The constructor creates the controls, so both can be called as soon
 * as the dialog exists.
 */
#include "publishdialogs/controlbuttons/hint_set_dlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/fontenum.h>
#include <wx/fontutil.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "publishdialogs/model/hint_style_rules.h"
#include "vqwidgets/controls/toggle_ctrl.h"
#include "vqwidgets/images/named_images.h"

namespace VQ::PublishDialogs {

HintControls HintControlsOf(const wxFont& font, const std::vector<wxString>& faces) {
  HintControls out;
  // An invalid font has no attributes to ask for, so it gives the defaults: -1 for both entries
  // and both flags false.
  if (!font.IsOk()) return out;
  out.face_entry = HintEntryOf(faces, font.GetFaceName());
  out.size_entry = HintSizeEntry(font.GetPointSize());
  // Equality, not a threshold: a wxFONTWEIGHT_SEMIBOLD font leaves the bold flag false, and
  // HintFontOf then writes the normal weight.
  out.bold = font.GetWeight() == wxFONTWEIGHT_BOLD;
  out.italic = font.GetStyle() == wxFONTSTYLE_ITALIC;
  return out;
}

wxFont HintFontOf(const HintControls& controls, const std::vector<wxString>& faces,
                  const wxFont& font) {
  // Through the native description: wxFont::SetFaceName would make the font invalid for a
  // face the system does not list, and the empty face of "no entry" is one.
  const wxFont base = font.IsOk() ? font : wxFont(wxFontInfo(kHintFallbackPoints));
  // A copy, because the description behind the pointer belongs to the font object. Only the four
  // attributes set below change; the rest of the copy carries over from the base font.
  wxNativeFontInfo info = *base.GetNativeFontInfo();
  info.SetFaceName(HintFaceOfEntry(faces, controls.face_entry));
  info.SetPointSize(HintPointsOfEntry(controls.size_entry));
  info.SetStyle(controls.italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
  info.SetWeight(controls.bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
  return wxFont(info);
}

}  // namespace VQ::PublishDialogs

namespace {

// Nested use adds up: a control added this way to a row added this way starts 10 pixels from the
// dialog's edge, 5 for the row and 5 for itself.
wxSizerFlags Centred() { return wxSizerFlags(0).Centre().Border(wxALL, 5); }

}  // namespace

vqkHintSetDlg::vqkHintSetDlg(wxWindow* parent, const wxString& title, const wxString& name) {
  // The base was default-constructed, so the window comes into being here; the controls need it as
  // their parent and must come after.
  Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, name);
  CreateControls();
  Centre(wxBOTH);
}

void vqkHintSetDlg::CreateControls() {
  namespace W = VQ::Widgets;
  auto* top = new wxBoxSizer(wxVERTICAL);
  // The dialog owns this sizer from here on, and the rows added to it go with it, so nothing here
  // is deleted by hand.
  SetSizer(top);

  auto* font_row = new wxBoxSizer(wxHORIZONTAL);
  top->Add(font_row, Centred());
  font_row->Add(new wxStaticBitmap(this, wxID_ANY, W::NamedBitmap(W::kImageHintLetter),
                                   wxDefaultPosition, wxDefaultSize, 0, "staticBitmap"),
                Centred());
  faces_.clear();
  // The false asks for faces of every kind, not only the fixed-width ones.
  for (const wxString& face : wxFontEnumerator::GetFacenames(wxFONTENCODING_SYSTEM, false)) {
    faces_.push_back(face);
  }
  wxArrayString face_entries;
  for (const wxString& face : faces_) face_entries.Add(face);
  // Without wxCB_SORT the choice keeps the order of faces_. A sorted choice would number its
  // entries differently, and the dialog would load and return the wrong faces.
  faceChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(100, -1), face_entries, 0,
                            wxDefaultValidator, "choice");
  font_row->Add(faceChoice, Centred());
  wxArrayString size_entries;
  for (const wxString& size : VQ::PublishDialogs::HintPointSizes()) size_entries.Add(size);
  sizeChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(50, -1), size_entries, 0,
                            wxDefaultValidator, "choice");
  font_row->Add(sizeChoice, Centred());
  textColourPicker = new wxColourPickerCtrl(this, wxID_ANY, *wxBLACK, wxDefaultPosition,
                                            wxDefaultSize, wxCLRP_DEFAULT_STYLE,
                                            wxDefaultValidator, "colourpicker");
  font_row->Add(textColourPicker, Centred());
  boldToggle = new wxCustomToggleCtrl(this, wxID_ANY, W::NamedBitmap(W::kImageHintBold),
                                      wxNullBitmap, wxDefaultPosition, wxSize(25, -1),
                                      "customToggle");
  font_row->Add(boldToggle, Centred());
  italicToggle = new wxCustomToggleCtrl(this, wxID_ANY, W::NamedBitmap(W::kImageHintItalic),
                                        wxNullBitmap, wxDefaultPosition, wxSize(25, -1),
                                        "customToggle");
  font_row->Add(italicToggle, Centred());

  auto* colour_row = new wxBoxSizer(wxHORIZONTAL);
  top->Add(colour_row, Centred());
  colour_row->Add(new wxStaticText(this, wxID_ANY, _("Border Color:")), Centred());
  borderColourPicker = new wxColourPickerCtrl(this, wxID_ANY, *wxBLACK, wxDefaultPosition,
                                              wxDefaultSize, wxCLRP_DEFAULT_STYLE,
                                              wxDefaultValidator, "colourpicker");
  colour_row->Add(borderColourPicker, Centred());
  colour_row->Add(new wxStaticText(this, wxID_ANY, _("Background Color:")), Centred());
  backgroundColourPicker = new wxColourPickerCtrl(this, wxID_ANY, *wxBLACK, wxDefaultPosition,
                                                  wxDefaultSize, wxCLRP_DEFAULT_STYLE,
                                                  wxDefaultValidator, "colourpicker");
  colour_row->Add(backgroundColourPicker, Centred());

  auto* buttons = new wxStdDialogButtonSizer;
  buttons->AddButton(new wxButton(this, wxID_OK, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  0, wxDefaultValidator, "button"));
  buttons->AddButton(new wxButton(this, wxID_CANCEL, wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, 0, wxDefaultValidator, "button"));
  // Realize puts the buttons in the platform's order and must follow the last AddButton.
  buttons->Realize();
  top->Add(buttons, Centred());
  // Fitting needs every row in place, and the constructor centres the dialog afterwards, so that
  // it centres the final size.
  top->Fit(this);
}

bool vqkHintSetDlg::SetHintStyle(const wxFont& font, const wxColour& text_colour,
                                 const wxColour& border_colour,
                                 const wxColour& background_colour) {
  const VQ::PublishDialogs::HintControls shown = VQ::PublishDialogs::HintControlsOf(font, faces_);
  // A face or size not offered keeps the choice as it is.
  if (shown.face_entry >= 0) faceChoice->SetSelection(shown.face_entry);
  if (shown.size_entry >= 0) sizeChoice->SetSelection(shown.size_entry);
  textColourPicker->SetColour(text_colour);
  // The toggles are set in any case, so an invalid font, which leaves both choices alone, still
  // clears bold and italic.
  boldToggle->SetValue(shown.bold);
  italicToggle->SetValue(shown.italic);
  borderColourPicker->SetColour(border_colour);
  backgroundColourPicker->SetColour(background_colour);
  return true;
}

// With nothing selected wxChoice gives wxNOT_FOUND, which is -1, the same value HintControls uses
// for no entry, so the selections need no translation.
VQ::PublishDialogs::HintControls vqkHintSetDlg::ShownControls() const {
  VQ::PublishDialogs::HintControls shown;
  shown.face_entry = faceChoice->GetSelection();
  shown.size_entry = sizeChoice->GetSelection();
  shown.bold = boldToggle->GetValue();
  shown.italic = italicToggle->GetValue();
  return shown;
}

// The font is read as well as written: it is the base whose remaining attributes survive. Passing
// an underlined font while the bold toggle is down gives back an underlined bold one, so a caller
// passes the font it loaded rather than a blank one.
bool vqkHintSetDlg::GetHintStyle(wxFont& font, wxColour& text_colour, wxColour& border_colour,
                                 wxColour& background_colour) const {
  font = VQ::PublishDialogs::HintFontOf(ShownControls(), faces_, font);
  text_colour = textColourPicker->GetColour();
  border_colour = borderColourPicker->GetColour();
  background_colour = backgroundColourPicker->GetColour();
  return true;
}
