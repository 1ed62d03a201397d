// The two sign-in dialogs in real windows: the partner's service page in the embedded
// browser (WebKitGTK) served by the loopback stand-in, and the maker's account dialog signing
// in over its protocol's connection. Addresses reach the desktop only through the recording
// launcher.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net_harness.h"
#include "platform/launcher.h"
#include "support/gui.h"
#include "support/log_capture.h"
#include "support/loopback_http.h"
#include "support/tls_identity.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/http/plazo_login_dlg.h"
#include "velquin/http/tavelle_login_dlg.h"
#include "velquin/http/tavelle_upload_protocol.h"

namespace {

using VQ::Test::DoWhen;
using VQ::Test::HttpReply;
using VQ::Test::LoopbackHttpServer;
using VQ::Test::ModalWatchdog;
using VQ::Test::PumpUntil;
using VQ::Test::WindowPtr;
using VQ::Test::Net::ServiceSettings;

// Runs the two sign-in dialogs modally against loopback servers and checks what they return, show,
// send and launch. The common fixture swaps in a recording launcher and recording prompts, and the
// derived fixtures point the service settings at the server before a test makes its dialog. Since
// ShowModal blocks, a test first registers its steps with DoWhen, each a condition with an action
// to run inside the modal loop. What an action sees is copied into locals of the test and checked
// once ShowModal has returned. The dialogs use a protocol and settings they do not own, so a
// protocol is detached before it goes away.
class RecordingLauncher : public VQ::Platform::Launcher {
 public:
  bool Launch(const std::vector<std::string>& argv) override {
    launches.push_back(argv);
    return true;
  }
  std::vector<std::vector<std::string>> launches;
};

class RecordingPrompts : public velquin::UiPrompts {
 public:
  // Answers false and leaves the int argument as it was, so a caller sees no type chosen.
  bool ChooseImageType(wxWindow*, int&) override { return false; }
  // Answers wxOK at once, so no message box opens a second modal loop inside the dialog's. The
  // three vectors grow together: index 0 in each belongs to the same message.
  int ShowMessage(wxWindow*, const wxString& text, const wxString& caption, long style) override {
    messages.push_back(text.utf8_string());
    captions.push_back(caption.utf8_string());
    styles.push_back(style);
    return wxOK;
  }
  std::vector<std::string> messages;
  std::vector<std::string> captions;
  std::vector<long> styles;
};

// Prompts and launcher recorded for the test's time.
class Recorded : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so prompts_ and launcher_ already exist when
  // their addresses are installed here. Each install call returns the object it replaced, kept for
  // the destructor.
  Recorded()
      : previous_prompts_(velquin::UiPrompts::Install(&prompts_)),
        previous_launcher_(VQ::Platform::InstallLauncher(&launcher_)) {}
  // This body runs before the members are destroyed, so the earlier objects are back in place
  // before the recorders go.
  ~Recorded() override {
    velquin::UiPrompts::Install(previous_prompts_);
    VQ::Platform::InstallLauncher(previous_launcher_);
  }

  // Declared first and so destroyed last: the saved settings return after the server has gone.
  ServiceSettings settings_;
  LoopbackHttpServer server_;
  RecordingPrompts prompts_;
  RecordingLauncher launcher_;

 private:
  velquin::UiPrompts* previous_prompts_;
  VQ::Platform::Launcher* previous_launcher_;
};

std::string Page(const std::string& body) { return "<html><body>" + body + "</body></html>"; }

// Non-ASCII bytes, sent as Base64 and compared byte by byte with the dialog's nickname, so a wrong
// character conversion shows. The escape \x8F ends at the "n" because that is no hex digit; a
// following digit or a letter from a to f would be taken into the escape.
const char kNickname[] = "\xC3\x8Fna \xE5\xB1\xB1";

class PartnerSignIn : public Recorded {
 protected:
  // The base class has already built server_, so its address is known. A test may still set
  // another page before it calls Make.
  PartnerSignIn() { settings_->ShareLoginPage = server_.Url("/vtm/vtm.html"); }

