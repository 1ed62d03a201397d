/*
 * Runs one update check inside a modal dialog. The first button starts a relay, whose answer comes
 * back through the event loop as a queued event, and OnResponse turns it into text, a link and
 * button states. check_mode_ decides whether the first button checks or opens the link, and a
 * non-null relay_ means that a request is pending. RunUpdateCheck carries the ignored version from
 * the configuration into the dialog and back out.
 */
#include "velquin/update/check_for_update_dlg.h"

#include <wx/animate.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sckaddr.h>
#include <wx/sizer.h>
#include <wx/socket.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "velquin/app/configuration.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/event_base.h"
#include "velquin/events/panel_events.h"
#include "velquin/update/busy_animation.h"
#include "velquin/update/http_callback_relay.h"
#include "velquin/update/update_reply.h"

namespace velquin {

wxIMPLEMENT_DYNAMIC_CLASS(CheckForUpdateDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CheckForUpdateDialog, wxDialog)
  EVT_BUTTON(CheckForUpdateDialog::kFirstButtonId, CheckForUpdateDialog::OnFirstButton)
  EVT_BUTTON(CheckForUpdateDialog::kIgnoreButtonId, CheckForUpdateDialog::OnIgnore)
  EVT_VQ_EVENT(vqEVT_HTTP_PROTO_RESPONSE, vqHttpProtoResponseEvent,
               CheckForUpdateDialog::OnResponse)
wxEND_EVENT_TABLE()

CheckForUpdateDialog::CheckForUpdateDialog() = default;

CheckForUpdateDialog::CheckForUpdateDialog(const wxString& product,
                                           const wxString& local_version, const wxString& title)
    : product_(product), local_version_(local_version) {
  // The window has to exist before CreateControls gives it children.
  Create(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxCENTRE, "dialog");
  CreateControls();
  sockets_initialised_ = wxSocketBase::Initialize();
}

CheckForUpdateDialog::~CheckForUpdateDialog() {
  // The owner is cleared first so that nothing is queued to a dialog being destroyed. The relay
  // then goes before the socket shutdown because it holds a socket, and Shutdown runs only to
  // balance an Initialize that succeeded.
  if (relay_) relay_->SetOwner(nullptr);
  relay_.reset();
  if (sockets_initialised_) wxSocketBase::Shutdown();
}

void CheckForUpdateDialog::CreateControls() {
  top_ = new wxBoxSizer(wxVERTICAL);
  auto* body = new wxBoxSizer(wxVERTICAL);
  top_->Add(body, 0, wxEXPAND | wxALL, 5);

  auto* version_row = new wxBoxSizer(wxHORIZONTAL);
  body->Add(version_row, 0, wxEXPAND | wxALL, 5);
  version_row->Add(new wxStaticText(this, wxID_STATIC,
                                    _("The version you are using is: ") + local_version_),
                   0, wxTOP, 5);

  group_ = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, wxString()), wxVERTICAL);
  body->Add(group_, 0, wxEXPAND | wxALL, 5);
  info_ = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(330, 150),
                         wxTE_MULTILINE | wxTE_READONLY | wxBORDER_NONE);
  info_->SetBackgroundColour(GetBackgroundColour());
  group_->Add(info_, 0, wxEXPAND, 0);
  // Shares group_ with info_, and one of the two is shown at a time. Sizers give hidden windows no
  // room, so each switch is followed by group_->Layout().
  busy_ = new wxAnimationCtrl(this, wxID_ANY, wxNullAnimation, wxDefaultPosition,
                              wxSize(kBusyAnimationWidth, kBusyAnimationHeight));
  const std::string gif = BusyAnimationGif();
  if (!gif.empty()) {
    wxMemoryInputStream in(gif.data(), gif.size());
    if (!busy_->Load(in, wxANIMATION_TYPE_GIF)) wxLogMessage("The busy animation did not load");
  }
  group_->Add(busy_, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 65);
  busy_->Hide();

  auto* buttons = new wxGridSizer(1, 3, 5, 5);
  top_->Add(buttons, 0, wxEXPAND | wxALL, 5);
  first_ = new wxButton(this, kFirstButtonId, _("Check"));
  buttons->Add(first_, 0, wxALIGN_CENTER | wxALL, 5);
  ignore_ = new wxButton(this, kIgnoreButtonId, _("Ignore this version"));
  buttons->Add(ignore_, 0, wxEXPAND | wxALL, 5);
  ignore_->Hide();
  buttons->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0, wxALIGN_CENTER | wxALL, 5);

  SetSizer(top_);
  // Fits the dialog to what is visible now, with the animation already hidden, so the 330 x 150
  // text box sets the room that both share.
  top_->SetSizeHints(this);
}

