/*
 * Builds the two dialogs and carries their choice back to the owner. Each one creates its controls
 * as children that wxWidgets destroys with the window, so the member pointers are never deleted
 * here. The first dialog answers through the state of its buttons; the second keeps both
 * renderings, swaps the previewed one when the effect changes, and on OK cuts the disc into
 * result_. Both OK handlers skip the event, because the base class's handler is what closes the
 * dialog.
 */
#include "velquin/littleplanet/little_planet_dlgs.h"

#include <wx/busyinfo.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "velquin/littleplanet/little_planet_disc.h"
#include "vqwidgets/controls/custom_button.h"
#include "vqwidgets/imageview/image_agent.h"
#include "vqwidgets/imageview/image_ctrl.h"
#include "vqwidgets/images/named_images.h"

using VQ::Widgets::wxCustomButton;

wxIMPLEMENT_DYNAMIC_CLASS(LittlePlanetSetDlg, wxDialog);

wxBEGIN_EVENT_TABLE(LittlePlanetSetDlg, wxDialog)
  EVT_BUTTON(wxID_OK, LittlePlanetSetDlg::OnOK)
  EVT_CHAR_HOOK(LittlePlanetSetDlg::OnCharHook)
wxEND_EVENT_TABLE()

LittlePlanetSetDlg::LittlePlanetSetDlg() = default;

LittlePlanetSetDlg::LittlePlanetSetDlg(bool nadir, const wxString& title) : nadir_(nadir) {
  Create(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
         "dialog");
  CreateControls();
  Centre(wxBOTH);
}

// Makes only the window; after the default constructor CreateControls has to be called as well,
// whereas LittlePlanetCFSetDlg::Create builds its controls itself.
bool LittlePlanetSetDlg::Create(wxWindow* parent, wxWindowID id, const wxString& title,
                                const wxPoint& position, const wxSize& size, long style,
                                const wxString& name) {
  return wxDialog::Create(parent, id, title, position, size, style, name);
}

// nadir_ has to be set before this runs, since it decides which button starts pressed.
void LittlePlanetSetDlg::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* choice = new wxBoxSizer(wxHORIZONTAL);
  top->Add(choice, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 15);
  // One radio group: the nadir button begins it, the zenith button follows without a group bit.
  nadir_button_ = new wxCustomButton(this, 0, VQ::Widgets::NamedBitmap(VQ::Widgets::kImageNadirBig),
                                     wxDefaultPosition, wxSize(54, 54), VQ::Widgets::vqCB_GROUP,
                                     wxDefaultValidator, VQ::Widgets::kCustomButtonName);
  choice->Add(nadir_button_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  choice->AddSpacer(20);
  zenith_button_ = new wxCustomButton(
      this, 1, VQ::Widgets::NamedBitmap(VQ::Widgets::kImageZenithBig), wxDefaultPosition,
      wxSize(54, 54), VQ::Widgets::vqCB_BITMAP_LEFT, wxDefaultValidator,
      VQ::Widgets::kCustomButtonName);
  choice->Add(zenith_button_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  (nadir_ ? nadir_button_ : zenith_button_)->SetValue(true);

  top->Add(new wxBoxSizer(wxHORIZONTAL), 0, wxALL, 5);
  top->Add(new wxBoxSizer(wxHORIZONTAL), 0, wxALL, 5);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  top->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  ok_button_ = new wxButton(this, wxID_OK, _("OK"));
  buttons->Add(ok_button_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);

  top->Fit(this);
  top->SetSizeHints(this);
  // OnCharHook ends the dialog only when it finds this id; the default escape id is wxID_ANY.
  SetEscapeId(wxID_CANCEL);
}

// False until CreateControls has run, even though nadir_ starts true.
bool LittlePlanetSetDlg::IsNadir() {
  Update();
  return nadir_button_ && nadir_button_->GetValue();
}

void LittlePlanetSetDlg::OnOK(wxCommandEvent& event) {
  Update();
  event.Skip();
}

void LittlePlanetSetDlg::OnCharHook(wxKeyEvent& event) {
  // The GUI library turns Esc into a click on the escape id's button, and there is none.
  if (event.GetKeyCode() == WXK_ESCAPE && IsModal() && GetEscapeId() == wxID_CANCEL)
    EndModal(wxID_CANCEL);
  else
    event.Skip();
}

wxIMPLEMENT_DYNAMIC_CLASS(LittlePlanetCFSetDlg, wxDialog);

wxBEGIN_EVENT_TABLE(LittlePlanetCFSetDlg, wxDialog)
  EVT_COMBOBOX(LittlePlanetCFSetDlg::kEffectId, LittlePlanetCFSetDlg::OnEffectChanged)
  EVT_BUTTON(wxID_OK, LittlePlanetCFSetDlg::OnOK)
wxEND_EVENT_TABLE()

LittlePlanetCFSetDlg::LittlePlanetCFSetDlg() = default;

// Both images are stored before Create runs, because it leads through CreateControls to
// ShowPreview(first_).
LittlePlanetCFSetDlg::LittlePlanetCFSetDlg(wxWindow* parent, const wxImage& first,
                                           const wxImage& second, const wxString& title)
    : first_(first), second_(second) {
  Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
         "dialog");
}

