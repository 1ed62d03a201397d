#pragma once
// The two small modal dialogs that set what a tour hotspot does when it is clicked:
// vqkLinkToPopImgDlg links it to a pop-up image (path, and the image's own size or a given
// one), vqkLinkToUrlDlg to a web page (address, and where it opens: target 4 opens it in a
// named frame, whose name the extra field holds). Callers fill them, show them modally and read
// them back after OK; OK is enabled only while the link is complete (checked at idle time).
// Their file choosers go through velquin::UiPrompts and start in the folder last used
// (Configuration Hotspot.PopupImagePath, Hotspot.LinkURLPath), or in the documents folder when
// that one is gone; a chosen file's folder is remembered there.
// GUI thread only.
#include <wx/dialog.h>
#include <wx/image.h>

#include <optional>

#include "vqwidgets/model/int_geometry.h"

class wxButton;
class wxChoice;
class wxIdleEvent;
class wxTextCtrl;
namespace VQ::Widgets {
class PopupImgWnd;
}

namespace HotspotLinkIds {
inline constexpr int kUrlBrowse = 31705;
inline constexpr int kUrlTarget = 31706;
inline constexpr int kUrlField = 31707;
inline constexpr int kImageBrowse = 31708;
inline constexpr int kSizeMode = 31709;
inline constexpr int kImagePath = 31710;
inline constexpr int kImageWidth = 31711;
inline constexpr int kImageHeight = 31712;
inline constexpr int kFrameName = 31713;
}  // namespace HotspotLinkIds

class vqkLinkToPopImgDlg : public wxDialog {
 public:
  vqkLinkToPopImgDlg(wxWindow* parent, const wxString& title);

  // A path of "Settings" stands for no image. Mode 0 shows the image's own size (1 x 1
  // without one) in the disabled size fields, mode 1 the given size in enabled ones. True.
  virtual bool SetPopupImage(const wxString& path, int mode, unsigned width, unsigned height);
  // The path, the mode, and the size: the fields' numbers in mode 1, otherwise the image's
  // (0 x 0 without one). True.
  virtual bool GetPopupImage(wxString& path, int& mode, unsigned& width, unsigned& height) const;

  wxTextCtrl* GetPathField() const { return pathText; }
  wxTextCtrl* GetWidthField() const { return widthText; }
  wxTextCtrl* GetHeightField() const { return heightText; }
  wxChoice* GetSizeModeChoice() const { return modeChoice; }
  VQ::Widgets::PopupImgWnd* GetPreview() const { return preview; }
  wxButton* GetOkButton() const { return okButton; }

 private:
  void CreateControls();
  // Loads the file into the preview; false (preview untouched) when it does not load.
  bool LoadImage(const wxString& path);
  std::optional<VQ::Widgets::IntSize> ImageSize() const;
  void ShowSize(unsigned width, unsigned height);
  void OnBrowseImage(wxCommandEvent& event);
  void OnSizeModeChanged(wxCommandEvent& event);
  void OnUpdateOK(wxIdleEvent& event);

  wxTextCtrl* pathText = nullptr;
  wxTextCtrl* widthText = nullptr;
  wxTextCtrl* heightText = nullptr;
  wxChoice* modeChoice = nullptr;
  VQ::Widgets::PopupImgWnd* preview = nullptr;
  wxButton* okButton = nullptr;
  wxImage image;

  wxDECLARE_EVENT_TABLE();
};

class vqkLinkToUrlDlg : public wxDialog {
 public:
  vqkLinkToUrlDlg(wxWindow* parent, const wxString& title);

  wxChoice* GetTargetChoice() const { return targetChoice; }
  wxTextCtrl* GetUrlField() const { return urlText; }
  wxTextCtrl* GetFrameNameField() const { return frameText; }
  wxButton* GetOkButton() const { return okButton; }

 private:
  void CreateControls();
  void OnBrowsePage(wxCommandEvent& event);
  void OnTargetChanged(wxCommandEvent& event);
  void OnUpdateOK(wxIdleEvent& event);

  wxChoice* targetChoice = nullptr;
  wxTextCtrl* urlText = nullptr;
  wxTextCtrl* frameText = nullptr;
  wxButton* okButton = nullptr;

  wxDECLARE_EVENT_TABLE();
};