void CheckForUpdateDialog::PrepareCheck(const wxString& ignored_version) {
  ignored_version_ = ignored_version;
  check_mode_ = true;
  first_->SetLabel(_("check"));
  info_->Clear();
  ignore_->Hide();
  first_->SetFocus();
}

void CheckForUpdateDialog::ShowInfo(const wxString& text) {
  info_->SetValue(text);
  busy_->Stop();
  busy_->Hide();
  info_->Show();
  group_->Layout();
}

void CheckForUpdateDialog::OnFirstButton(wxCommandEvent&) {
  const BuiltInSettings& server = Configuration::Instance()->BuiltIn;
  // PrepareCheck turns check mode on; starting a request turns it off and a missing reply turns it
  // on again. While a request is pending link_ is still empty, and OpenUpdateLink opens nothing
  // for an empty link.
  if (!check_mode_) {
    OpenUpdateLink(link_, server.CompanyWebSite);
    return;
  }
  if (relay_) return;
  info_->Hide();
  busy_->Play();
  busy_->Show();
  group_->Layout();

  // Only the name is looked up here; a server that cannot be reached shows later, as a
  // reply that never comes.
  wxIPV4address probe;
  if (server.UpdateHost.empty() || !probe.Hostname(server.UpdateHost)) {
    wxLogMessage("The update server %s cannot be resolved", server.UpdateHost);
    ShowInfo(_("Network error. Fail to check for update!"));
    return;
  }
  // Left until the name has been resolved: the return above keeps check mode on, so the same
  // button can try again.
  check_mode_ = false;
  relay_ = std::make_unique<vqHttpCallbackRelay>(this);
  relay_->Host = server.UpdateHost;
  relay_->Port = server.UpdatePort;
  relay_->Path = kUpdatePath;
  relay_->Method = "POST";
  relay_->Body = UpdateRequestBody(local_version_, product_);
  relay_->Start();
}

// The event comes from the dialog's own queue and not from a call inside the relay, so relay_ can
// be destroyed here. Resetting it is also what allows a further check after a missing reply.
void CheckForUpdateDialog::OnResponse(vqHttpProtoResponseEvent& event) {
  if (event.Code == vqHttpCallbackRelay::kNoReply) {
    // Nothing came: the check can be repeated.
    check_mode_ = true;
    ShowInfo(_("Network error. Fail to check for update!"));
    relay_.reset();
    return;
  }
  const UpdateReply reply = ParseUpdateReply(event.Text, ignored_version_,
                                             Configuration::Instance()->BuiltIn.CompanyWebSite,
                                             link_);
  // The parser was given the old link_, so a newer-version reply without a URL leaves it as it
  // was.
  link_ = reply.link;
  if (reply.code == 0) {
    server_version_ = reply.server_version;
    if (reply.ignored) ignored_ = true;
  }
  // A version that is already ignored still has its message shown, but without "Learn more" and
  // the ignore button.
  if (reply.code == 0 && !ignored_) {
    first_->SetLabel(_("Learn more"));
    ignore_->Show();
    Layout();
  }
  ShowInfo(reply.message);
  relay_.reset();
}

// Closes with the same result as Cancel; the choice is told apart through ignored_, which
// RunUpdateCheck reads after the modal loop.
void CheckForUpdateDialog::OnIgnore(wxCommandEvent&) {
  ignored_ = true;
  ignore_->Hide();
  EndModal(wxID_CANCEL);
}

// Joins number and build with a dot, so 3.1 and 2450 are sent as 3.1.2450. If the server's version
// was already the ignored one, the last line stores the same value again.
void RunUpdateCheck() {
  const wxString version = VelquinApp::GetVersionNum() + "." + VelquinApp::GetBuildNum();
  CheckForUpdateDialog dialog(VelquinApp::GetProductName(), version, _("Check for update"));
  dialog.PrepareCheck(Configuration::Instance()->IgnoreVersion);
  dialog.Centre(wxBOTH);
  dialog.ShowModal();
  if (dialog.IsIgnored()) Configuration::Instance()->IgnoreVersion = dialog.GetServerVersion();
}

}  // namespace velquin

void VelquinApp::CheckForUpdate() { velquin::RunUpdateCheck(); }