  // The dialog as the share flow makes it; its web view starts loading the sign-in page.
  PlazoLoginDlg* Make() {
    dialog_.reset(new PlazoLoginDlg);
    EXPECT_TRUE(dialog_->Create(nullptr, wxID_ANY, "Log in", wxDefaultPosition, wxSize(400, 300),
                                wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER));
    // Without a web view nothing is recorded, and a wait on Loaded never comes true.
    wxWebView* view = dialog_->GetWebView();
    if (view) {
      // Skip lets the event go on to the other handlers. Without it this recorder would end the
      // event's processing and could keep the dialog from seeing its own page loads.
      view->Bind(wxEVT_WEBVIEW_LOADED, [this](wxWebViewEvent& event) {
        loaded_.push_back(event.GetURL().utf8_string());
        event.Skip();
      });
    }
    return dialog_.get();
  }

  // Matches any part of an address, so a path alone is found on any host and with any query. A
  // test that cares about the host must put it in `part`.
  bool Loaded(const std::string& part) const {
    for (const std::string& url : loaded_) {
      if (url.find(part) != std::string::npos) return true;
    }
    return false;
  }

  // Shows the dialog modally; once `pred` holds, `check` runs inside the modal loop and the
  // dialog is cancelled if it is still open.
  int RunUntil(const std::function<bool()>& pred, const std::function<void()>& check) {
    ModalWatchdog watchdog(dialog_.get(), 30000);
    // Registered before ShowModal, which returns only when the dialog ends. `check` is copied into
    // the step, while references held inside it still point at the test's locals.
    DoWhen step(pred, [this, check] {
      check();
      // EndModal is valid only for a dialog shown modally. If the dialog has already ended itself,
      // its own result stands.
      if (dialog_->IsModal()) dialog_->EndModal(wxID_CANCEL);
    });
    return dialog_->ShowModal();
  }

  std::vector<std::string> loaded_;
  WindowPtr<PlazoLoginDlg> dialog_;
};

TEST_F(PartnerSignIn, TheCompletionPageSignsIn) {
  VQ::Test::Services::ServePartner(
      server_,
      VQ::Test::Services::PartnerCompletionPage(
          "u-1", "k/2+3", VQ::Test::Services::Base64(kNickname), "http://p.example/me.png"),
      "{}");
  PlazoLoginDlg* dialog = Make();
  // Old values are set first, so the later checks prove that the page's values replaced them.
  dialog->SetUserPassword("old", "old");
  dialog->SetAutoLogin(0);
  EXPECT_EQ(dialog->GetAutoLogin(), 1) << "a partner sign-in is always remembered";
  VQ::Test::SnapshotOnFailure snapshot(dialog, "partner-sign-in");
  ModalWatchdog watchdog(dialog, 30000);
  // No step ends this dialog: wxID_OK can only come from the dialog accepting the completion page
  // by itself.
  EXPECT_EQ(dialog->ShowModal(), wxID_OK);
  wxString user, key;
  dialog->GetUserPassword(user, key);
  EXPECT_EQ(user, "u-1");
  EXPECT_EQ(key, "k/2+3");
  EXPECT_EQ(dialog->GetNickname().utf8_string(), kNickname);
  EXPECT_EQ(dialog->GetPhoto(), "http://p.example/me.png");
  EXPECT_TRUE(prompts_.messages.empty());
  EXPECT_TRUE(Loaded("/vtm/vtm.html")) << "the sign-in page came first";
}

// An empty nickname and photo must not count as missing login data; the dialog still ends with
// wxID_OK.
TEST_F(PartnerSignIn, AnEmptyNicknameStillSignsIn) {
  VQ::Test::Services::ServePartner(
      server_, VQ::Test::Services::PartnerCompletionPage("u", "k", "", ""), "{}");
  PlazoLoginDlg* dialog = Make();
  ModalWatchdog watchdog(dialog, 30000);
  EXPECT_EQ(dialog->ShowModal(), wxID_OK);
  EXPECT_EQ(dialog->GetNickname(), "");
}

// Complete login data with an easily recognised user, for pages the dialog must not accept. Had it
// been read, the user would be "spoof" instead of empty.
const std::string kLoginScript =
    "<script>var loginData = {'bnUID':'spoof','bnKey':'spoof','nickName':'','photo':''};</script>";

