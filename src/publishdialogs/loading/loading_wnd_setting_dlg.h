#pragma once
// LoadingWndSettingDlg: the modal dialog in which the user designs the loading window a
// published tour shows while its scene loads: background colour and picture, and the progress
// indicator, which is none, a standard bar the viewer draws (container and bar colours, size,
// offset of its centre from the window's centre, optional progress text) or a custom bar given
// as an SWF file. A 600 x 400 preview above the settings shows the result as the user edits.
//
// The caller copies its LoadingWndSettings in (SetLoadingWndSettings), shows the dialog
// modally and takes GetLoadingWndSettings only after OK: edits change the controls and the
// preview, and the dialog's own copy changes only when OK runs TransferDataFromWindow.
//
// The standard bar's preview picture covers only what the preview shows (four-digit sizes
// never make a picture larger than the preview); an SWF cannot be drawn, so the PNG of the
// same name beside it, or the loading-resource folder's "flash.png", stands for a custom bar.
//
// The loading-resource folder is the one class-wide value; it lives in an inline member, so
// that start-up sets it with this header alone, without linking the dialogs (which sit above
// the application's services). File choosers go through velquin::UiPrompts.
// GUI thread only.
#include <wx/bitmap.h>
#include <wx/dialog.h>

#include "publishdatamodel/publish_param.h"

class wxBitmapButton;
class wxCheckBox;
class wxChoice;
class wxColourPickerCtrl;
class wxColourPickerEvent;
class wxScrolledWindow;
class wxSizer;
class wxTextCtrl;

class LoadingWndSettingDlg : public wxDialog {
 public:
  enum Ids {
    kBackgroundColourId = 6000,
    kContainerColourId = 6001,
    kBarColourId = 6002,
    kBackgroundImageId = 6003,
    kCustomBarId = 6004,
    kPosXId = 6005,
    kPosYId = 6006,
    kWidthId = 6007,
    kHeightId = 6008,
    kDisplayProgressId = 6009,
    kBrowseBackgroundId = 6010,
    kBrowseCustomBarId = 6011,
    kStyleId = 6012,
  };
  static constexpr int kPreviewWidth = 600;
  static constexpr int kPreviewHeight = 400;

  LoadingWndSettingDlg() = default;
  LoadingWndSettingDlg(wxWindow* parent, const wxString& caption);
  // Creates the window (name "dialog") and its controls, fits and centres it; false (and no
  // controls) when the window cannot be created.
  bool Create(wxWindow* parent, wxWindowID id, const wxString& caption,
              const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);

  static void SetLoadingResourceDir(const wxString& folder) {
    if (&folder != &loadingResourceDir) loadingResourceDir = folder;
  }
  static const wxString& GetLoadingResourceDir() { return loadingResourceDir; }
  // The progress text of the preview, "Loading 100%" (not translated: the viewer's own).
  static const wxString& ProgressText();

  void SetLoadingWndSettings(const LoadingWndSettings& settings) { this->settings = settings; }
  LoadingWndSettings GetLoadingWndSettings() const { return settings; }

  // Fills the controls from the copy and draws the first preview.
  bool TransferDataToWindow() override;
  // Writes the copy from the controls; numbers that do not read give 0.
  bool TransferDataFromWindow() override;

  // Shows the group of style 0 (none), 1 (standard) or 2 (custom), redraws and fits the
  // dialog; false for another style.
  bool UpdatePreview(int style);
  // The standard bar's picture from the fields and pickers.
  void DrawStandardBar();
  // The custom bar's stand-in picture.
  void LoadCustomBarPreview();

  // ---- What the preview shows, for the tests' eyes ----
  wxScrolledWindow* GetPreview() const { return preview; }
  const wxBitmap& GetBackgroundPicture() const { return backgroundPicture; }
  const wxBitmap& GetProgressPicture() const { return progressPicture; }
  wxPoint GetProgressPicturePos() const { return progressPicturePos; }
  wxPoint GetProgressTextPos() const { return progressTextPos; }
  const wxString& GetCustomPreviewPath() const { return customPreviewPath; }
  bool IsStandardGroupShown() const;
  bool IsCustomGroupShown() const;
  // Paints the preview as its paint handler does, for a client area of `size`.
  void RenderPreview(wxDC& dc, const wxSize& size);

 private:
  void CreateControls();
  // A field's number; 0 when it holds none.
  int FieldNumber(const wxTextCtrl* field) const;
  void LoadBackgroundPicture();
  void OnBrowse(wxCommandEvent& event);
  void OnPathText(wxCommandEvent& event);
  void OnNumberText(wxCommandEvent& event);
  void OnStyleChoice(wxCommandEvent& event);
  void OnDisplayProgressCheck(wxCommandEvent& event);
  void OnColourChanged(wxColourPickerEvent& event);
  void OnPreviewPaint(wxPaintEvent& event);
  void OnBackgroundImageKeyDown(wxKeyEvent& event);
  void OnNumberKillFocus(wxFocusEvent& event);

  wxScrolledWindow* preview = nullptr;
  wxColourPickerCtrl* backgroundColourPicker = nullptr;
  wxColourPickerCtrl* containerColourPicker = nullptr;
  wxColourPickerCtrl* barColourPicker = nullptr;
  wxTextCtrl* backgroundImageText = nullptr;
  wxBitmapButton* browseBackgroundButton = nullptr;
  wxChoice* styleChoice = nullptr;
  wxCheckBox* displayProgressCheck = nullptr;
  wxTextCtrl* widthText = nullptr;
  wxTextCtrl* heightText = nullptr;
  wxTextCtrl* posXText = nullptr;
  wxTextCtrl* posYText = nullptr;
  wxTextCtrl* customBarText = nullptr;
  wxBitmapButton* browseCustomBarButton = nullptr;
  wxSizer* topSizer = nullptr;
  wxSizer* standardGroup = nullptr;
  wxSizer* customGroup = nullptr;
  wxBitmap backgroundPicture;
  wxBitmap progressPicture;
  wxPoint progressPicturePos{0, 0};
  wxPoint progressTextPos{0, 0};
  wxString customPreviewPath;
  LoadingWndSettings settings;

  inline static wxString loadingResourceDir;

  wxDECLARE_EVENT_TABLE();
};
