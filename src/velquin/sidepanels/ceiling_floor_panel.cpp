/*
 * Edits the patch over one pole of the panorama and keeps the controls in step with the document.
 * ReadPatch fetches the stored patch and ShowPatch puts it into the controls; changes leave
 * through ApplyPatch, RemovePatch and the spin handler as events the panel sends to itself. Both
 * directions use the side selected at that moment in the choice. The shows_patch_ flag records
 * whether a patch is on display and decides which tooltip the picture gets.
 */
#include "velquin/sidepanels/ceiling_floor_panel.h"

#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/utils.h>

#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/doc_events.h"
#include "velquin/littleplanet/little_planet_dlgs.h"
#include "vqwidgets/controls/custom_button.h"
#include "vqwidgets/guard.h"
#include "vqwidgets/images/named_images.h"
#include "vqwidgets/picture/static_picture.h"

namespace W = VQ::Widgets;

namespace {

// A function rather than a constant, so that the text is looked up again at each call and
// DynamicLang gets it in the new language.
wxString AddTip() { return _("Double click to add ceiling/ floor"); }
wxString RemoveTip() { return _("Double click to remove ceiling/ floor"); }

// Descriptions and patterns alternate between the bars, and a filter index counts these pairs from
// 0: GIF 0, JPEG 1, PNG 2. The index in AddFromFile depends on this order.
wxString ImageFilter() {
  return _("Gif Image Format (*.gif)") + "|*.gif|" + _("JPEG Image Format (*.jpeg;*.jpg)") +
         "|*.jpeg;*.jpg|" + _("Portable Network Graphics (*.png)") + "|*.png|" +
         _("Targa Files (*.tga)") + "|*.tga|" + _("Tiff Image Format (*.tiff;*.tif)") +
         "|*.tiff;*.tif|" + _("Windows Bitmap (*.bmp)") + "|*.bmp|" + _("All Image Format") +
         "|*.gif;*.jpeg;*.jpg;*.png;*.tga;*.tiff;*.tif;*.bmp";
}

// Returns a reference into the shared settings object, so assigning to Path or Last changes the
// settings themselves.
Configuration::PatchGroup& RememberedPatch(bool ceiling) {
  Configuration* config = Configuration::Instance();
  return ceiling ? config->LastCeilingFloor.Ceiling : config->LastCeilingFloor.Floor;
}

}  // namespace

wxBEGIN_EVENT_TABLE(CeilingFloorPanel, wxPanel)
  EVT_VQ_CUSTOMBUTTON_CLICKED(CeilingFloorPanel::kAddId, CeilingFloorPanel::OnAddButton)
  EVT_VQ_CUSTOMBUTTON_CLICKED(CeilingFloorPanel::kRemoveId, CeilingFloorPanel::OnRemoveButton)
  EVT_CHOICE(CeilingFloorPanel::kSideId, CeilingFloorPanel::OnSideChoice)
  EVT_SPINCTRL(CeilingFloorPanel::kDegreeId, CeilingFloorPanel::OnDegreeSpin)
  EVT_MENU_RANGE(CeilingFloorPanel::kFromFileId, CeilingFloorPanel::kFromLittlePlanetId,
                 CeilingFloorPanel::OnAddMenu)
wxEND_EVENT_TABLE()

CeilingFloorPanel::CeilingFloorPanel(wxWindow* parent) { Create(parent); }

CeilingFloorPanel::~CeilingFloorPanel() {
  // Exists is asked first so that Instance is not called once the subject is gone.
  if (LanguageSubject::Exists()) LanguageSubject::Instance()->Detach(this);
}

// The second step after the default constructor; the other constructor runs it itself. The
// controls are built before Attach because DynamicLang uses them without null checks.
bool CeilingFloorPanel::Create(wxWindow* parent) {
  wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                  wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
  CreateControls();
  LanguageSubject::Instance()->Attach(this);
  if (GetSizer()) GetSizer()->Fit(this);
  return true;
}

