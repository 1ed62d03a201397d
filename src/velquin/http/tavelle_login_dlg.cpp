/*
 * Lays out a login form with nested sizers and runs the sign-in over the connection of m_protocol
 * without blocking. OnSignIn copies the controls into the m_ fields, prepares the request and
 * starts connecting. Socket events then reach OnSocketEvent, which sends the request once
 * connected and hands a whole or closed reply to OnAnswer. That either ends the modal loop or goes
 * through ShowFailure, which makes another attempt possible. The flag waiting_ ties the steps
 * together: socket events count only while it is set. Create must have run before the handlers,
 * since it makes the controls they use.
 */
#include "velquin/http/tavelle_login_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/socket.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "velquin/app/configuration.h"
#include "velquin/http/tavelle_upload_protocol.h"

namespace {

// A page of the maker's web site.
wxString MakerPage(const char* path) {
  // The paths passed in start with a slash, so the site's own trailing ones are dropped first: a
  // setting that ends in "//" still gives a single slash at the join.
  wxString site = Configuration::Instance()->BuiltIn.BrandWebSite;
  while (site.EndsWith("/")) site.RemoveLast();
  return site + path;
}

}  // namespace

TavelleLoginDlg::TavelleLoginDlg() {
  // In a constructor the virtual call resolves to this class's own GetSocketId, so the id bound
  // here is the one that function returns.
  Bind(wxEVT_SOCKET, &TavelleLoginDlg::OnSocketEvent, this, GetSocketId());
}

TavelleLoginDlg::~TavelleLoginDlg() = default;

int TavelleLoginDlg::GetSocketId() {
  // Reserved once, at the first call, and kept in a static: every later dialog binds the same id,
  // and a connection set up with it needs no change when another dialog takes over.
  static const int id = wxWindow::NewControlId();
  return id;
}

bool TavelleLoginDlg::Create(wxWindow* parent, wxWindowID id, const wxString& title,
                             const wxPoint& pos, const wxSize& size, long style) {
  // Command events stop at the dialog. The radio button handlers skip theirs, which would
  // otherwise travel on to the parent window.
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  if (!LoginDlg::Create(parent, id, title, pos, size, style)) return false;
  CreateControls();
  // Fits the window to its contents and makes that the minimum size, so the size passed in does
  // not last. Centring comes after it because it needs the final size, and it replaces the passed
  // position in turn.
  GetSizer()->SetSizeHints(this);
  Centre(wxBOTH);
  return true;
}

