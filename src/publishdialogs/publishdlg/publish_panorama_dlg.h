#pragma once
// PublishPanoramaDlg: the modal dialog in which the user sets up one publishing run. Four
// notebook pages edit the dialog's own copy of the publish settings: Format (which outputs, the
// tour name and output folder), General (sound, automatic rotation, viewer size, the nine view
// limits with their slider and preview, JPEG quality, and through two sub-dialogs the loading
// window and the control buttons), Flash_Swf (shown while a Flash output is chosen) and Html5
// (shown while an HTML5 output is chosen; notices only).
//
// The caller constructs it on its settings (with the run-time block filled), hands it the
// preview image and the panorama rectangle, shows it modally and acts on the result:
// wxID_OK ("&Publish": the tour name was accepted and its folder made or its replacement
// agreed, and the settings stored), PublishDlgIds::kSave ("&Save": stored only, nothing on
// disk) or wxID_CANCEL; after the first two it takes GetPublishParam. The sub-dialogs and the
// preview edit the copy and change nothing when closed without OK.
//
// Questions and messages go through velquin::UiPrompts. The two class-wide texts are set once
// by start-up (with this header alone: they are inline members, so start-up needs none of the
// dialogs' libraries) and only read afterwards.
// GUI thread only.
#include <wx/dialog.h>
#include <wx/string.h>

#include <array>
#include <vector>

#include "publishdatamodel/publish_param.h"
#include "publishdialogs/publishdlg/publish_dialog_ids.h"

class InitialParametersDlg;
class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxFocusEvent;
class wxImage;
class wxKeyEvent;
class wxNotebook;
class wxPanel;
class wxRadioButton;
class wxScrollEvent;
class wxSlider;
class wxSpinCtrl;
class wxStaticBoxSizer;
class wxTextCtrl;
class wxToggleButton;
namespace VQ::Widgets {
class vqHyperlinkEvent;
class vqSpinCtrl;
}  // namespace VQ::Widgets

class PublishPanoramaDlg : public wxDialog {
 public:
  // The default output folder (the application's), and the caption of the replace question
  // (the application title). Empty until start-up sets them.
  inline static wxString DefaultOutputDir;
  inline static wxString MessageCaption;
  // Handing a setter the text itself changes nothing.
  static void SetDefaultOutputDir(const wxString& folder);
  static void SetMessageCaption(const wxString& caption);

  enum Page { kFormatPage, kGeneralPage, kFlashPage, kHtml5Page, kPageCount };

  // For the class factory: default settings; Create makes the window.
  PublishPanoramaDlg();
  // The id and position are not used: the dialog has its own id and is centred.
  PublishPanoramaDlg(wxWindow* parent, const PublishParam& settings, wxWindowID id,
                     const wxString& title, const wxPoint& position = wxDefaultPosition,
                     const wxSize& size = wxSize(400, 300));
  ~PublishPanoramaDlg() override;
  // The id, position and style are not used.
  bool Create(wxWindow* parent, wxWindowID id, const wxString& title,
              const wxPoint& position = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
              long style = 0);

  // The preview image (the caller's; it must outlive the dialog) and the panorama's
  // rectangle in it, for the preview window.
  void SetPreviewImage(const wxImage* image, const wxRect& panorama);
  PublishParam GetPublishParam() const { return settings; }

  // The tour name is accepted and its folder made, or the user agreed to replace its files.
  bool Validate() override;
  // Fills the pages from the settings copy (General, Flash_Swf, then Format).
  bool TransferDataToWindow() override;
  // Stores the Format, General and Flash_Swf pages into the settings copy.
  bool TransferDataFromWindow() override;

  // ---- For the owner's and the tests' eyes ----
  wxNotebook* GetNotebook() const { return notebook; }
  wxPanel* GetPagePanel(Page page) const { return pages[page]; }
  wxButton* GetPublishButton() const { return publishButton; }
  InitialParametersDlg* GetPreviewWindow() const { return previewWindow; }
  // The limit the slider edits: -1 none, else 0..8.
  int GetSelectedLimit() const { return selectedLimit; }
  bool IsLimitSliderShown() const;

 private:
  // A number field (a text field, or the text part `field` of a spin control) and the widest
  // text it must show whole; a label-less button has no field and takes the theme's width.
  struct NumberField {
    wxWindow* control;
    wxControl* field;
    wxString widest;
  };
  // Sizes the control for its text now and again once the dialog shows (the theme's padding
  // is known only then).
  void FitNumberField(wxWindow* control, wxControl* field, const wxString& widest);
  void FitNumberFieldNow(const NumberField& f);
  void OnShow(wxShowEvent& event);

  void CreateControls();
  void CreateFormatPage(wxPanel* page);
  void CreateGeneralPage(wxPanel* page);
  void CreateFlashPage(wxPanel* page);
  void CreateHtml5Page(wxPanel* page);

