#pragma once
// The base of the hosting services' sign-in dialogs. The share flow creates one, gives it the
// stored user name and password, the automatic sign-in flag and the protocol, shows it
// modally and, after the affirmative result, takes user name, password, flag and nickname.
// The protocol's connection reports its socket events to the dialog while a protocol is set.
// GUI thread only.
#include <wx/dialog.h>
#include <wx/string.h>

class VQUploadProtocol;

class LoginDlg : public wxDialog {
 public:
  LoginDlg();
  ~LoginDlg() override;

  // The dialog window with the window name "dialog".
  virtual bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                      const wxSize& size, long style);
  // Keeps the protocol (not owned; it outlives the dialog) and routes its connection's
  // socket events here with GetSocketId.
  virtual void SetProtocol(VQUploadProtocol* protocol);
  virtual void SetUserPassword(const wxString& user, const wxString& password);
  virtual void SetAutoLogin(int flag);
  // The id under which the connection's socket events arrive; wxID_ANY by default.
  virtual int GetSocketId();

  void GetUserPassword(wxString& user, wxString& password) const;
  int GetAutoLogin() const { return m_autoLogin; }
  wxString GetNickname() const { return m_nickname; }

 protected:
  // Opens a web address in the desktop's browser (busy cursor while it starts); anything
  // else is refused with a log line.
  static void OpenWebAddress(const wxString& address);

  wxString m_userName;
  wxString m_password;
  wxString m_nickname;
  int m_autoLogin = 0;
  VQUploadProtocol* m_protocol = nullptr;

 private:
  wxDECLARE_DYNAMIC_CLASS(LoginDlg);
};
