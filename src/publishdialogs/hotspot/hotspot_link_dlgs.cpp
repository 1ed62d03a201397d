/*
 * Runs two dialogs that edit what a hotspot links to, an image or a web page. In both, the
 * constructor builds the controls, ChooseFile picks a file and remembers its folder in the shared
 * Hotspot configuration, and an idle handler keeps the OK button in step with the fields. The
 * image dialog also holds the last image that loaded, which supplies the size while the mode is
 * the image's own. Code fills the text fields with ChangeValue, which sends no text event, so it
 * is the idle check that notices those changes as well as typing.
 */
#include "publishdialogs/hotspot/hotspot_link_dlgs.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>

#include "publishdialogs/model/hotspot/hotspot_link_rules.h"
#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "publishdialogs/publishdlg/folder_button.h"
#include "vqwidgets/controls/custom_button.h"
#include "vqwidgets/imageview/popup_img_wnd.h"

namespace PD = VQ::PublishDialogs;
namespace W = VQ::Widgets;
using namespace HotspotLinkIds;
using VQ::PublishDialogs::FolderButton;

namespace {

constexpr int kBorder = 5;
constexpr long kDialogStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;

wxStaticText* Label(wxWindow* parent, const wxString& text) {
  return new wxStaticText(parent, wxID_STATIC, text);
}

// OK and Cancel at the bottom right; the OK button.
wxButton* AddButtonRow(wxWindow* dialog, wxBoxSizer* top) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  // The caller keeps this pointer to enable and disable the button; the dialog, as its parent,
  // owns it.
  auto* ok = new wxButton(dialog, wxID_OK, _("&OK"));
  row->Add(ok, 0, wxALL, kBorder);
  row->Add(new wxButton(dialog, wxID_CANCEL, _("&Cancel")), 0, wxALL, kBorder);
  top->Add(row, 0, wxALIGN_RIGHT | wxALL, kBorder);
  return ok;
}

// The file chooser of a hotspot dialog, starting in the folder `remembered` names (or the
// documents folder when it is gone); a chosen file's folder becomes the remembered one.
wxString ChooseFile(wxWindow* parent, wxString& remembered, const wxString& filter) {
  const wxString start =
      PD::BrowseStartFolder(remembered, wxStandardPaths::Get().GetDocumentsDir());
  // Both callers pass a single filter, so the index starts at 0 and is not looked at afterwards.
  int filter_index = 0;
  const wxString chosen =
      velquin::UiPrompts::Get().SelectFile(parent, _("Open"), start, filter, filter_index);
  // An empty result means nothing was chosen and must not overwrite the remembered folder.
  // Choosing /pics/tour/a.png stores /pics/tour.
  if (!chosen.empty()) remembered = wxFileName(chosen).GetPath();
  return chosen;
}

// A reference, so the member handed to ChooseFile is the stored setting itself and the new folder
// lands in the configuration without a further step.
Configuration::HotspotGroup& HotspotSettings() { return Configuration::Instance()->Hotspot; }

}  // namespace

// ---- vqkLinkToPopImgDlg ----

// clang-format off
wxBEGIN_EVENT_TABLE(vqkLinkToPopImgDlg, wxDialog)
  EVT_VQ_CUSTOMBUTTON_CLICKED(kImageBrowse, vqkLinkToPopImgDlg::OnBrowseImage)
  EVT_CHOICE(kSizeMode, vqkLinkToPopImgDlg::OnSizeModeChanged)
  EVT_IDLE(vqkLinkToPopImgDlg::OnUpdateOK)
wxEND_EVENT_TABLE()
// clang-format on

vqkLinkToPopImgDlg::vqkLinkToPopImgDlg(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, kDialogStyle) {
  CreateControls();
  // SetSizeHints takes the smallest size from the sizer that CreateControls installed, and fits
  // the dialog to it, so it has to stand between that call and the centring.
  GetSizer()->SetSizeHints(this);
  Centre();
}