void TavelleLoginDlg::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);

  mainSizer = new wxBoxSizer(wxVERTICAL);
  top->Add(mainSizer, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

  auto* terms = new wxStaticBoxSizer(wxVERTICAL, this, wxString());
  // The text is a child of the static box, not of the dialog, as wxWidgets advises for controls
  // inside a wxStaticBoxSizer.
  auto* notice = new wxStaticText(
      terms->GetStaticBox(), wxID_STATIC,
      _("iTavelle is a free platform for hosting panoramic tours, which can be shared on a "
        "social network that accepts certified sites only. To use it you agree that:\n"
        "1. Tours uploaded from this application are hosted on the iTavelle web site.\n"
        "2. Tours hosted there can be searched and viewed by internet users.\n"
        "3. The maximum size of a tour is 30 MB.\n"
        "4. The maker may stop the free service after telling the owners of tours by e-mail "
        "30 days in advance."));
  // Breaks the lines at 430 pixels before the sizers measure the text; unwrapped, the long first
  // paragraph would set the width of the whole dialog.
  notice->Wrap(430);
  terms->Add(notice, 0, wxALL, 5);
  mainSizer->Add(terms, 0, wxALL, 5);

  auto* choice = new wxBoxSizer(wxHORIZONTAL);
  // wxRB_GROUP opens a new group and the next radio button joins it, so choosing one clears the
  // other. The dialog starts with "Agree" chosen, which matches the account controls being enabled
  // when created.
  auto* agree =
      new wxRadioButton(this, ID_AGREE, _("Agree"), wxDefaultPosition, wxSize(200, -1), wxRB_GROUP);
  agree->SetValue(true);
  auto* disagree = new wxRadioButton(this, ID_DISAGREE, _("Disagree"));
  disagree->SetValue(false);
  choice->Add(agree, 0, wxALL, 5);
  choice->Add(disagree, 0, wxALL, 5);
  mainSizer->Add(choice, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

  auto* account = new wxStaticBoxSizer(wxVERTICAL, this, _("iTavelle Account"));
  wxWindow* box = account->GetStaticBox();
  userSizer = new wxBoxSizer(wxHORIZONTAL);
  userSizer->Add(
      new wxStaticText(box, wxID_STATIC, _("User name:"), wxDefaultPosition, wxSize(80, -1)), 0,
      wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // The widths 80, 223 and 110 return in the password row, which lines up the labels, fields and
  // links of the two separate sizers as columns.
  userName = new wxTextCtrl(box, ID_USER_NAME, wxString(), wxDefaultPosition, wxSize(223, -1));
  userSizer->Add(userName, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  signUp = new wxHyperlinkCtrl(box, ID_SIGN_UP, _("Sign up"), MakerPage("/support/signup.aspx"),
                               wxDefaultPosition, wxSize(110, -1));
  userSizer->Add(signUp, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  account->Add(userSizer, 0, wxALL, 5);

  passwordSizer = new wxBoxSizer(wxHORIZONTAL);
  passwordSizer->Add(
      new wxStaticText(box, wxID_STATIC, _("Password:"), wxDefaultPosition, wxSize(80, -1)), 0,
      wxALIGN_CENTER_VERTICAL | wxALL, 5);
  password = new wxTextCtrl(box, ID_PASSWORD, wxString(), wxDefaultPosition, wxSize(223, -1),
                            wxTE_PASSWORD);
  passwordSizer->Add(password, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  forgetPassword = new wxHyperlinkCtrl(box, ID_FORGET_PASSWORD, _("Forget password"),
                                       MakerPage("/support/RetrievePassword.aspx"),
                                       wxDefaultPosition, wxSize(110, -1));
  passwordSizer->Add(forgetPassword, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  account->Add(passwordSizer, 0, wxALL, 5);

  autoSizer = new wxBoxSizer(wxHORIZONTAL);
  autoSignIn = new wxCheckBox(box, ID_AUTO_SIGN_IN, _("Sign me in automatically"));
  autoSignIn->SetValue(false);
  autoSizer->Add(autoSignIn, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  account->Add(autoSizer, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  mainSizer->Add(account, 0, wxALL, 5);

  auto* bottom = new wxBoxSizer(wxHORIZONTAL);
  // The label starts empty, so the fixed width of 150 holds room for a later message. The window
  // name lets the line be found by name, since its id wxID_STATIC is shared with the other labels.
  status = new wxStaticText(this, wxID_STATIC, wxString(), wxDefaultPosition, wxSize(150, -1), 0,
                            kStatusName);
  status->SetForegroundColour(wxColour(255, 0, 0));
  bottom->Add(status, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  bottom->Add(130, 5, 0, wxALL, 5);
  auto* buttons = new wxStdDialogButtonSizer;
  signIn = new wxButton(this, wxID_OK, _("&Sign in"));
  cancel = new wxButton(this, wxID_CANCEL, _("&Cancel"));
  buttons->AddButton(signIn);
  buttons->AddButton(cancel);
  // Must follow the AddButton calls: it puts the buttons into the sizer in the platform's usual
  // order, and until then they have no place in the layout.
  buttons->Realize();
  bottom->Add(buttons, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  top->Add(bottom, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

  Bind(wxEVT_RADIOBUTTON, &TavelleLoginDlg::OnAgree, this, ID_AGREE);
  Bind(wxEVT_RADIOBUTTON, &TavelleLoginDlg::OnDisagree, this, ID_DISAGREE);
  Bind(wxEVT_HYPERLINK, &TavelleLoginDlg::OnLink, this, ID_SIGN_UP);
  Bind(wxEVT_HYPERLINK, &TavelleLoginDlg::OnLink, this, ID_FORGET_PASSWORD);
  // OnSignIn does not skip the event, so the standard handling of wxID_OK, which would close the
  // dialog at once, does not run. wxID_CANCEL has no handler here.
  Bind(wxEVT_BUTTON, &TavelleLoginDlg::OnSignIn, this, wxID_OK);
}

int TavelleLoginDlg::ShowModal() {
  // The pointers are null until CreateControls has run, hence the tests. ChangeValue, unlike
  // SetValue, sends no text event for a value the user did not type.
  if (userName) userName->ChangeValue(m_userName);
  if (password) password->ChangeValue(m_password);
  if (autoSignIn) autoSignIn->SetValue(m_autoLogin != 0);
  return LoginDlg::ShowModal();
}

// Switches the account controls and "Sign in" together; Cancel is left out so that a user who
// disagrees can still leave. The pointers are not tested, so CreateControls must have run.
void TavelleLoginDlg::EnableAccount(bool enable) {
  for (wxWindow* w : std::initializer_list<wxWindow*>{userName, password, signUp, forgetPassword,
                                                      autoSignIn, signIn}) {
    w->Enable(enable);
  }
}

void TavelleLoginDlg::OnAgree(wxCommandEvent& event) {
  EnableAccount(true);
  event.Skip();
}

void TavelleLoginDlg::OnDisagree(wxCommandEvent& event) {
  EnableAccount(false);
  event.Skip();
}

void TavelleLoginDlg::OnLink(wxHyperlinkEvent& event) {
  // Handled here, so the control does not open the address itself.
  OpenWebAddress(event.GetURL());
}

void TavelleLoginDlg::OnSignIn(wxCommandEvent&) {
  // Disabled first, so a double click does not start a second request. The early return below and
  // ShowFailure enable it again.
  signIn->Disable();
  // The fields take the text as typed, before the check for empty input, so ShowModal can show it
  // again; only the copies given to the protocol are encoded.
  m_userName = userName->GetValue();
  m_password = password->GetValue();
  m_autoLogin = autoSignIn->GetValue() ? 1 : 0;
  if (m_userName.empty() || m_password.empty() || !m_protocol) {
    signIn->Enable();
    return;
  }
  // Both values must be encoded here because the form is joined from plain pieces: a password
  // "a&b" goes out as "a%26b" and cannot be taken for the start of another form field.
  m_protocol->SetLoginRequest(EncodeQueryValue(m_userName), EncodeQueryValue(m_password));
  // Set before connecting, because OnSocketEvent drops whatever arrives while the flag is false,
  // the connection event included.
  waiting_ = true;
  m_protocol->ConnectToHost();
}

void TavelleLoginDlg::OnSocketEvent(wxSocketEvent& event) {
  if (!m_protocol || !waiting_) return;
  PanoShare& connection = m_protocol->GetConnection();
  switch (event.GetSocketEvent()) {
    case wxSOCKET_CONNECTION:
      // Sends what SetLoginRequest prepared; the request can go out only now that the socket is
      // connected.
      if (!m_protocol->SendRequest()) ShowFailure(_("Connect network timeout"));
      break;
    case wxSOCKET_INPUT:
      // A reply may come in several pieces. While ReadResponse reports it as not yet whole,
      // nothing happens and the next input event tries again.
      if (connection.ReadResponse()) OnAnswer();
      break;
    case wxSOCKET_LOST:
      // The close ends a reply that had no length.
      connection.ReadResponse();
      OnAnswer();
      break;
    default:
      break;
  }
}

void TavelleLoginDlg::OnAnswer() {
  // Cleared before anything else, so that the close that may follow a complete reply is not
  // handled as a second answer.
  waiting_ = false;
  PanoShare& connection = m_protocol->GetConnection();
  if (connection.GetResponseText().empty()) {
    // Closed without an answer: the sign-in cannot complete.
    const wxString& why = connection.GetFailureText();
    ShowFailure(why.empty() ? _("Connect network timeout") : why);
    return;
  }
  // The headers are parsed first, since ParseLoginResponse works on the body of the parsed reply.
  // It also sets the status and message that the failure path below shows.
  if (connection.ParseResponseHeaders() && m_protocol->ParseLoginResponse()) {
    VQUploadProtocol::ReadResponseField(connection.GetJsonBody(), "Nickname", m_nickname);
    // EndModal is valid only while a modal loop runs, hence the test.
    if (IsModal()) EndModal(wxID_OK);
    return;
  }
  ShowFailure(m_protocol->GetMessage());
}

// Common end of a failed attempt. It stops listening before it disconnects, so events of the
// dropped connection are ignored, and the next click starts with a new connect. Callers must have
// a protocol set.
void TavelleLoginDlg::ShowFailure(const wxString& message) {
  waiting_ = false;
  m_protocol->Disconnect();
  status->SetLabel(message);
  signIn->Enable();
}
