#pragma once
// Reports a finished upload with the share address as a link. The link opens only web
// addresses, in the desktop's browser; a long address is shown shortened.
// GUI thread only.
#include <wx/dialog.h>

class wxHyperlinkCtrl;
class wxHyperlinkEvent;

class ShareUrlDlg : public wxDialog {
 public:
  static constexpr int kWindowId = 10014;
  static constexpr int kLinkId = 10015;
  static constexpr long kStyle = wxRESIZE_BORDER | wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;

  ShareUrlDlg();
  // The arguments but the caption and size are not used.
  bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
              const wxSize& size, long style);
  void CreateControls();
  // Before Create.
  void SetShareUrl(const wxString& url) { shareUrl = url; }
  wxHyperlinkCtrl* GetLink() const { return link; }

  // Up to 50 characters whole; a longer address as its first 24, "..." and its last 23.
  static wxString ShortLabel(const wxString& url);

 private:
  void OnLink(wxHyperlinkEvent& event);

  wxHyperlinkCtrl* link = nullptr;
  wxString shareUrl;
};