TEST_F(PartnerSignIn, APageWithoutTheMarkerChangesNothing) {
  server_.Handle("GET", "/vtm/vtm.html", HttpReply::Html(Page("Sign in here" + kLoginScript)));
  PlazoLoginDlg* dialog = Make();
  bool open = false;
  // RunUntil cancels an open dialog, so its result alone does not tell whether the dialog stayed
  // open. `open`, taken just before that cancel, does.
  EXPECT_EQ(RunUntil([&] { return Loaded("/vtm/vtm.html"); }, [&] { open = dialog->IsModal(); }),
            wxID_CANCEL);
  EXPECT_TRUE(open);
  EXPECT_TRUE(prompts_.messages.empty());
  wxString user, key;
  dialog->GetUserPassword(user, key);
  EXPECT_EQ(user, "");
}

TEST_F(PartnerSignIn, TheMarkerInAQueryIsNoCompletion) {
  // The completion path stands only in the query, while the page's own path is /vtm/start.htm. A
  // search through the whole address would wrongly find it.
  settings_->ShareLoginPage = server_.Url("/vtm/start.htm?next=/vtm/vtmend.htm");
  server_.Handle("GET", "/vtm/start.htm", HttpReply::Html(Page(kLoginScript)));
  PlazoLoginDlg* dialog = Make();
  bool open = false;
  RunUntil([&] { return Loaded("/vtm/start.htm"); }, [&] { open = dialog->IsModal(); });
  EXPECT_TRUE(open);
  EXPECT_TRUE(prompts_.messages.empty());
}

TEST_F(PartnerSignIn, ACompletionPageOnAnotherHostIsIgnored) {
  // The service is configured as "localhost"; the page sends the browser to 127.0.0.1.
  settings_->ShareLoginPage =
      "http://localhost:" + std::to_string(server_.port()) + "/vtm/vtm.html";
  // Both names reach the same server and port, so the host text is all that sets the second page
  // apart from a valid completion page. The script moves there as soon as the first page runs it.
  server_.Handle("GET", "/vtm/vtm.html",
                 HttpReply::Html(Page("<script>location.replace('" +
                                      server_.Url("/vtm/vtmend.htm") + "');</script>")));
  server_.Handle("GET", "/vtm/vtmend.htm", HttpReply::Html(Page(kLoginScript)));
  PlazoLoginDlg* dialog = Make();
  bool open = false;
  // Waits for the second page by host, port and path; stopping at the first load would end the
  // test before the redirect.
  RunUntil(
      [&] { return Loaded("127.0.0.1:" + std::to_string(server_.port()) + "/vtm/vtmend.htm"); },
      [&] { open = dialog->IsModal(); });
  EXPECT_TRUE(open);
  EXPECT_TRUE(prompts_.messages.empty());
  wxString user, key;
  dialog->GetUserPassword(user, key);
  EXPECT_EQ(user, "");
}

TEST_F(PartnerSignIn, ACompletionPageWithoutLoginDataIsAServerException) {
  VQ::Test::Services::ServePartner(server_, Page("Something went wrong"), "{}");
  PlazoLoginDlg* dialog = Make();
  bool open = false;
  // Waits for the message instead of the page load, since the dialog reports the missing data at
  // some point after loading.
  RunUntil([&] { return !prompts_.messages.empty(); }, [&] { open = dialog->IsModal(); });
  EXPECT_TRUE(open) << "the dialog stays on the page";
  // Stops the test here if the count differs, so the index 0 reads below are valid.
  ASSERT_EQ(prompts_.messages.size(), 1u);
  EXPECT_EQ(prompts_.messages[0], "Server exception");
  EXPECT_EQ(prompts_.captions[0], VelquinApp::GetAppTitle().utf8_string());
  // Masks the style so that other bits, such as an icon, are allowed beside wxOK.
  EXPECT_EQ(prompts_.styles[0] & wxOK, wxOK);
}

// A page of stacked links, each 100 pixels high, that open new windows.
std::string LinksPage(const std::vector<std::string>& addresses) {
  // With no margin the first link starts at y 0, so link i covers y from 100*i up to 100*(i+1).
  // Clicks at 50, 150, 250 and 350 then hit the middle of links 0 to 3.
  std::string page = "<html><body style='margin:0'>";
  for (const std::string& a : addresses) {
    // The address goes unescaped into a single-quoted attribute, so it must not contain an
    // apostrophe. The _blank target makes a click ask for a new window instead of leaving the
    // page.
    page += "<a href='" + a + "' target='_blank' style='display:block;height:100px'>" + a + "</a>";
  }
  return page + "</body></html>";
}