void vqkLinkToPopImgDlg::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* path_row = new wxBoxSizer(wxHORIZONTAL);
  path_row->Add(Label(this, _("Image:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  pathText = new wxTextCtrl(this, kImagePath, wxEmptyString, wxDefaultPosition, wxSize(260, -1));
  path_row->Add(pathText, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  path_row->Add(FolderButton(this, kImageBrowse), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  top->Add(path_row, 0, wxEXPAND);

  auto* size_row = new wxBoxSizer(wxHORIZONTAL);
  // The order is the mode number: entry 0 is the image's own size and entry 1 the given size.
  // GetPopupImage returns the selected position as the mode, so the entries cannot be reordered
  // alone.
  const wxString modes[] = {_("Image size"), _("Custom size")};
  modeChoice = new wxChoice(this, kSizeMode, wxDefaultPosition, wxDefaultSize, 2, modes);
  size_row->Add(modeChoice, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  size_row->Add(Label(this, _("Width:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  widthText = new wxTextCtrl(this, kImageWidth, wxEmptyString, wxDefaultPosition, wxSize(60, -1));
  size_row->Add(widthText, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  size_row->Add(Label(this, _("Height:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  heightText =
      new wxTextCtrl(this, kImageHeight, wxEmptyString, wxDefaultPosition, wxSize(60, -1));
  size_row->Add(heightText, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  top->Add(size_row, 0, wxEXPAND);

  preview = new W::PopupImgWnd(this, wxID_ANY, wxDefaultPosition, wxSize(320, 240));
  top->Add(preview, 1, wxEXPAND | wxALL, kBorder);
  okButton = AddButtonRow(this, top);
}

bool vqkLinkToPopImgDlg::LoadImage(const wxString& path) {
  if (path.empty() || !wxFileExists(path)) return false;
  wxLogNull quiet;  // a file that is no picture is simply not shown
  // Loading goes into a local first, so that a failure leaves both the kept image and the preview
  // at the last picture that loaded, still matching each other.
  wxImage loaded;
  if (!loaded.LoadFile(path, wxBITMAP_TYPE_ANY) || !loaded.IsOk()) return false;
  image = loaded;
  preview->SetBitmap(wxBitmap(image));
  return true;
}

// No image is reported as nullopt rather than as a size, because the two directions fill the gap
// differently: 1 x 1 when shown, 0 x 0 when read.
std::optional<VQ::Widgets::IntSize> vqkLinkToPopImgDlg::ImageSize() const {
  if (!image.IsOk()) return std::nullopt;
  return VQ::Widgets::IntSize{image.GetWidth(), image.GetHeight()};
}

void vqkLinkToPopImgDlg::ShowSize(unsigned width, unsigned height) {
  widthText->ChangeValue(wxString::Format("%d", static_cast<int>(width)));
  heightText->ChangeValue(wxString::Format("%d", static_cast<int>(height)));
}

bool vqkLinkToPopImgDlg::SetPopupImage(const wxString& path, int mode, unsigned width,
                                       unsigned height) {
  const wxString shown = PD::PopupPathShown(path);
  pathText->ChangeValue(shown);
  // This comes before the size is worked out, since ImageSize reads the image it leaves. A path
  // that does not load stays in the field, and ImageSize then describes the image loaded before,
  // if there is one.
  LoadImage(shown);
  // A mode other than the given size, such as 7, selects the own-size entry, so the choice has a
  // selection from here on.
  modeChoice->SetSelection(mode == PD::kPopupGivenSize ? PD::kPopupGivenSize : PD::kPopupOwnSize);
  // In mode 0 with a 640 x 480 image the disabled fields show 640 and 480, whatever width and
  // height were passed.
  const PD::PopupSizeFields fields = PD::PopupSizeShown(mode, width, height, ImageSize());
  widthText->Enable(fields.enabled);
  heightText->Enable(fields.enabled);
  ShowSize(fields.width, fields.height);
  return true;
}

bool vqkLinkToPopImgDlg::GetPopupImage(wxString& path, int& mode, unsigned& width,
                                       unsigned& height) const {
  path = pathText->GetValue();
  // CreateControls selects nothing, so before SetPopupImage has run this is -1; fill the dialog
  // before reading it.
  mode = modeChoice->GetSelection();
  // With a 640 x 480 image and fields of 300 and 200, mode 1 gives 300 x 200 and mode 0 gives 640
  // x 480.
  const PD::IntSize size =
      PD::PopupSizeRead(mode, widthText->GetValue(), heightText->GetValue(), ImageSize());
  width = static_cast<unsigned>(size.width);
  height = static_cast<unsigned>(size.height);
  return true;
}

// Changing to the given size keeps the numbers on show as a starting point. Changing back replaces
// them with the image's size, or leaves them when no image is loaded.
void vqkLinkToPopImgDlg::OnSizeModeChanged(wxCommandEvent& event) {
  const bool given = event.GetSelection() == PD::kPopupGivenSize;
  widthText->Enable(given);
  heightText->Enable(given);
  if (event.GetSelection() == PD::kPopupOwnSize && image.IsOk()) {
    ShowSize(static_cast<unsigned>(image.GetWidth()), static_cast<unsigned>(image.GetHeight()));
  }
}

void vqkLinkToPopImgDlg::OnBrowseImage(wxCommandEvent&) {
  const wxString chosen =
      ChooseFile(this, HotspotSettings().PopupImagePath,
                 _("Image Files(*.gif;*.jpeg;*.jpg;*.png)|*.gif;*.jpeg;*.jpg;*.png"));
  if (chosen.empty()) return;
  pathText->ChangeValue(chosen);
  // A file that does not load is still taken as the link; the preview keeps what it showed.
  if (LoadImage(chosen) && modeChoice->GetSelection() == PD::kPopupOwnSize) {
    // Only the own-size mode follows the new picture; in the given-size mode the numbers already
    // entered stay.
    ShowSize(static_cast<unsigned>(image.GetWidth()), static_cast<unsigned>(image.GetHeight()));
  }
}

void vqkLinkToPopImgDlg::OnUpdateOK(wxIdleEvent& event) {
  // Idle events come once pending events are handled, so typing, browsing and SetPopupImage need
  // no update of their own. Skip lets other idle handling go on.
  okButton->Enable(PD::PopupLinkComplete(pathText->GetValue()));
  event.Skip();
}

// ---- vqkLinkToUrlDlg ----

// clang-format off
wxBEGIN_EVENT_TABLE(vqkLinkToUrlDlg, wxDialog)
  EVT_VQ_CUSTOMBUTTON_CLICKED(kUrlBrowse, vqkLinkToUrlDlg::OnBrowsePage)
  EVT_CHOICE(kUrlTarget, vqkLinkToUrlDlg::OnTargetChanged)
  EVT_IDLE(vqkLinkToUrlDlg::OnUpdateOK)
wxEND_EVENT_TABLE()
// clang-format on

vqkLinkToUrlDlg::vqkLinkToUrlDlg(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, kDialogStyle) {
  CreateControls();
  GetSizer()->SetSizeHints(this);
  Centre();
}

void vqkLinkToUrlDlg::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* url_row = new wxBoxSizer(wxHORIZONTAL);
  url_row->Add(Label(this, _("URL:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  urlText = new wxTextCtrl(this, kUrlField, wxEmptyString, wxDefaultPosition, wxSize(300, -1));
  url_row->Add(urlText, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  url_row->Add(FolderButton(this, kUrlBrowse), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  top->Add(url_row, 0, wxEXPAND);

  auto* target_row = new wxBoxSizer(wxHORIZONTAL);
  target_row->Add(Label(this, _("Open in:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  // The position is the target number, and position 4 is the one that takes a frame name, so the
  // order matters here too.
  const wxString targets[] = {_("The same frame"), _("A new window"), _("The parent frame"),
                              _("The whole window"), _("A named frame")};
  targetChoice = new wxChoice(this, kUrlTarget, wxDefaultPosition, wxDefaultSize,
                              WXSIZEOF(targets), targets);
  // Selected at once, so the choice agrees from the start with the frame field, which is created
  // hidden.
  targetChoice->SetSelection(0);
  target_row->Add(targetChoice, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  frameText = new wxTextCtrl(this, kFrameName, wxEmptyString, wxDefaultPosition, wxSize(120, -1));
  frameText->Hide();
  target_row->Add(frameText, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
  top->Add(target_row, 0, wxEXPAND);
  okButton = AddButtonRow(this, top);
}

void vqkLinkToUrlDlg::OnTargetChanged(wxCommandEvent& event) {
  // A sizer gives hidden windows no room, so Layout has to follow to place the field or close its
  // gap. Hiding keeps the text, and a name typed earlier is there again when the named frame is
  // picked once more.
  frameText->Show(PD::UrlTargetNeedsName(event.GetSelection()));
  Refresh();
  Layout();
}

void vqkLinkToUrlDlg::OnBrowsePage(wxCommandEvent&) {
  const wxString chosen = ChooseFile(this, HotspotSettings().LinkURLPath,
                                     _("WebPage Files (*.html;*.htm;*.mht)|*.html;*.htm;*.mht"));
  // Cancelling leaves the typed address alone; a chosen file goes in as the path the chooser
  // returned.
  if (!chosen.empty()) urlText->ChangeValue(chosen);
}

void vqkLinkToUrlDlg::OnUpdateOK(wxIdleEvent& event) {
  okButton->Enable(PD::UrlLinkComplete(urlText->GetValue(), targetChoice->GetSelection(),
                                       frameText->GetValue()));
  event.Skip();
}