  void FillFormatPage();
  void FillGeneralPage();
  void FillFlashPage();
  void StoreFormatPage();
  void StoreGeneralPage();
  void StoreFlashPage();

  // Shows the Flash_Swf and Html5 pages the chosen outputs need.
  void UpdatePages();
  void ShowPage(Page page, bool belongs, const wxString& title);
  void UpdatePublishButton();
  void UpdateLimitSlider();
  // The viewer size the sub-dialogs get.
  wxSize SubDialogViewerSize() const;
  void OpenLoadingWindowDialog();
  void OpenControlButtonDialog();
  void OpenPreview();
  void ClosePreview();
  void CheckViewerSizeField(wxTextCtrl* field, const wxString& remembered);
  void FixIniRow(int row);

  // Format page.
  void OnCheckBox(wxCommandEvent& event);
  void OnFileNameText(wxCommandEvent& event);
  void OnBrowseOutputDir(wxCommandEvent& event);
  void OnRestoreFormatDefaults(wxCommandEvent& event);
  // General page.
  void OnViewerSizeRadio(wxCommandEvent& event);
  void OnViewerSizeKillFocus(wxFocusEvent& event);
  void OnSoundKeyDown(wxKeyEvent& event);
  void OnBrowseSoundFile(wxCommandEvent& event);
  void OnLimitText(wxCommandEvent& event);
  void OnPanIniKillFocus(wxFocusEvent& event);
  void OnTiltIniKillFocus(wxFocusEvent& event);
  void OnFovIniKillFocus(wxFocusEvent& event);
  void OnLimitToggle(wxCommandEvent& event);
  void OnLimitSlider(wxScrollEvent& event);
  void OnPreview(wxCommandEvent& event);
  void OnRestoreGeneralDefaults(wxCommandEvent& event);
  void OnSettingsLink(VQ::Widgets::vqHyperlinkEvent& event);
  // Flash_Swf page.
  void OnLittlePlanetCheck(wxCommandEvent& event);
  void OnRestoreFlashDefaults(wxCommandEvent& event);
  // Html5 page: its Restore Defaults has nothing to restore.
  void OnRestoreHtml5Defaults(wxCommandEvent&) {}
  void OnSave(wxCommandEvent& event);

  std::array<wxPanel*, kPageCount> pages{};
  wxNotebook* notebook = nullptr;
  wxButton* publishButton = nullptr;
  const wxImage* previewImage = nullptr;
  int panoramaX = 0, panoramaY = 0, panoramaWidth = 0, panoramaHeight = 0;

  // Format page.
  wxCheckBox* combinedCheck = nullptr;
  wxCheckBox* flashCheck = nullptr;
  wxCheckBox* html5Check = nullptr;
  wxCheckBox* swfCheck = nullptr;
  wxTextCtrl* fileNameText = nullptr;
  wxTextCtrl* outputPathText = nullptr;
  wxCheckBox* openAfterCheck = nullptr;
  wxCheckBox* autorunCheck = nullptr;
  // General page.
  wxTextCtrl* soundText = nullptr;
  wxCheckBox* loopCheck = nullptr;
  wxChoice* directionChoice = nullptr;
  VQ::Widgets::vqSpinCtrl* speedSpin = nullptr;
  wxComboBox* browseModeCombo = nullptr;
  VQ::Widgets::vqSpinCtrl* qualitySpin = nullptr;
  wxRadioButton* specifiedRadio = nullptr;
  wxRadioButton* scaleRadio = nullptr;
  wxTextCtrl* widthText = nullptr;
  wxTextCtrl* heightText = nullptr;
  std::array<wxTextCtrl*, 9> limitTexts{};
  std::array<wxToggleButton*, 9> limitToggles{};
  // The limit fields' texts after their last change, to tell where a change happened.
  std::array<wxString, 9> shownLimitTexts;
  wxButton* previewButton = nullptr;
  // Flash_Swf page.
  wxCheckBox* littlePlanetCheck = nullptr;
  VQ::Widgets::vqSpinCtrl* durationSpin = nullptr;
  wxCheckBox* resumeCheck = nullptr;
  VQ::Widgets::vqSpinCtrl* resumeSpin = nullptr;
  wxCheckBox* multiResCheck = nullptr;
  wxSpinCtrl* dragSpeedSpin = nullptr;
  wxTextCtrl* webLinkText = nullptr;

  InitialParametersDlg* previewWindow = nullptr;
  PublishParam settings;
  wxString rememberedWidth, rememberedHeight;
  int selectedLimit = -1;
  wxWindow* generalScroll = nullptr;  // the General page's scrolled window
  wxStaticBoxSizer* limitGroup = nullptr;
  wxBoxSizer* sliderColumn = nullptr;
  wxSlider* limitSlider = nullptr;
  std::vector<NumberField> numberFields;
  bool numberFieldsFitted = false;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(PublishPanoramaDlg);
  wxDECLARE_EVENT_TABLE();
};