TEST_F(PartnerSignIn, OnlyWebAddressesReachTheDesktop) {
  // The engine itself follows no file: link from a web page; the other addresses reach the
  // dialog. The web link is clicked last, so its launch shows the other clicks were handled.
  const std::string web = server_.Url("/help.html");
  server_.Handle(
      "GET", "/vtm/vtm.html",
      HttpReply::Html(LinksPage({"file:///etc/passwd", "vqtest:run", "data:text/html,hi", web})));
  PlazoLoginDlg* dialog = Make();
  VQ::Test::LogCapture log;
  ModalWatchdog watchdog(dialog, 30000);
  DoWhen clicks([&] { return Loaded("/vtm/vtm.html"); },
                [&] {
                  // From top to bottom: the file, vqtest, data and web links.
                  for (int y : {50, 150, 250, 350})
                    VQ::Test::SimulateClick(dialog->GetWebView(), wxPoint(60, y));
                });
  // The first launch of any address ends the dialog, so a wrongly launched earlier link would show
  // up in the checks below.
  DoWhen end([&] { return !launcher_.launches.empty(); }, [&] { dialog->EndModal(wxID_CANCEL); });
  EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
  ASSERT_TRUE(end.done()) << "the web link was not followed";
  ASSERT_EQ(launcher_.launches.size(), 1u);
  EXPECT_EQ(launcher_.launches[0], (std::vector<std::string>{"xdg-open", web}));
  // Log targets may hold messages back; flushing delivers them before the records are counted.
  wxLog::FlushActive();
  std::size_t refused = 0;
  for (const auto& r : log.records())
    refused += r.text.find("not a web address was not opened") != std::string::npos;
  EXPECT_EQ(refused, 2u) << "the other two addresses reached the dialog and were refused";
}

TEST(LoginDialogBase, IsMadeByItsClassNameAndKeepsWhatItIsGiven) {
  // Looks the class up by name in wxWidgets' runtime class table; an unknown name gives null,
  // which the assertion below catches. The dialog is never created as a window, so the setters and
  // getters must work without controls.
  std::unique_ptr<wxObject> made(wxCreateDynamicObject("LoginDlg"));
  auto* dialog = wxDynamicCast(made.get(), LoginDlg);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetSocketId(), wxID_ANY);
  dialog->SetUserPassword("ina", "pw");
  dialog->SetAutoLogin(1);
  wxString user, password;
  dialog->GetUserPassword(user, password);
  EXPECT_EQ(user, "ina");
  EXPECT_EQ(password, "pw");
  EXPECT_EQ(dialog->GetAutoLogin(), 1);
  TavelleUploadProtocol protocol;
  dialog->SetProtocol(&protocol);
  // The protocol is declared after the dialog and is destroyed first, so it is detached here.
  dialog->SetProtocol(nullptr);
}

class MakerSignIn : public Recorded {
 protected:
  MakerSignIn() {
    // protocol_ was constructed before this body runs, so the tests rely on the endpoint being
    // read later than its construction.
    settings_->MakerShareHost = "http://127.0.0.1";
    settings_->MakerSharePort = server_.port();
    settings_->BrandWebSite = "https://www.tavelle.example/";
    // One account: user "ina", password "pw&#1", nickname "Ina". The "&" and "#" in the password
    // show whether the form body is encoded properly.
    VQ::Test::Services::ServeMaker(server_, {{"ina", {"pw&#1", "Ina"}}}, "{}");
  }
  ~MakerSignIn() override {
    // The protocol goes with the fixture; the dialog is deleted later.
    if (dialog_) dialog_->SetProtocol(nullptr);
  }

  TavelleLoginDlg* Make() {
    // Replaces any earlier dialog. A test that calls Make again detaches the protocol from the old
    // dialog first, because both would share protocol_.
    dialog_.reset(new TavelleLoginDlg);
    EXPECT_TRUE(dialog_->Create(nullptr, TavelleLoginDlg::ID_DIALOG, "iTavelle Sign In",
                                wxDefaultPosition, wxSize(400, 300),
                                wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER));
    dialog_->SetUserPassword("", "");
    dialog_->SetAutoLogin(0);
    dialog_->SetProtocol(&protocol_);
    return dialog_.get();
  }

