// The publish dialog around its pages: construction, the notebook and the button row, page
// visibility, the Publish rule, the transfers, Validate and Save.
#include "publishdialogs/publishdlg/publish_panorama_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "publishdialogs/initialview/initial_parameters_dlg.h"
#include "publishdialogs/model/publishdlg/publish_dialog_rules.h"
#include "velquin/app/ui_prompts.h"
#include "vqwidgets/controls/custom_button.h"
#include "vqwidgets/controls/hyperlink_ctrl.h"
#include "vqwidgets/controls/spin_ctrl.h"

namespace PD = VQ::PublishDialogs;
using namespace PublishDlgIds;

namespace {

// Caption, system menu, close box, tab traversal.
constexpr long kDialogStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;
constexpr long kPageStyle = wxTAB_TRAVERSAL | wxNO_BORDER;

}  // namespace

// The class factory builds the object with the default constructor, so no control exists until
// Create has run; the control pointers are null until then.
wxIMPLEMENT_DYNAMIC_CLASS(PublishPanoramaDlg, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(PublishPanoramaDlg, wxDialog)
  EVT_CHECKBOX(kCombinedPage, PublishPanoramaDlg::OnCheckBox)
  EVT_CHECKBOX(kFlashVr, PublishPanoramaDlg::OnCheckBox)
  EVT_CHECKBOX(kSwf, PublishPanoramaDlg::OnCheckBox)
  EVT_CHECKBOX(kHtml5, PublishPanoramaDlg::OnCheckBox)
  EVT_TEXT(kFileName, PublishPanoramaDlg::OnFileNameText)
  EVT_VQ_CUSTOMBUTTON_CLICKED(kBrowseOutput, PublishPanoramaDlg::OnBrowseOutputDir)
  EVT_BUTTON(kRestoreFormat, PublishPanoramaDlg::OnRestoreFormatDefaults)
  EVT_RADIOBUTTON(kSpecifiedSize, PublishPanoramaDlg::OnViewerSizeRadio)
  EVT_RADIOBUTTON(kScaleToWindow, PublishPanoramaDlg::OnViewerSizeRadio)
  EVT_COMMAND_SCROLL(kLimitSlider, PublishPanoramaDlg::OnLimitSlider)
  EVT_COMMAND_RANGE(kFirstLimitToggle, kLastLimitToggle, wxEVT_TOGGLEBUTTON,
                    PublishPanoramaDlg::OnLimitToggle)
  EVT_COMMAND_RANGE(kFirstLimitField, kLastLimitField, wxEVT_TEXT, PublishPanoramaDlg::OnLimitText)
  EVT_BUTTON(kPreview, PublishPanoramaDlg::OnPreview)
  EVT_BUTTON(kRestoreGeneral, PublishPanoramaDlg::OnRestoreGeneralDefaults)
  EVT_VQ_HYPERLINK(kLoadingWindowLink, PublishPanoramaDlg::OnSettingsLink)
  EVT_VQ_HYPERLINK(kControlButtonLink, PublishPanoramaDlg::OnSettingsLink)
  EVT_VQ_CUSTOMBUTTON_CLICKED(kBrowseSound, PublishPanoramaDlg::OnBrowseSoundFile)
  EVT_CHECKBOX(kLittlePlanet, PublishPanoramaDlg::OnLittlePlanetCheck)
  EVT_CHECKBOX(kAutoResume, PublishPanoramaDlg::OnCheckBox)
  EVT_BUTTON(kRestoreFlash, PublishPanoramaDlg::OnRestoreFlashDefaults)
  EVT_BUTTON(kRestoreHtml5, PublishPanoramaDlg::OnRestoreHtml5Defaults)
  EVT_BUTTON(kSave, PublishPanoramaDlg::OnSave)
  EVT_SHOW(PublishPanoramaDlg::OnShow)
wxEND_EVENT_TABLE()
// clang-format on

void PublishPanoramaDlg::SetDefaultOutputDir(const wxString& folder) {
  if (&folder != &DefaultOutputDir) DefaultOutputDir = folder;
}

void PublishPanoramaDlg::SetMessageCaption(const wxString& caption) {
  if (&caption != &MessageCaption) MessageCaption = caption;
}

PublishPanoramaDlg::PublishPanoramaDlg() = default;

// The settings copy is in place before Create builds the controls. The fields get their values
// later, in TransferDataToWindow, which wxDialog calls while it initialises the dialog for
// showing.
PublishPanoramaDlg::PublishPanoramaDlg(wxWindow* parent, const PublishParam& copy, wxWindowID id,
                                       const wxString& title, const wxPoint& position,
                                       const wxSize& size)
    : settings(copy) {
  Create(parent, id, title, position, size, kDialogStyle);
}

PublishPanoramaDlg::~PublishPanoramaDlg() {
  // An open preview goes with its parent; its field connection goes first.
  if (previewWindow) {
    // The arguments must match those of the Bind call in OpenPreview, or Unbind finds nothing to
    // remove. The base destructor deletes the child windows only after this body, so the preview
    // still exists here.
    Unbind(wxEVT_TEXT, &InitialParametersDlg::OnViewValueText, previewWindow, kFirstLimitField,
           kLastLimitField);
  }
}

bool PublishPanoramaDlg::Create(wxWindow* parent, wxWindowID, const wxString& title,
                                const wxPoint&, const wxSize& size, long) {
  // Stops command events of the dialog's controls from travelling on to the parent window's
  // handlers.
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  if (!wxDialog::Create(parent, kDialog, title, wxDefaultPosition, size, kDialogStyle, "dialog")) {
    return false;
  }
  CreateControls();
  // Fits the dialog to its contents and makes that its minimum size, so the size passed in is only
  // a starting value.
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  Centre(wxBOTH);
  return true;
}

// Builds the pages first and adds them to the notebook afterwards. All four are added here;
// UpdatePages later takes out those the chosen outputs do not need.
void PublishPanoramaDlg::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBK_DEFAULT,
                            "notebook");
  for (wxPanel*& page : pages) {
    // The panels are children of the notebook, as AddPage requires. The loop variable is a
    // reference to the pointer, so the assignment lands in the pages array.
    page = new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPageStyle, "panel");
  }
  CreateFormatPage(pages[kFormatPage]);
  CreateGeneralPage(pages[kGeneralPage]);
  CreateFlashPage(pages[kFlashPage]);
  CreateHtml5Page(pages[kHtml5Page]);
  // The order must follow the Page enum, since one index picks both panel and title: index 2 joins
  // kFlashPage with "Flash_Swf".
  const wxString titles[kPageCount] = {_("Format"), _("General"), _("Flash_Swf"), _("Html5")};
  for (int i = 0; i < kPageCount; ++i) notebook->AddPage(pages[i], titles[i], false);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  // wxID_OK has no entry in the event table, so wxDialog's own handler serves it: Validate, then
  // TransferDataFromWindow, then closing with wxID_OK. If either returns false the dialog stays
  // open.
  publishButton = new wxButton(this, wxID_OK, _("&Publish"));
  buttons->Add(publishButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  buttons->Add(new wxButton(this, kSave, _("&Save")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  buttons->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), 0,
               wxALIGN_CENTER_VERTICAL | wxALL, 5);
  top->Add(notebook, 0, wxEXPAND | wxALL, 5);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
}

