/*
 * The window side of PanoTypePresenter: radio, menu and text events become presenter calls, and
 * the presenter answers through the private view methods that set the controls. Document data
 * takes another way, as events the panel sends through its own handler: a query comes back filled
 * in and is copied into a PanoInfo, and changes go out the same way. Button and menu ids are a
 * first id plus the type or preset number, so the numbering ties the tables, the menus and the
 * handlers together. Create has to run before a refresh or a language change, because the control
 * pointers are null until then.
 */
#include "velquin/stitchsettings/pano_type_panel.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valnum.h>

#include "velquin/events/doc_events.h"
#include "velquin/stitchsettings/stitch_settings_ids.h"
#include "vqwidgets/images/named_images.h"

namespace Ids = velquin::PanoTypeIds;

namespace {

// Indexed by type number, so the order must match TypeLabel: 0 spherical, 1 cubic, 2 cylindrical,
// 3 little planet.
const char* const kTypePictures[4] = {
    VQ::Widgets::kImagePanoTypeSpherical, VQ::Widgets::kImagePanoTypeCubic,
    VQ::Widgets::kImagePanoTypeCylindrical, VQ::Widgets::kImagePanoTypeLittlePlanet};

wxString TypeLabel(int type) {
  switch (type) {
    case 1: return _("Cubic Panorama");
    case 2: return _("Cylindrical Panorama");
    case 3: return _("LittlePlanet Panorama");
    default: return _("Spherical Panorama");
  }
}

// The down-pointing triangle is part of the label text, so whoever changes the label has to set
// the whole string again.
wxString RecommendedLabel() { return _("Recommended") + " " + wxString(wxUniChar(0x25BC)); }
wxString CustomLabel() { return _("Custom") + " " + wxString(wxUniChar(0x25BC)); }

}  // namespace

// One range serves the type buttons and the two centre buttons, so all their ids must lie from
// kFirstType to kZenith. The handler need not know which was pressed, as the presenter can read
// both groups through the view.
wxBEGIN_EVENT_TABLE(PanoTypePanel, wxPanel)
  EVT_COMMAND_RANGE(Ids::kFirstType, Ids::kZenith, wxEVT_RADIOBUTTON, PanoTypePanel::OnTypeRadio)
  EVT_BUTTON(Ids::kRecommended, PanoTypePanel::OnRecommended)
  EVT_TEXT(Ids::kHeight, PanoTypePanel::OnHeightText)
  EVT_MENU_RANGE(Ids::kFirstPreset, Ids::kLastPreset, PanoTypePanel::OnPresetMenu)
  EVT_UPDATE_UI_RANGE(Ids::kNadir, Ids::kZenith, PanoTypePanel::OnUpdateNadirZenith)
  EVT_UPDATE_UI_RANGE(Ids::kFirstType, Ids::kFirstType + 3, PanoTypePanel::OnUpdateOwnControl)
  EVT_UPDATE_UI_RANGE(Ids::kRecommended, Ids::kHeight, PanoTypePanel::OnUpdateOwnControl)
wxEND_EVENT_TABLE()

PanoTypePanel::PanoTypePanel() = default;

PanoTypePanel::PanoTypePanel(wxWindow* parent) { Create(parent); }

// The panel must leave the subject's list before it dies, or the next language change would call a
// destroyed object. The Exists test covers a subject that is already gone.
PanoTypePanel::~PanoTypePanel() {
  if (LanguageSubject::Exists()) LanguageSubject::Instance()->Detach(this);
}

bool PanoTypePanel::Create(wxWindow* parent) {
  wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                  wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
  CreateControls();
  // Attached only after the controls exist, because DynamicLang writes to them without null
  // checks.
  LanguageSubject::Instance()->Attach(this);
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  return true;
}