  template <class W>
  W* Find(int id) const {
    // Gives null both for a missing id and for a control of another class.
    return dynamic_cast<W*>(dialog_->FindWindow(id));
  }
  wxString Status() const {
    return wxWindow::FindWindowByName(TavelleLoginDlg::kStatusName, dialog_.get())->GetLabel();
  }
  wxButton* SignInButton() const { return Find<wxButton>(wxID_OK); }
  void Type(const wxString& user, const wxString& password) {
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    Find<wxTextCtrl>(TavelleLoginDlg::ID_USER_NAME)->ChangeValue(user);
    Find<wxTextCtrl>(TavelleLoginDlg::ID_PASSWORD)->ChangeValue(password);
  }
  // Hands the event straight to the handlers, so they have finished when this returns. The native
  // button is bypassed, so its enabled state does not stop the event; tests check that separately.
  void Click(int id) {
    wxWindow* button = dialog_->FindWindow(id);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
  }
  void Choose(int id) {
    auto* radio = Find<wxRadioButton>(id);
    // Setting a radio button from code sends no event, so one is built by hand, with 1 for
    // "selected" as in a real click.
    radio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, id);
    event.SetEventObject(radio);
    event.SetInt(1);
    radio->ProcessWindowEvent(event);
  }
  void FollowLink(int id) {
    auto* link = Find<wxHyperlinkCtrl>(id);
    // Goes only to the event handlers and not through the control's own fallback of opening the
    // default browser. A recorded launch therefore comes from a handler.
    wxHyperlinkEvent event(link, id, link->GetURL());
    link->ProcessWindowEvent(event);
  }
  // The controls that follow the agree and disagree choice. An entry is null if its control is
  // missing.
  std::vector<wxWindow*> AccountControls() const {
    return {dialog_->FindWindow(TavelleLoginDlg::ID_USER_NAME),
            dialog_->FindWindow(TavelleLoginDlg::ID_PASSWORD),
            dialog_->FindWindow(TavelleLoginDlg::ID_SIGN_UP),
            dialog_->FindWindow(TavelleLoginDlg::ID_FORGET_PASSWORD),
            dialog_->FindWindow(TavelleLoginDlg::ID_AUTO_SIGN_IN),
            SignInButton()};
  }

  // Declared before dialog_, so it is destroyed after the pointer that holds the dialog using it.
  TavelleUploadProtocol protocol_;
  WindowPtr<TavelleLoginDlg> dialog_;
};

TEST_F(MakerSignIn, DisagreeingDisablesTheAccount) {
  Make();
  // Also proves that no entry is null, which the two loops below rely on.
  for (wxWindow* w : AccountControls()) ASSERT_TRUE(w && w->IsEnabled());
  Choose(TavelleLoginDlg::ID_DISAGREE);
  for (wxWindow* w : AccountControls()) EXPECT_FALSE(w->IsEnabled()) << w->GetId();
  Choose(TavelleLoginDlg::ID_AGREE);
  for (wxWindow* w : AccountControls()) EXPECT_TRUE(w->IsEnabled()) << w->GetId();
}

TEST_F(MakerSignIn, TheStoredLoginIsShownAndCancelSignsNotIn) {
  TavelleLoginDlg* dialog = Make();
  dialog->SetUserPassword("ina", "stored");
  dialog->SetAutoLogin(1);
  wxString user, password;
  bool flag = false;
  ModalWatchdog watchdog(dialog, 20000);
  DoWhen cancel([&] { return dialog->IsModal(); },
                [&] {
                  user = Find<wxTextCtrl>(TavelleLoginDlg::ID_USER_NAME)->GetValue();
                  password = Find<wxTextCtrl>(TavelleLoginDlg::ID_PASSWORD)->GetValue();
                  flag = Find<wxCheckBox>(TavelleLoginDlg::ID_AUTO_SIGN_IN)->GetValue();
                  Click(wxID_CANCEL);
                });
  EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
  EXPECT_EQ(user, "ina");
  EXPECT_EQ(password, "stored");
  EXPECT_TRUE(flag);
  // Counts connections, not requests, so even an idle connect on opening the dialog would fail
  // here.
  EXPECT_EQ(server_.Connections(), 0u);
}

