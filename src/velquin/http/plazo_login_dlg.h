#pragma once
// Sign-in to the partner hosting service on the service's own page, shown in an embedded
// browser (the page is the setting BuiltIn.ShareLoginPage). When the browser reaches the
// service's completion page ("/vtmend.htm" on the same scheme and host), the dialog reads the
// user id, access key, nickname and photo address out of the page's "var loginData = {...};"
// script and ends with the affirmative result. The user types the service password into the
// service's page; the system never reads it. Addresses the page opens in a new window go to
// the desktop's browser, web addresses only.
// GUI thread only.
#include "velquin/http/login_dlg.h"

class wxWebView;
class wxWebViewEvent;

class PlazoLoginDlg : public LoginDlg {
 public:
  static constexpr int kWebViewId = 5999;

  PlazoLoginDlg();
  ~PlazoLoginDlg() override;

  // The dialog and its web view, which starts loading the sign-in page. False when the
  // window cannot be created or the desktop has no web engine.
  bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
              const wxSize& size, long style) override;
  // A partner sign-in is always remembered: the flag is on whatever the argument.
  void SetAutoLogin(int flag) override;

  wxString GetPhoto() const { return photo; }
  wxWebView* GetWebView() const { return webView; }

  // True for an address of the completion page: scheme, host and port those of `login_page`,
  // the path ending in "/vtmend.htm".
  static bool IsCompletionPage(const wxString& address, const wxString& login_page);
  // The four values of the page's loginData script; the nickname decoded from Base64 and
  // UTF-8 ("" when it does not decode). False when the source holds no such script.
  static bool ParseLoginData(const wxString& source, wxString& user, wxString& key,
                             wxString& nickname, wxString& photo);

 private:
  void OnPageLoaded(wxWebViewEvent& event);
  void OnNewWindow(wxWebViewEvent& event);

  wxWebView* webView = nullptr;
  wxString photo;
};