void CeilingFloorPanel::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);

  auto* first = new wxBoxSizer(wxHORIZONTAL);
  top->Add(first, 0, wxEXPAND | wxALL, 5);
  // The order of the two strings must match kCeiling (0) and kFloor (1), which serve as indexes
  // into the choice.
  wxArrayString sides;
  sides.Add(_("Ceiling"));
  sides.Add(_("Floor"));
  side_ = new wxChoice(this, kSideId, wxDefaultPosition, wxDefaultSize, sides);
  side_->SetSelection(kFloor);
  first->Add(side_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  degree_ = new wxSpinCtrl(this, kDegreeId, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                           wxSP_ARROW_KEYS, 1, 45, 30);
  degree_->SetToolTip(_("The available range is 1~45 degree"));
  first->Add(degree_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

  picture_ = new W::vqStaticPicture(this, wxID_STATIC, wxNullBitmap, wxDefaultPosition,
                                    wxSize(200, 100), wxSUNKEN_BORDER);
  picture_->SetMinSize(wxSize(200, 100));
  picture_->SetBackgroundColour(wxColour(179, 179, 179));
  picture_->SetToolTip(AddTip());
  picture_->Bind(wxEVT_LEFT_DCLICK, &CeilingFloorPanel::OnPictureDoubleClick, this);
  top->Add(picture_, 1, wxEXPAND | wxALL, 5);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
  const auto button = [&](int id, const char* picture, const char* disabled,
                          const wxString& tip) {
    auto* b = new W::wxCustomButton(this, id, W::NamedBitmap(picture), wxDefaultPosition,
                                    wxDefaultSize, W::vqCB_PUSH, tip, wxDefaultValidator,
                                    W::kCustomButtonName);
    b->SetBitmapDisabled(W::NamedBitmap(disabled));
    b->LayoutContents();
    buttons->Add(b, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return b;
  };
  add_ = button(kAddId, W::kImageCeilFloorAdd, W::kImageCeilFloorAddDisabled,
                _("Add ceiling/ floor"));
  remove_ = button(kRemoveId, W::kImageCeilFloorRemove, W::kImageCeilFloorRemoveDisabled,
                   _("Remove ceiling/ floor"));
  remove_->Disable();
}

// Processing is synchronous, so a caller can keep the event on the stack and read the answers from
// its fields as soon as this returns.
void CeilingFloorPanel::SendToSelf(wxEvent& event) {
  event.SetEventObject(this);
  GetEventHandler()->ProcessEvent(event);
}

bool CeilingFloorPanel::CeilingSelected() const { return side_->GetSelection() == kCeiling; }

// One query carries the fields of both sides; the selected side's pair is picked out afterwards.
void CeilingFloorPanel::ReadPatch(wxImage& image, int& degree) {
  vqGetCeilFloorEvent query;
  query.Projected = false;
  SendToSelf(query);
  const bool ceiling = CeilingSelected();
  image = ceiling ? query.CeilingImage : query.FloorImage;
  degree = ceiling ? query.CeilDegree : query.FloorDegree;
}

// Setting a wxSpinCtrl from code raises no spin event, so showing the document's angle does not
// come back as a change. An image that is not valid empties the picture and disables the remove
// button.
void CeilingFloorPanel::ShowPatch(const wxImage& image, int degree) {
  degree_->SetValue(degree);
  shows_patch_ = image.IsOk();
  picture_->SetImage(shows_patch_ ? &image : nullptr);
  SetPictureTip();
  remove_->Enable(shows_patch_);
}

void CeilingFloorPanel::SetPictureTip() { picture_->SetToolTip(shows_patch_ ? RemoveTip() : AddTip()); }

void CeilingFloorPanel::RefreshFromDocument() {
  vqGetPanoImageEvent pano;
  SendToSelf(pano);
  // Without an image, or for a type such as 2, the whole panel is disabled and the controls keep
  // their last contents.
  if (!pano.Image.IsOk() || (pano.Type != 0 && pano.Type != 1)) {
    Disable();
    return;
  }
  Enable();
  add_->Enable();
  wxImage image;
  int degree = 0;
  ReadPatch(image, degree);
  ShowPatch(image, degree);
}

void CeilingFloorPanel::DynamicLang() {
  // The selection is read first and set again after the relabelling, so that a language change
  // cannot leave the panel on another side.
  const int selection = side_->GetSelection();
  side_->SetString(kCeiling, _("Ceiling"));
  side_->SetString(kFloor, _("Floor"));
  side_->SetSelection(selection);
  degree_->SetToolTip(_("The available range is 1~45 degree"));
  SetPictureTip();
  add_->SetToolTip(_("Add ceiling/ floor"));
  remove_->SetToolTip(_("Remove ceiling/ floor"));
  if (GetSizer()) GetSizer()->Fit(this);
}

// Sends an empty image to stand for "no patch", along with the current angle. The remembered file
// path is cleared but Last stays, so the next file dialog still starts in that folder.
void CeilingFloorPanel::RemovePatch() {
  shows_patch_ = false;
  picture_->SetImage(nullptr);
  SetPictureTip();
  remove_->Disable();
  const bool ceiling = CeilingSelected();
  RememberedPatch(ceiling).Path.clear();
  vqSetCeilFloorEvent change;
  change.IsCeiling = ceiling;
  change.Image = wxImage();
  change.Degree = degree_->GetValue();
  SendToSelf(change);
}

void CeilingFloorPanel::ApplyPatch(const wxImage& image) {
  shows_patch_ = true;
  picture_->SetImage(&image);
  SetPictureTip();
  remove_->Enable();
  vqSetCeilFloorEvent change;
  change.IsCeiling = CeilingSelected();
  change.Image = image;
  change.Degree = degree_->GetValue();
  SendToSelf(change);
}

// Reached from the add button and from a double click on the picture, so the menu opens at the
// mouse, converted from screen to panel coordinates. PopupMenu returns after the menu has closed,
// which lets the menu live on the stack.
void CeilingFloorPanel::PopupAddMenu() {
  wxMenu menu;
  menu.AppendRadioItem(kFromFileId, _("Image File"));
  menu.AppendRadioItem(kFromLittlePlanetId, _("Apply Little Planet Effect"));
  PopupMenu(&menu, ScreenToClient(wxGetMousePosition()));
}

void CeilingFloorPanel::AddFromFile() {
  const bool ceiling = CeilingSelected();
  Configuration::PatchGroup& remembered = RememberedPatch(ceiling);
  int filter_index = 2;  // PNG
  const wxString path = velquin::UiPrompts::Get().SelectFile(this, _("Open Images"),
                                                             remembered.Last, ImageFilter(),
                                                             filter_index);
  if (path.empty()) return;
  wxImage image;
  // A file that cannot be read ends here, as cancelling does above, before anything is remembered
  // or sent.
  if (!image.LoadFile(path, wxBITMAP_TYPE_ANY) || !image.IsOk()) return;
  remembered.Path = path;
  remembered.Last = wxFileName(path).GetPath();
  ApplyPatch(image);
}

// Asks for both poles whichever side is selected, because the dialog takes both images; one
// missing image is enough to refuse. The result goes to the selected side, and the remembered file
// settings stay untouched.
void CeilingFloorPanel::AddFromLittlePlanet() {
  vqGetLTImageEvent planets;
  planets.WantNorth = true;
  planets.WantSouth = true;
  planets.NorthSize = kLittlePlanetSize;
  planets.SouthSize = kLittlePlanetSize;
  SendToSelf(planets);
  if (!planets.NorthImage.IsOk() || !planets.SouthImage.IsOk()) {
    velquin::UiPrompts::Get().ShowMessage(this, _("cannot add little planet"),
                                          VelquinApp::GetAppTitle(), wxOK | wxCENTRE);
    return;
  }
  LittlePlanetCFSetDlg dialog(this, planets.NorthImage, planets.SouthImage,
                              _("Create from Little Planet"));
  if (dialog.ShowModal() != wxID_OK) return;
  const wxImage result = dialog.GetResultImage();
  if (!result.IsOk()) return;
  ApplyPatch(result);
}

void CeilingFloorPanel::OnAddButton(wxCommandEvent&) {
  W::Guarded("CeilingFloorPanel::OnAddButton", [&] { PopupAddMenu(); });
}

void CeilingFloorPanel::OnRemoveButton(wxCommandEvent&) {
  W::Guarded("CeilingFloorPanel::OnRemoveButton", [&] { RemovePatch(); });
}

// The stored patch and angle of the newly selected side replace what is shown; the other side's
// angle is not carried over.
void CeilingFloorPanel::OnSideChoice(wxCommandEvent&) {
  W::Guarded("CeilingFloorPanel::OnSideChoice", [&] {
    wxImage image;
    int degree = 0;
    ReadPatch(image, degree);
    ShowPatch(image, degree);
  });
}

void CeilingFloorPanel::OnDegreeSpin(wxSpinEvent&) {
  W::Guarded("CeilingFloorPanel::OnDegreeSpin", [&] {
    vqSetCeilFloorDegreeEvent change;
    change.IsCeiling = CeilingSelected();
    change.Degree = degree_->GetValue();
    SendToSelf(change);
  });
}

void CeilingFloorPanel::OnAddMenu(wxCommandEvent& event) {
  W::Guarded("CeilingFloorPanel::OnAddMenu", [&] {
    if (event.GetId() == kFromFileId) {
      AddFromFile();
    } else {
      AddFromLittlePlanet();
    }
  });
}

// Asks the document instead of relying on shows_patch_, so the choice between removing and adding
// follows what is stored now.
void CeilingFloorPanel::OnPictureDoubleClick(wxMouseEvent&) {
  W::Guarded("CeilingFloorPanel::OnPictureDoubleClick", [&] {
    wxImage image;
    int degree = 0;
    ReadPatch(image, degree);
    if (image.IsOk()) {
      RemovePatch();
    } else {
      PopupAddMenu();
    }
  });
}