TEST_F(MakerSignIn, AnEmptyPasswordSendsNothing) {
  TavelleLoginDlg* dialog = Make();
  // Each flag starts at the value that fails its check, so the test cannot pass if the step never
  // runs.
  bool enabled = false, started = true, open = false;
  ModalWatchdog watchdog(dialog, 20000);
  DoWhen step([&] { return dialog->IsModal(); },
              [&] {
                Type("ina", "");
                Click(wxID_OK);
                // Starting a sign-in disables this button, so an enabled one shows that none
                // began.
                enabled = SignInButton()->IsEnabled();
                started = protocol_.GetConnection().IsOk();  // a connect makes the socket
                open = dialog->IsModal();
                dialog->EndModal(wxID_CANCEL);
              });
  dialog->ShowModal();
  EXPECT_TRUE(enabled);
  EXPECT_FALSE(started);
  EXPECT_TRUE(open);
}

TEST_F(MakerSignIn, ASuccessfulSignInEndsWithTheTypedLogin) {
  TavelleLoginDlg* dialog = Make();
  bool disabled_while_waiting = false;
  ModalWatchdog watchdog(dialog, 20000);
  DoWhen step([&] { return dialog->IsModal(); },
              [&] {
                Type("ina", "pw&#1");
                Find<wxCheckBox>(TavelleLoginDlg::ID_AUTO_SIGN_IN)->SetValue(true);
                Click(wxID_OK);
                // Read right after the click, before control returns to the event loop, so the
                // reply cannot have been handled yet.
                disabled_while_waiting = !SignInButton()->IsEnabled();
              });
  // Nothing in the test ends the dialog; the server's answer must.
  EXPECT_EQ(dialog->ShowModal(), wxID_OK);
  EXPECT_TRUE(disabled_while_waiting);
  wxString user, password;
  dialog->GetUserPassword(user, password);
  EXPECT_EQ(user, "ina");
  EXPECT_EQ(password, "pw&#1");
  EXPECT_EQ(dialog->GetNickname(), "Ina");
  EXPECT_EQ(dialog->GetAutoLogin(), 1);
  ASSERT_EQ(server_.RequestCount(), 1u);
  const VQ::Test::HttpRequest r = server_.Requests()[0];
  EXPECT_EQ(r.method + " " + r.target, "POST /handler/upload.ashx");
  // "&" becomes %26 and "#" becomes %23, so "pw&#1" is sent as "pw%26%231". Unencoded, the "&"
  // would end the password field after "pw".
  EXPECT_EQ(r.body, "account=ina&password=pw%26%231") << "the password goes in the body only";
  EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(MakerSignIn, OverTlsOnlyATrustedServerGetsThePassword) {
  // The server presents `identity`; `other` is a separate certificate that does not vouch for it.
  const VQ::Test::TlsIdentity identity, other;
  LoopbackHttpServer secure(identity);
  VQ::Test::Services::ServeMaker(secure, {{"ina", {"pw&#1", "Ina"}}}, "{}");
  settings_->MakerShareHost = "https://127.0.0.1";
  settings_->MakerSharePort = secure.port();
  struct Case {
    // Points at a path held by one of the two identities, which outlive the loop.
    const std::string* trusted;
    int result;
    const char* status;
  };
  for (const Case& c : {Case{&other.certificate_file(), wxID_CANCEL,
                             "The server 127.0.0.1 could not be verified: its certificate is not "
                             "trusted. Nothing was sent."},
                        Case{&identity.certificate_file(), wxID_OK, ""}}) {
    // Lives for one pass of the loop, so the earlier trust setting is back before the next case
    // sets its own.
    VQ::Test::Net::TrustOnly trust(*c.trusted);
    if (dialog_) dialog_->SetProtocol(nullptr);  // the old dialog goes later
    TavelleLoginDlg* dialog = Make();
    wxString status;
    ModalWatchdog watchdog(dialog, 20000);
    DoWhen sign_in([&] { return dialog->IsModal(); },
                   [&] {
                     Type("ina", "pw&#1");
                     Click(wxID_OK);
                   });
    // The button is also enabled before the click, hence the wait for sign_in first. In the
    // trusted case the dialog ends itself and `status` stays empty.
    DoWhen refused([&] { return sign_in.done() && SignInButton()->IsEnabled(); },
                   [&] {
                     status = Status();
                     dialog->EndModal(wxID_CANCEL);
                   });
    EXPECT_EQ(dialog->ShowModal(), c.result);
    EXPECT_EQ(status, c.status);
  }
  // One request over both passes means the untrusted pass sent none, as the trusted pass needs one
  // to succeed.
  ASSERT_EQ(secure.RequestCount(), 1u) << "only the trusted server got a request";
  EXPECT_EQ(secure.Requests()[0].FormValue("password"), "pw%26%231");
}

TEST_F(MakerSignIn, ARefusedSignInCanBeTriedAgain) {
  TavelleLoginDlg* dialog = Make();
  wxString status, user, password;
  bool enabled = false;
  ModalWatchdog watchdog(dialog, 20000);
  DoWhen first([&] { return dialog->IsModal(); },
               [&] {
                 Type("ina", "bad");
                 Click(wxID_OK);
               });
  // An enabled button after the first click means the refusal has been handled. The status and
  // fields are copied before the retry overwrites them.
  DoWhen second([&] { return first.done() && SignInButton()->IsEnabled(); },
                [&] {
                  status = Status();
                  enabled = SignInButton()->IsEnabled();
                  user = Find<wxTextCtrl>(TavelleLoginDlg::ID_USER_NAME)->GetValue();
                  password = Find<wxTextCtrl>(TavelleLoginDlg::ID_PASSWORD)->GetValue();
                  Type("ina", "pw&#1");
                  Click(wxID_OK);
                });
  EXPECT_EQ(dialog->ShowModal(), wxID_OK);
  EXPECT_EQ(status, "Incorrect password");
  EXPECT_TRUE(enabled);
  EXPECT_EQ(user, "ina");
  // The refused password stays in its field for the user to correct.
  EXPECT_EQ(password, "bad");
  EXPECT_EQ(server_.RequestCount(), 2u) << "the second sign-in sent a new request";
}

struct LostCase {
  const char* name;
  bool refused;  // else the service closes without an answer
};

// Adds the parameter to the existing fixture, so both cases run with the same server, account and
// dialog setup.
class MakerLost : public MakerSignIn, public ::testing::WithParamInterface<LostCase> {};

TEST_P(MakerLost, ALostConnectionLetsTheUserTryAgain) {
  VQ::Test::RefusedPort refused;
  if (GetParam().refused) {
    // Overrides the port set by the fixture, and must come before the click that connects.
    settings_->MakerSharePort = refused.port();
  } else {
    // An empty raw reply: the request is taken, but no byte of an answer comes back.
    server_.Handle("POST", "/handler/upload.ashx", HttpReply::Raw(""));
  }
  TavelleLoginDlg* dialog = Make();
  wxString status;
  bool open = false;
  ModalWatchdog watchdog(dialog, 20000);
  DoWhen first([&] { return dialog->IsModal(); },
               [&] {
                 Type("ina", "pw&#1");
                 Click(wxID_OK);
               });
  DoWhen after([&] { return first.done() && SignInButton()->IsEnabled(); },
               [&] {
                 status = Status();
                 open = dialog->IsModal();
                 dialog->EndModal(wxID_CANCEL);
               });
  EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
  EXPECT_TRUE(open);
  // Both kinds of loss must show the same text and leave the dialog open.
  EXPECT_EQ(status, "Connect network timeout");
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(All, MakerLost,
                         ::testing::Values(LostCase{"RefusedPort", true},
                                           LostCase{"ClosedWithoutAnswer", false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(MakerSignIn, LinksOpenOnlyWebAddresses) {
  Make();
  // The handlers run inside the call, so the launches can be checked at once without a modal loop.
  FollowLink(TavelleLoginDlg::ID_SIGN_UP);
  FollowLink(TavelleLoginDlg::ID_FORGET_PASSWORD);
  ASSERT_EQ(launcher_.launches.size(), 2u);
  EXPECT_EQ(
      launcher_.launches[0],
      (std::vector<std::string>{"xdg-open", "https://www.tavelle.example/support/signup.aspx"}));
  EXPECT_EQ(launcher_.launches[1],
            (std::vector<std::string>{
                "xdg-open", "https://www.tavelle.example/support/RetrievePassword.aspx"}));
  // A new dialog is made after this change so that its links are built from the new site. The
  // count staying at 2 shows that the file address was not launched.
  settings_->BrandWebSite = "file:///etc";
  dialog_->SetProtocol(nullptr);
  Make();
  FollowLink(TavelleLoginDlg::ID_SIGN_UP);
  EXPECT_EQ(launcher_.launches.size(), 2u);
}

}  // namespace
