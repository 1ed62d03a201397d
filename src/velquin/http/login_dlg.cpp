/*
 * Holds the sign-in data that passes between the share flow and a concrete dialog, and binds the
 * protocol's connection to the dialog until the protocol is replaced or the dialog is destroyed.
 */
#include "velquin/http/login_dlg.h"

#include <wx/log.h>
#include <wx/utils.h>

#include "platform/launcher.h"
#include "velquin/http/upload_protocol.h"

wxIMPLEMENT_DYNAMIC_CLASS(LoginDlg, wxDialog);

LoginDlg::LoginDlg() = default;

LoginDlg::~LoginDlg() {
  if (m_protocol) m_protocol->GetConnection().ClearEventHandler();
}

bool LoginDlg::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                      const wxSize& size, long style) {
  return wxDialog::Create(parent, id, title, pos, size, style, "dialog");
}

void LoginDlg::SetProtocol(VQUploadProtocol* protocol) {
  // The old connection is unbound before the pointer is replaced, since afterwards nothing here
  // could reach it; a null protocol just unbinds.
  if (m_protocol) m_protocol->GetConnection().ClearEventHandler();
  m_protocol = protocol;
  // GetSocketId is virtual, so a derived dialog can take the events under an id of its own.
  if (m_protocol) m_protocol->SetConnectionHandler(*this, GetSocketId());
}

void LoginDlg::SetUserPassword(const wxString& user, const wxString& password) {
  m_userName = user;
  m_password = password;
}

void LoginDlg::SetAutoLogin(int flag) { m_autoLogin = flag; }

int LoginDlg::GetSocketId() { return wxID_ANY; }

void LoginDlg::GetUserPassword(wxString& user, wxString& password) const {
  user = m_userName;
  password = m_password;
}

void LoginDlg::OpenWebAddress(const wxString& address) {
  const std::string text = address.utf8_string();
  if (!VQ::Platform::IsWebAddress(text)) {
    wxLogMessage("An address that is not a web address was not opened.");
    return;
  }
  wxBusyCursor busy;
  VQ::Platform::OpenWithDesktop(text);
}
