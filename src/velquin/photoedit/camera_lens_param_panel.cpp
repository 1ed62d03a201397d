/*
 * Builds a small form and turns each user action on it into events that the panel sends through
 * its own handler chain. Reading works the same way: a query event goes out, a handler fills it
 * in, and the answer is taken from the event once SendToSelf returns. No photo data is kept
 * between calls, so the methods that need a photo fetch the first enabled one afresh. Create has
 * to run before the refresh and language methods, because Init leaves the control pointers null
 * and those methods use them unchecked.
 */
#include "velquin/photoedit/camera_lens_param_panel.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valtext.h>

#include "velquin/events/vq_events.h"
#include "velquin/photoedit/model/lens_rules.h"
#include "velquin/photoedit/model/photo_circle.h"
#include "velquin/photoedit/panel_messages.h"
#include "velquin/photoedit/photo_edit_ids.h"

namespace Ids = velquin::LensIds;

namespace {

// The position in this list is the lens type number: OnLensType hands the chosen index to
// DefaultLens and RefreshLensType selects by the stored type, so reordering the names would change
// what a choice means. The names are translated on each call, which lets SetChoiceItems fetch them
// again after a language change.
wxArrayString LensTypeNames() {
  wxArrayString names;
  names.Add(_("Circular Fisheye"));
  names.Add(_("Drum Fisheye"));
  names.Add(_("FullFrame Fisheye"));
  names.Add(_("Wide-angle/ Normal"));
  return names;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CameraLensParamPanel, wxPanel);

wxBEGIN_EVENT_TABLE(CameraLensParamPanel, wxPanel)
  EVT_CHOICE(Ids::kLensType, CameraLensParamPanel::OnLensType)
  EVT_TEXT(Ids::kHFov, CameraLensParamPanel::OnFovText)
  EVT_BUTTON(Ids::kRecalculate, CameraLensParamPanel::OnRecalculate)
wxEND_EVENT_TABLE()

CameraLensParamPanel::CameraLensParamPanel() { Init(); }

CameraLensParamPanel::CameraLensParamPanel(wxWindow* parent) {
  Init();
  Create(parent);
}

CameraLensParamPanel::~CameraLensParamPanel() {
  if (LanguageSubject::Exists()) LanguageSubject::Instance()->Detach(this);
}

void CameraLensParamPanel::Init() {
  lens_type_ = nullptr;
  fov_ = nullptr;
  recalculate_ = nullptr;
  type_label_ = fov_label_ = degree_label_ = nullptr;
}

bool CameraLensParamPanel::Create(wxWindow* parent) {
  wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                  wxBORDER_NONE | wxTAB_TRAVERSAL, "panel");
  CreateControls();
  // Attached only once the controls exist, since DynamicLang writes to the labels without a null
  // check.
  LanguageSubject::Instance()->Attach(this);
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  return true;
}