LittlePlanetCFSetDlg::~LittlePlanetCFSetDlg() = default;

bool LittlePlanetCFSetDlg::Create(wxWindow* parent, wxWindowID id, const wxString& title,
                                  const wxPoint& position, const wxSize& size, long style,
                                  const wxString& name) {
  if (!wxDialog::Create(parent, id, title, position, size, style, name)) return false;
  CreateControls();
  Centre(wxBOTH);
  if (image_ctrl_) image_ctrl_->Refresh();
  return true;
}

void LittlePlanetCFSetDlg::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  image_ctrl_ = new VQ::Widgets::vqImageCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(300, 300));
  // Has to come after image_ctrl_ is set, as ShowPreview returns at once without it.
  ShowPreview(first_);
  top->Add(image_ctrl_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);

  auto* row = new wxBoxSizer(wxHORIZONTAL);
  top->Add(row, 0, wxALL, 5);
  row->Add(new wxStaticText(this, wxID_STATIC, _("Visual Effect:")), 0, wxALL, 5);
  const wxString choices[] = {_("Depression Angle"), _("Elevation Angle")};
  effect_box_ = new wxComboBox(this, kEffectId, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               2, choices, wxCB_READONLY | wxCB_DROPDOWN);
  // SetSelection sends no event, so entry 1 has to match the first_ preview shown above. Entry 1
  // must also stay "Elevation Angle": OnEffectChanged goes by the index, OnOK by the text.
  effect_box_->SetSelection(1);
  row->Add(effect_box_, 0, wxALL, 5);
  ok_button_ = new wxButton(this, wxID_OK, _("OK"));
  row->Add(ok_button_, 0, wxALL, 5);
  cancel_button_ = new wxButton(this, wxID_CANCEL, _("Cancel"));
  row->Add(cancel_button_, 0, wxALL, 5);

  top->Fit(this);
  top->SetSizeHints(this);
}

void LittlePlanetCFSetDlg::ShowPreview(const wxImage& image) {
  if (!image_ctrl_) return;
  image_ctrl_->ResetZoom();
  const VQ::Widgets::vqImageAgentImp agent(image);
  image_ctrl_->SetImageAgent(&agent, true);
  image_ctrl_->Refresh();
  const int w = image.IsOk() ? image.GetWidth() : 0, h = image.IsOk() ? image.GetHeight() : 0;
  // Halves are whole pixels: a 401 x 300 image gets centre (200, 150) and radius 150. An invalid
  // image gets a circle of radius 0 at the origin.
  image_ctrl_->SetCircle(double(w / 2), double(h / 2), double(std::min(w, h) / 2));
  image_ctrl_->ShowCircle(true);
  image_ctrl_->SetEditMode(VQ::Widgets::kEditCircle);
  image_ctrl_->Refresh();
}

// Changing the effect also discards an edited circle, since ShowPreview sets it anew.
void LittlePlanetCFSetDlg::OnEffectChanged(wxCommandEvent&) {
  ShowPreview(effect_box_->GetSelection() == 1 ? first_ : second_);
}

void LittlePlanetCFSetDlg::OnOK(wxCommandEvent& event) {
  Update();
  {
    // The notice lives as long as this block, so it is gone before the dialog closes.
    wxBusyInfo busy(_("Generating Image, please wait..."), this);
    const wxImage& chosen = IsElevationEffect(effect_box_->GetValue()) ? first_ : second_;
    // Only the radius is read from the circle, as the cut is centred on the picture. A radius
    // below 0.5 gives side 0 and so an invalid result_, though the dialog still ends with OK.
    result_ = CutLittlePlanetDisc(chosen, image_ctrl_->GetCircle().radius);
  }
  event.Skip();
}