void PublishPanoramaDlg::SetPreviewImage(const wxImage* image, const wxRect& panorama) {
  // Only the pointer is kept; OpenPreview reads the image through it each time a preview is
  // opened. With null, OnPreview does nothing.
  previewImage = image;
  panoramaX = panorama.x;
  panoramaY = panorama.y;
  panoramaWidth = panorama.width;
  panoramaHeight = panorama.height;
}

bool PublishPanoramaDlg::IsLimitSliderShown() const {
  return limitSlider && limitSlider->IsShown();
}

// Makes the notebook agree with `belongs` and does nothing if it already does, so repeated calls
// add no second tab.
void PublishPanoramaDlg::ShowPage(Page page, bool belongs, const wxString& title) {
  wxPanel* panel = pages[page];
  // The position is looked up because it can differ from the Page value: with the Flash page taken
  // out, the Html5 page sits at 2 instead of 3. AddPage appends, so a returning page becomes the
  // last tab.
  const int at = notebook->FindPage(panel);
  if (!belongs) {
    if (at != wxNOT_FOUND) {
      // RemovePage takes out the tab without deleting the panel. It stays a child of the notebook
      // with its controls and their values, so the Fill and Store methods can still use it, and it
      // is hidden because it no longer belongs to a tab.
      notebook->RemovePage(static_cast<size_t>(at));
      panel->Hide();
    }
  } else if (at == wxNOT_FOUND) {
    notebook->AddPage(panel, title, false);
  }
}

