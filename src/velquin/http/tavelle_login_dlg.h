#pragma once
// The account dialog of the maker's hosting service: the user accepts the hosting terms,
// enters user name and password and may ask to be signed in automatically; "Sign in" sends
// the login over the protocol's connection and waits, the dialog still open, for the answer.
// A successful answer ends the dialog with the affirmative result and the service's
// nickname; a refused one or a lost connection shows its message and lets the user try again.
// Links open the maker's pages (on BuiltIn.BrandWebSite) in the desktop's browser.
// GUI thread only.
#include "velquin/http/login_dlg.h"

class wxButton;
class wxCheckBox;
class wxCommandEvent;
class wxHyperlinkCtrl;
class wxHyperlinkEvent;
class wxSizer;
class wxSocketEvent;
class wxStaticText;
class wxTextCtrl;

class TavelleLoginDlg : public LoginDlg {
 public:
  enum {
    ID_DIALOG = 10000,
    ID_AGREE = 10001,
    ID_DISAGREE = 10002,
    ID_USER_NAME = 10003,
    ID_PASSWORD = 10004,
    ID_AUTO_SIGN_IN = 10005,
    ID_SIGN_UP = 10006,
    ID_FORGET_PASSWORD = 10007,
  };
  // The window name of the status line.
  static constexpr const char* kStatusName = "status";

  TavelleLoginDlg();
  ~TavelleLoginDlg() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
              const wxSize& size, long style) override;
  // The dialog's own id for the connection's socket events (one for the whole process).
  int GetSocketId() override;
  // Shows the stored user name, password and flag, then the dialog.
  int ShowModal() override;

 private:
  void CreateControls();
  void EnableAccount(bool enable);
  void OnAgree(wxCommandEvent& event);
  void OnDisagree(wxCommandEvent& event);
  void OnLink(wxHyperlinkEvent& event);
  void OnSignIn(wxCommandEvent& event);
  void OnSocketEvent(wxSocketEvent& event);
  // The answer has arrived (or the connection closed after it).
  void OnAnswer();
  void ShowFailure(const wxString& message);

  wxSizer* mainSizer = nullptr;
  wxSizer* userSizer = nullptr;
  wxTextCtrl* userName = nullptr;
  wxHyperlinkCtrl* signUp = nullptr;
  wxSizer* passwordSizer = nullptr;
  wxTextCtrl* password = nullptr;
  wxHyperlinkCtrl* forgetPassword = nullptr;
  wxSizer* autoSizer = nullptr;
  wxCheckBox* autoSignIn = nullptr;
  wxStaticText* status = nullptr;
  wxButton* signIn = nullptr;
  wxButton* cancel = nullptr;
  bool waiting_ = false;  // a request is out and its answer has not been handled
};
