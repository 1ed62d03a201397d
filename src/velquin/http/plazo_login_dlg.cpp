/*
 * Shows the configured sign-in page in an embedded web view and turns the page that completes the
 * sign-in into the dialog's result. Create must succeed before the dialog is shown, since it makes
 * the view and binds its events. OnPageLoaded then tests each loaded page: IsCompletionPage goes
 * by the address, ParseLoginData takes the values from the source, and LoginDlg's members are
 * filled before EndModal lets the caller read them.
 */
#include "velquin/http/plazo_login_dlg.h"

#include <wx/base64.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/regex.h>
#include <wx/sizer.h>
#include <wx/uri.h>
#include <wx/webview.h>

#include "platform/web_view.h"
#include "velquin/app/configuration.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"

namespace {

// The port of an address, the scheme's default when none is written.
wxString PortOf(const wxURI& uri) {
  if (uri.HasPort()) return uri.GetPort();
  const wxString scheme = uri.GetScheme().Lower();
  if (scheme == "http") return "80";
  if (scheme == "https") return "443";
  return wxString();
}

}  // namespace

PlazoLoginDlg::PlazoLoginDlg() = default;

PlazoLoginDlg::~PlazoLoginDlg() = default;

bool PlazoLoginDlg::Create(wxWindow* parent, wxWindowID id, const wxString& title,
                           const wxPoint& pos, const wxSize& size, long style) {
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  if (!LoginDlg::Create(parent, id, title, pos, size, style)) return false;
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  webView = VQ::Platform::CreateWebView(this, kWebViewId,
                                        Configuration::Instance()->BuiltIn.ShareLoginPage,
                                        wxSize(900, 600), "wxWebView");
  if (!webView) {
    wxLogError("No web engine: the sign-in page cannot be shown.");
    return false;
  }
  sizer->Add(webView, 1, wxEXPAND, 0);
  SetSizer(sizer);
  sizer->SetSizeHints(this);
  Centre(wxBOTH);
  webView->Bind(wxEVT_WEBVIEW_LOADED, &PlazoLoginDlg::OnPageLoaded, this);
  webView->Bind(wxEVT_WEBVIEW_NEWWINDOW, &PlazoLoginDlg::OnNewWindow, this);
  return true;
}

// The flag passed in is ignored: after any call GetAutoLogin gives 1.
void PlazoLoginDlg::SetAutoLogin(int) { m_autoLogin = 1; }

bool PlazoLoginDlg::IsCompletionPage(const wxString& address, const wxString& login_page) {
  const wxURI page(address);
  const wxURI login(login_page);
  // Without a server in the login page's address nothing matches; otherwise two addresses that
  // both lack one could pass as the same site. Only the end of the path is compared.
  return !login.GetServer().empty() && page.GetScheme().CmpNoCase(login.GetScheme()) == 0 &&
         page.GetServer().CmpNoCase(login.GetServer()) == 0 && PortOf(page) == PortOf(login) &&
         page.GetPath().EndsWith("/vtmend.htm");
}

bool PlazoLoginDlg::ParseLoginData(const wxString& source, wxString& user, wxString& key,
                                   wxString& nickname, wxString& photo) {
  // Greedy values: a value may hold quotes as long as the rest still matches.
  static const wxRegEx script(
      "var[[:space:]]+loginData[[:space:]]*=[[:space:]]*\\{[[:space:]]*"
      "'bnUID':[[:space:]]*'(.+)',[[:space:]]*"
      "'bnKey':[[:space:]]*'(.+)',[[:space:]]*"
      "'nickName':[[:space:]]*'(.*)',[[:space:]]*"
      "'photo':[[:space:]]*'(.*)',?[[:space:]]*\\};",
      wxRE_EXTENDED);
  // The four entries must appear in this order. The first two need at least one character, the
  // others may be empty. Without a match the output arguments stay untouched.
  if (!script.IsValid() || !script.Matches(source)) return false;
  user = script.GetMatch(source, 1);
  key = script.GetMatch(source, 2);
  photo = script.GetMatch(source, 4);
  nickname.clear();
  const wxString encoded = script.GetMatch(source, 3);
  const wxScopedCharBuffer ascii = encoded.utf8_str();
  size_t bad = 0;
  // The nickname arrives as Base64 of UTF-8 text: "QW5u" gives "Ann". Text that does not decode
  // leaves the nickname empty, and the sign-in still counts.
  const wxMemoryBuffer bytes =
      wxBase64Decode(ascii.data(), ascii.length(), wxBase64DecodeMode_Strict, &bad);
  if (bytes.GetDataLen() > 0) {
    nickname = wxString::FromUTF8(static_cast<const char*>(bytes.GetData()), bytes.GetDataLen());
  }
  return true;
}

void PlazoLoginDlg::OnPageLoaded(wxWebViewEvent& event) {
  // EndModal is valid only while the dialog is shown modally, so pages loaded at other times are
  // passed over.
  if (!IsModal() ||
      !IsCompletionPage(event.GetURL(), Configuration::Instance()->BuiltIn.ShareLoginPage)) {
    return;
  }
  wxString user, key, nickname, picture;
  // Parsed into locals, so a page that does not match leaves the stored user name and password
  // alone and the dialog open.
  if (!ParseLoginData(webView->GetPageSource(), user, key, nickname, picture)) {
    velquin::UiPrompts::Get().ShowMessage(this, _("Server exception"), VelquinApp::GetAppTitle(),
                                          wxOK | wxCENTRE);
    return;
  }
  m_userName = user;
  m_password = key;
  m_nickname = nickname;
  photo = picture;
  EndModal(wxID_OK);
}

void PlazoLoginDlg::OnNewWindow(wxWebViewEvent& event) { OpenWebAddress(event.GetURL()); }