void PublishPanoramaDlg::UpdatePages() {
  // The values are matched by position (combined, Flash, HTML5, SWF) and are all bool, so a
  // swapped pair would compile unnoticed. UpdatePublishButton uses the same order.
  const PD::OutputChoice outputs{combinedCheck->GetValue(), flashCheck->GetValue(),
                                 html5Check->GetValue(), swfCheck->GetValue()};
  ShowPage(kFlashPage, PD::NeedsFlashPage(outputs), _("Flash_Swf"));
  ShowPage(kHtml5Page, PD::NeedsHtml5Page(outputs), _("Html5"));
}

void PublishPanoramaDlg::UpdatePublishButton() {
  const PD::OutputChoice outputs{combinedCheck->GetValue(), flashCheck->GetValue(),
                                 html5Check->GetValue(), swfCheck->GetValue()};
  // Reads the live controls instead of the settings copy, which is not updated until the transfer.
  // It must run after each change of the name or of an output check box.
  publishButton->Enable(PD::PublishEnabled(fileNameText->GetValue(), outputs));
}

void PublishPanoramaDlg::OnCheckBox(wxCommandEvent& event) {
  // This check box shares the handler but chooses no output: it only switches its spin control,
  // and pages and Publish button stay as they are.
  if (event.GetId() == kAutoResume) {
    resumeSpin->Enable(resumeCheck->GetValue());
    return;
  }
  UpdatePages();
  // The set of pages may have changed just above, so the dialog is fitted to its contents again.
  Fit();
  UpdatePublishButton();
}

void PublishPanoramaDlg::OnFileNameText(wxCommandEvent&) { UpdatePublishButton(); }

bool PublishPanoramaDlg::TransferDataToWindow() {
  if (!wxDialog::TransferDataToWindow()) return false;
  FillGeneralPage();
  FillFlashPage();
  FillFormatPage();
  return true;
}

// Runs after Validate on the Publish path and without it from OnSave. If the base transfer fails,
// the settings copy is left untouched.
bool PublishPanoramaDlg::TransferDataFromWindow() {
  if (!wxDialog::TransferDataFromWindow()) return false;
  StoreFormatPage();
  StoreGeneralPage();
  StoreFlashPage();
  return true;
}

// Has a side effect on disk: PrepareTourFolder may create the folder. wxDialog calls this before
// the transfer, so name and output path are read from the fields and not from the settings copy.
bool PublishPanoramaDlg::Validate() {
  if (!wxDialog::Validate()) return false;
  velquin::UiPrompts& prompts = velquin::UiPrompts::Get();
  const wxString name = fileNameText->GetValue();
  // Checked here as well as while typing: pasted text passes the typing filter, and a name
  // like this would put the tour outside the output folder or hide it.
  if (!PublishFormatSettings::IsValidFileName(name)) {
    prompts.ShowMessage(this,
                        _("The tour name must not hold a path separator, \"..\" or a control "
                          "character, nor begin with a dot."),
                        MessageCaption, wxOK | wxICON_ERROR);
    return false;
  }
  const wxString output = outputPathText->GetValue();
  // Must come after the name check, because the name becomes part of the path that is created
  // here.
  const PD::TourFolder tour = PD::PrepareTourFolder(output, name);
  switch (tour.state) {
    case PD::TourFolderState::kCreated:
      return true;
    case PD::TourFolderState::kExists: {
      wxString question =
          wxGetTranslation("#0202002 Some files already exist in DIR,\nwould you like to replace "
                           "them? ");
      // Replaced after translation, so a translated text has to keep the word DIR, and each
      // occurrence of it becomes the path.
      question.Replace("DIR", tour.path);
      // Any answer but Yes returns false, which keeps the dialog open so that another name or
      // folder can be chosen. Nothing is deleted here.
      return prompts.ShowMessage(nullptr, question, MessageCaption,
                                 wxYES_NO | wxICON_QUESTION) == wxYES;
    }
    // Leaves the switch for the failure report below, the one path that does not return inside it.
    case PD::TourFolderState::kFailed:
      break;
  }
  wxLogMessage("Publish, failed to create folder:%s", tour.path);
  prompts.ShowMessage(nullptr, _("#0002004 Failed to create folder."), "Message", wxOK);
  return false;
}

void PublishPanoramaDlg::OnSave(wxCommandEvent&) {
  // Validate is not called, so neither the name check nor the folder step takes place. The result
  // code kSave lets the caller tell this from Publish; a failed transfer leaves the dialog open.
  if (TransferDataFromWindow()) EndDialog(kSave);
}