void CameraLensParamPanel::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* grid = new wxFlexGridSizer(3, 2, 0, 0);
  grid->AddGrowableCol(1);
  top->Add(grid, 0, wxEXPAND | wxALL, 0);

  type_label_ = new wxStaticText(this, wxID_STATIC, _("Image Type:"));
  grid->Add(type_label_, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  lens_type_ = new wxChoice(this, Ids::kLensType, wxDefaultPosition, wxDefaultSize,
                            LensTypeNames());
  grid->Add(lens_type_, 0, wxEXPAND | wxALL, 5);

  fov_label_ = new wxStaticText(this, wxID_STATIC, _("Hor. Fov:"));
  grid->Add(fov_label_, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
  auto* fov_row = new wxBoxSizer(wxHORIZONTAL);
  grid->Add(fov_row, 0, wxEXPAND | wxALL, 5);
  wxTextValidator digits(wxFILTER_INCLUDE_CHAR_LIST);
  // Typing is limited to digits, so neither a sign nor a decimal point can be entered. The text
  // control clones the validator, so this local may go out of scope.
  digits.SetCharIncludes("0123456789");
  fov_ = new wxTextCtrl(this, Ids::kHFov, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                        digits);
  fov_row->Add(fov_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  degree_label_ = new wxStaticText(this, wxID_STATIC, _("Deg"));
  fov_row->Add(degree_label_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

  recalculate_ = new wxButton(this, Ids::kRecalculate, _("Recalculate"));
  grid->Add(recalculate_, 0, wxALIGN_CENTER | wxALL, 5);
}

void CameraLensParamPanel::SendToSelf(wxEvent& event) {
  event.SetEventObject(this);
  ProcessWindowEvent(event);
}

SourceImage CameraLensParamPanel::FirstEnabledImage() {
  vqGetEnableImageEvent query(0);
  SendToSelf(query);
  return query.Image;
}

void CameraLensParamPanel::RefreshFromDocument() {
  vqGetEnableCountEvent count;
  SendToSelf(count);
  Enable(count.Count > 0);
  if (count.Count <= 0) return;
  RefreshLensType();
  UpdateFovText();
}

void CameraLensParamPanel::RefreshLensType() {
  const int type = FirstEnabledImage().Info.Type;
  // Types 1 to 3 select their own entry; 0 and values out of range, such as -1 or 7, select entry
  // 0. SetSelection raises no choice event, so a refresh does not run OnLensType.
  lens_type_->SetSelection(type >= 1 && type <= 3 ? type : 0);
}

void CameraLensParamPanel::UpdateFovText() {
  // Rounds for display only: 179.6 shows as 180, and the photo keeps its own value.
  fov_->ChangeValue(wxString::Format("%.0f", FirstEnabledImage().Info.HFov));
}

void CameraLensParamPanel::OnLensType(wxCommandEvent& event) {
  const SourceImage image = FirstEnabledImage();
  const velquin::LensDefaults lens =
      velquin::DefaultLens(event.GetInt(), image.ShownWidth(), image.ShownHeight());
  vqSetImageInfoEvent set;
  set.Info.Type = lens.type;
  set.Info.HFov = lens.hfov;
  set.Info.VFov = lens.vfov;
  // If the search returns false, the event still goes out, with the centre and radius it was
  // constructed with.
  if (lens.search_circle) {
    velquin::PhotoCircle circle;
    try {
      wxBusyCursor busy;
      if (velquin::SearchPhotoCircleAtDepth(image.FileName, image.Orientation, image.BitDepth,
                                            circle)) {
        set.Info.Center_X = circle.x;
        set.Info.Center_Y = circle.y;
        set.Info.Radius = circle.radius;
      }
    } catch (const std::exception& e) {
      // The stored lens type stays, and the choice shows it again.
      velquin::ShowPhotoReadFailure(e);
      RefreshLensType();
      return;
    }
  }
  SendToSelf(set);
}

void CameraLensParamPanel::OnFovText(wxCommandEvent&) {
  // Taken before either event is sent, so the size and radius used for the vertical angle are
  // those from before the horizontal change.
  const SourceImage image = FirstEnabledImage();
  const double hfov = velquin::LeadingNumber(fov_->GetValue());
  vqSetImageHFovEvent h;
  h.Degrees = hfov;
  SendToSelf(h);
  vqSetImageVFovEvent v;
  v.Degrees = velquin::TypedVFov(lens_type_->GetSelection(), hfov, image.ShownWidth(),
                                 image.ShownHeight(), image.Info.Radius);
  SendToSelf(v);
}

void CameraLensParamPanel::OnRecalculate(wxCommandEvent&) {
  vqCalImageInfoEvent recalculate;
  try {
    wxBusyCursor busy;
    // The handlers run inside this call, so what they throw arrives in the catch below, after
    // unwinding has already ended the busy cursor.
    SendToSelf(recalculate);
  } catch (const std::exception& e) {
    velquin::ShowPhotoReadFailure(e);
  }
}

void CameraLensParamPanel::SetChoiceItems() {
  const int selection = lens_type_->GetSelection();
  const wxArrayString names = LensTypeNames();
  // Entries are renamed in place, which keeps their indexes; the selection is saved before and set
  // again after.
  for (unsigned i = 0; i < names.size(); ++i) lens_type_->SetString(i, names[i]);
  lens_type_->SetSelection(selection);
}

void CameraLensParamPanel::DynamicLang() {
  type_label_->SetLabel(_("Image Type:"));
  fov_label_->SetLabel(_("Hor. Fov:"));
  degree_label_->SetLabel(_("Deg"));
  SetChoiceItems();
  recalculate_->SetLabel(_("Recalculate"));
  Layout();
}