void PanoTypePanel::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  top->Add(new wxStaticText(this, wxID_STATIC, _("Please re-stitch after changing type.")), 0,
           wxEXPAND | wxBOTTOM, 5);

  for (int type = 0; type < 4; ++type) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, wxID_STATIC, VQ::Widgets::NamedBitmap(kTypePictures[type])),
             0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // wxRB_GROUP on type 0 opens a group that the next three buttons join, so one choice clears
    // the others.
    type_buttons_[type] = new wxRadioButton(this, Ids::kFirstType + type, TypeLabel(type),
                                            wxDefaultPosition, wxDefaultSize,
                                            type == 0 ? wxRB_GROUP : 0);
    row->Add(type_buttons_[type], 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(row, 0, wxEXPAND);
  }

  auto* centres = new wxFlexGridSizer(2, 3, 5, 0);
  // Opens a second group. Without the flag this button would join the type buttons, and choosing a
  // centre would clear the type.
  nadir_ = new wxRadioButton(this, Ids::kNadir, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxRB_GROUP);
  centres->Add(nadir_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 30);
  centres->Add(new wxStaticBitmap(this, wxID_STATIC, VQ::Widgets::NamedBitmap(VQ::Widgets::kImageNadir)),
               0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
  nadir_label_ = new wxStaticText(this, wxID_STATIC, _("nadir"));
  centres->Add(nadir_label_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
  zenith_ = new wxRadioButton(this, Ids::kZenith, wxEmptyString);
  centres->Add(zenith_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 30);
  centres->Add(new wxStaticBitmap(this, wxID_STATIC, VQ::Widgets::NamedBitmap(VQ::Widgets::kImageZenith)),
               0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
  zenith_label_ = new wxStaticText(this, wxID_STATIC, _("zenith"));
  centres->Add(zenith_label_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
  top->Add(centres, 0);

  // The text for 0 by 0 stands until the presenter supplies a real size.
  preview_ = new wxStaticText(this, wxID_STATIC, velquin::PanoTypePresenter::PreviewText(0, 0));
  top->Add(preview_, 0, wxEXPAND | wxALL, 5);

  auto* output = new wxBoxSizer(wxHORIZONTAL);
  output_size_label_ = new wxStaticText(this, wxID_STATIC, _("Output Size:"));
  output->Add(output_size_label_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  recommended_ = new wxButton(this, Ids::kRecommended, RecommendedLabel());
  output->Add(recommended_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  top->Add(output, 0, wxALIGN_CENTER_HORIZONTAL);

  auto* sizes = new wxFlexGridSizer(2, 2, 0, 0);
  // An unsigned type keeps out a minus sign as well as letters. Each text control clones the
  // validator, so one local object can serve both fields.
  const wxIntegerValidator<unsigned int> digits;
  width_label_ = new wxStaticText(this, wxID_STATIC, _("Width:"));
  sizes->Add(width_label_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  width_ = new wxTextCtrl(this, Ids::kWidth, wxEmptyString, wxDefaultPosition, wxSize(150, -1), 0,
                          digits);
  sizes->Add(width_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  height_label_ = new wxStaticText(this, wxID_STATIC, _("Height:"));
  sizes->Add(height_label_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  height_ = new wxTextCtrl(this, Ids::kHeight, wxEmptyString, wxDefaultPosition, wxSize(150, -1),
                           0, digits);
  sizes->Add(height_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  top->Add(sizes, 0, wxALIGN_RIGHT);

  // Focus events are not command events and do not climb to the parent, so an entry in the panel's
  // event table would not see them; the handler is bound to the field itself.
  height_->Bind(wxEVT_KILL_FOCUS, &PanoTypePanel::OnHeightKillFocus, this);
}

void PanoTypePanel::RefreshFromDocument() { presenter_.Refresh(); }

// Sets the texts again in the new language without asking for a full refresh, so the selected type
// and the typed height stay.
void PanoTypePanel::DynamicLang() {
  for (int type = 0; type < 4; ++type) type_buttons_[type]->SetLabel(TypeLabel(type));
  presenter_.RefreshPreview();
  output_size_label_->SetLabel(_("Output Size:"));
  // custom_size_ remembers which of the two labels is showing, so the switch of language does not
  // turn "Custom" back into "Recommended".
  recommended_->SetLabel(custom_size_ ? CustomLabel() : RecommendedLabel());
  width_label_->SetLabel(_("Width:"));
  height_label_->SetLabel(_("Height:"));
  nadir_label_->SetLabel(_("nadir"));
  zenith_label_->SetLabel(_("zenith"));
  // Translated texts can be wider or narrower, so the minimum size is worked out again.
  if (GetSizer()) GetSizer()->SetSizeHints(this);
}

void PanoTypePanel::OnTypeRadio(wxCommandEvent&) { presenter_.TypeChosen(); }

void PanoTypePanel::OnRecommended(wxCommandEvent&) {
  wxMenu menu;
  menu.Append(Ids::kFirstPreset + velquin::kLowQuality, _("Low Quality"));
  menu.Append(Ids::kFirstPreset + velquin::kMediumQuality, _("Medium Quality"));
  menu.Append(Ids::kFirstPreset + velquin::kHighQuality, _("High Quality"));
  menu.Append(Ids::kFirstPreset + velquin::kMaximumSize, _("Maximun Size"));
  // PopupMenu returns only after the menu has closed, which is why the menu can live on the stack.
  // The mouse position is in screen coordinates and has to be converted to the panel's.
  PopupMenu(&menu, ScreenToClient(wxGetMousePosition()));
}

void PanoTypePanel::OnPresetMenu(wxCommandEvent& event) {
  // Undoes the addition made when the menu was built: the id kFirstPreset + kHighQuality gives
  // kHighQuality again.
  presenter_.PresetChosen(event.GetId() - Ids::kFirstPreset);
}

void PanoTypePanel::OnHeightText(wxCommandEvent&) { presenter_.HeightEdited(); }

void PanoTypePanel::OnHeightKillFocus(wxFocusEvent& event) {
  // A window on its way out sends nothing to the document any more.
  if (!IsBeingDeleted()) presenter_.HeightFocusLost();
  // The native text control needs the focus event too, for example to put its caret away, so it is
  // passed on even when the presenter was not told.
  event.Skip();
}

// Runs whenever wxWidgets updates the interface, so the centre buttons follow the presenter's
// state without a call at each change.
void PanoTypePanel::OnUpdateNadirZenith(wxUpdateUIEvent& event) {
  if (wxWindow* button = FindWindow(event.GetId())) {
    button->Enable(presenter_.CentreButtonsEnabled());
  }
}

// An empty handler still counts as handling the event, because it does not call Skip; the search
// for a handler ends here.
void PanoTypePanel::OnUpdateOwnControl(wxUpdateUIEvent&) {
  // Kept here: these ids are also the main frame's import and language commands, whose
  // handlers would otherwise enable or check the panel's controls.
}

// Gives -1 when no button is set. That value must not go on to SelectType, which uses its argument
// as an array index.
int PanoTypePanel::SelectedType() const {
  for (int type = 0; type < 4; ++type) {
    if (type_buttons_[type]->GetValue()) return type;
  }
  return -1;
}

bool PanoTypePanel::NadirSelected() const { return nadir_->GetValue(); }

// Expects 0 to 3. Setting a radio button from code raises no event, so this does not come back as
// TypeChosen.
void PanoTypePanel::SelectType(int type) { type_buttons_[type]->SetValue(true); }

void PanoTypePanel::SelectCentre(bool nadir) { (nadir ? nadir_ : zenith_)->SetValue(true); }

void PanoTypePanel::EnableRecommended(bool enable) { recommended_->Enable(enable); }

// The early return avoids a needless relayout when the state has not changed. When it has, the
// layout is redone because the two labels differ in width.
void PanoTypePanel::ShowCustomSize(bool custom) {
  if (custom == custom_size_) return;
  custom_size_ = custom;
  recommended_->SetLabel(custom ? CustomLabel() : RecommendedLabel());
  Layout();
}

wxString PanoTypePanel::HeightText() const { return height_->GetValue(); }

// ChangeValue, unlike SetValue, sends no text event.
void PanoTypePanel::SetWidthText(const wxString& text) { width_->ChangeValue(text); }

// With `raise_event`, OnHeightText and so the presenter's HeightEdited run before this call
// returns; the presenter must be ready for that nested call. Without it the text changes silently.
void PanoTypePanel::SetHeightText(const wxString& text, bool raise_event) {
  if (raise_event) {
    height_->SetValue(text);
  } else {
    height_->ChangeValue(text);
  }
}

void PanoTypePanel::EnableSizeFields(bool width, bool height) {
  width_->Enable(width);
  height_->Enable(height);
}

void PanoTypePanel::SetPreviewText(const wxString& text) { preview_->SetLabel(text); }

// Works because sending is synchronous: a handler fills the fields of the local event before
// SendToSelf returns. If nobody handles the query, the values the event was constructed with are
// copied.
velquin::PanoInfo PanoTypePanel::QueryPanoInfo() {
  vqGetPanoInfoEvent query;
  SendToSelf(query);
  velquin::PanoInfo info;
  info.pano_ready = query.PanoReady;
  info.stitched_here = query.StitchedHere;
  info.type = query.Type;
  info.is_minus90 = query.IsMinus90;
  info.width = query.Width;
  info.height = query.Height;
  info.max_width = query.MaxWidth;
  info.max_height = query.MaxHeight;
  info.best_height = query.BestHeight;
  return info;
}

void PanoTypePanel::SendPanoType(int type, int planet_up) {
  vqSetPanoTypeEvent change;
  change.Type = type;
  change.PlanetUp = planet_up;
  SendToSelf(change);
}

void PanoTypePanel::SendPanoHeight(int kind, int height) {
  vqCustomPanoHeightEvent change;
  change.Kind = kind;
  change.Height = height;
  SendToSelf(change);
}

// Goes through GetEventHandler so that a handler pushed onto the window is also asked.
// ProcessEvent finishes before it returns, so callers may pass events from their stack and read
// them afterwards.
void PanoTypePanel::SendToSelf(wxEvent& event) {
  event.SetEventObject(this);
  GetEventHandler()->ProcessEvent(event);
}
