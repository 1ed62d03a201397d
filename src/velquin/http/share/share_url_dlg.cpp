/*
 * Shows the address of a shared panorama as a link and opens it when clicked. The address must be
 * set before Create, because CreateControls hands it to the link control, which later supplies it
 * to OnLink.
 */
#include "velquin/http/share/share_url_dlg.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/launcher.h"
#include "velquin/app/configuration.h"
#include "velquin/http/share/share_dialog.h"

ShareUrlDlg::ShareUrlDlg() : shareUrl(Configuration::Instance()->BuiltIn.ShareLoginPage) {}

bool ShareUrlDlg::Create(wxWindow*, wxWindowID, const wxString& caption, const wxPoint&,
                         const wxSize& size, long) {
  return velquin::CreateShareDialog(*this, kWindowId, caption, size, kStyle,
                                    [this] { CreateControls(); });
}

wxString ShareUrlDlg::ShortLabel(const wxString& url) {
  if (url.length() <= 50) return url;
  // 24 + 3 + 23 makes exactly the 50 characters allowed.
  return url.Left(24) + "..." + url.Right(23);
}

void ShareUrlDlg::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_STATIC, _("Share Panorama successfully")), 0, wxALL, 10);
  // SetShareUrl may have replaced the constructor's default with an empty string, and the link
  // control needs a label or an address.
  if (shareUrl.empty()) shareUrl = Configuration::Instance()->BuiltIn.ShareLoginPage;
  link = new wxHyperlinkCtrl(this, kLinkId, ShortLabel(shareUrl), shareUrl);
  top->Add(link, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);
  top->Add(new wxButton(this, wxID_OK, _("OK")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);
  SetSizer(top);
  link->Bind(wxEVT_HYPERLINK, &ShareUrlDlg::OnLink, this);
}

void ShareUrlDlg::OnLink(wxHyperlinkEvent& event) {
  // The address comes from the service's reply: only web addresses reach the desktop.
  const std::string url = event.GetURL().utf8_string();
  // The event is not skipped, so the control does not launch the address itself, whatever this
  // test decides.
  if (VQ::Platform::IsWebAddress(url)) {
    VQ::Platform::OpenWithDesktop(url);
  } else {
    wxLogMessage("Not a web address; the share link is not opened");
  }
}
