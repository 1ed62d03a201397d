/*
 * Runs a panorama upload as a chain of events on the GUI thread, with one thread to render and
 * another to send. Share resets the per-share state, signs in, starts the render and blocks in the
 * progress dialog's modal loop. There the image event opens the connection, the connection event
 * starts the sending thread, and that thread's state event lets ReadReply take the answer. The
 * handlers record the outcome in fields and end the dialog; Share then joins the threads and turns
 * those fields into one message. The login is kept between runs in a file and the secret store.
 */
#include "velquin/http/vq_http_uploader.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/socket.h>
#include <wx/window.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/files.h"
#include "platform/secret_store.h"
#include "velquin/app/configuration.h"
#include "velquin/app/paths.h"
#include "velquin/app/ui_prompts.h"
#include "velquin/app/velquin_app.h"
#include "velquin/events/vq_events.h"
#include "velquin/http/plazo_login_dlg.h"
#include "velquin/http/plazo_upload_protocol.h"
#include "velquin/http/share/http_progress_dlg.h"
#include "velquin/http/share/share_pano_render_params.h"
#include "velquin/http/share/share_url_dlg.h"
#include "velquin/http/share/upload_pano_info_dlg.h"
#include "velquin/http/tavelle_login_dlg.h"
#include "velquin/http/tavelle_upload_protocol.h"

namespace {

constexpr char kHeader[] = "VelquinUpload 1";
constexpr long kDialogStyle = wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxTAB_TRAVERSAL;

// The two ids of the share's events, one each for the program's run.
int ImageReadyId() {
  static const int id = wxWindow::NewControlId();
  return id;
}
int UploadSocketId() {
  static const int id = wxWindow::NewControlId();
  return id;
}

wxString UnknownErrorText() {
  return _("Unknown Error! Please report this bug to Tavelle, thank you! (Don't forget the log "
           "file at root folder of application.)");
}

// One value per line: backslashes and line breaks escaped.
std::string Escape(const std::string& v) {
  // Keeps a value on its own line of the file: a name holding a line feed is written with a
  // backslash and an "n", so it cannot start a line that would be read as another label.
  std::string out;
  for (char c : v) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out.push_back(c);
  }
  return out;
}

std::string Unescape(const std::string& v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size()) {
      const char n = v[++i];
      // Only "n" and "r" have a meaning of their own; any other escaped character stands for
      // itself, which turns a doubled backslash back into one. A single backslash at the very end
      // has nothing to escape and is kept by the other branch.
      out.push_back(n == 'n' ? '\n' : n == 'r' ? '\r' : n);
    } else {
      out.push_back(v[i]);
    }
  }
  return out;
}

// The three values of an earlier-form file; false when a label is missing. The text was
// written in the system's code page: UTF-8 here, Latin-1 for bytes that are not UTF-8.
bool ReadLegacy(const std::string& scrambled, std::string& name, std::string& password,
                bool& auto_login) {
  const unsigned key = Configuration::Instance()->BuiltIn.UploadLegacyKey & 0xFFFF;
  const std::string bytes = VQHttpUploader::ScrambleLegacy(scrambled, key);
  wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
  // FromUTF8 gives an empty string for bytes that are not valid UTF-8, so empty text from a
  // non-empty file is the sign to decode again as Latin-1, where every byte has a character.
  if (text.empty() && !bytes.empty()) text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
  const int user_at = text.Find("UserName:");
  const int password_at = text.Find("Password:");
  const int flag_at = text.Find("IsAutoLogin:");
  if (user_at == wxNOT_FOUND || password_at == wxNOT_FOUND || flag_at == wxNOT_FOUND) {
    return false;
  }
  const auto between = [&](int from, int to) {
    // Labels in an unexpected order give an empty value here and not a negative length.
    return to > from ? text.Mid(from, to - from) : wxString();
  };
  // The offsets are the label lengths: "UserName:" and "Password:" have 9 characters,
  // "IsAutoLogin:" has 12.
  name = between(user_at + 9, password_at).utf8_string();
  password = between(password_at + 9, flag_at).utf8_string();
  auto_login = text.Mid(flag_at + 12) != "0";
  return true;
}

}  // namespace

// The image, socket and cancel handlers are bound to ids, so events of the same types with other
// ids do not reach them; progress and state events are taken whatever their id.
VQHttpUploader::VQHttpUploader() : progressControl_(std::make_unique<TaSkyProgCtrl>(this)) {
  Bind(vqEVT_UPLOAD_CANCEL, &VQHttpUploader::OnCancelRequest, this, wxID_CANCEL);
  Bind(vqEVT_TMPFILE_READY, &VQHttpUploader::OnTmpFileReady, this, ImageReadyId());
  Bind(wxEVT_SOCKET, &VQHttpUploader::OnSocketEvent, this, UploadSocketId());
  Bind(vqEVT_POST_PROGRESS, &VQHttpUploader::OnPostProgress, this);
  Bind(vqEVT_POST_STATE, &VQHttpUploader::OnPostState, this);
  LoadCredentials();
}

VQHttpUploader::~VQHttpUploader() {
  // The order matters: both threads hold a bare pointer to this object, so they must have ended
  // before its members go. The cancel flag is raised before the join so that a send in progress
  // can stop early and not run to its end.
  if (protocol_) protocol_->GetConnection().ClearEventHandler();
  if (uploadThread_) {
    cancelRequested_ = true;
    JoinUploadThread();
  }
  if (imageThread_) {
    if (imageThread_->IsRunning()) imageThread_->Wait();
    imageThread_.reset();
  }
  DeleteShareImage();
  if (progressDlg_) progressDlg_->Destroy();
  // Events the threads queued are dropped with this handler.
  DeletePendingEvents();
}

wxString VQHttpUploader::CredentialsPath() {
  return velquin::JoinPath(VelquinApp::GetUserDataDir(), "vqupload");
}

std::string VQHttpUploader::ScrambleLegacy(const std::string& bytes, unsigned key) {
  // With key 0x1234 the bytes at 0, 2, 4 are combined with 0x12 and those at 1, 3, 5 with 0x34.
  const char k[2] = {static_cast<char>((key >> 8) & 0xFF), static_cast<char>(key & 0xFF)};
  std::string out(bytes);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ k[i % 2]);
  return out;
}

void VQHttpUploader::LoadCredentials() {
  // Cleared before the file is opened, so each early return below leaves an empty login with the
  // flag off.
  UserName.clear();
  Password.clear();
  AutoLogin = false;
  std::ifstream in(CredentialsPath().utf8_string(), std::ios::binary);
  if (!in) return;
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string name;
  bool auto_login = false;
  // The header must be a whole line: it is followed by a line feed or ends the file. Text that
  // only begins like it, such as "VelquinUpload 12", is read as the earlier form.
  if (whole.compare(0, sizeof(kHeader) - 1, kHeader) == 0 &&
      (whole.size() == sizeof(kHeader) - 1 || whole[sizeof(kHeader) - 1] == '\n')) {
    std::istringstream lines(whole);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
      // rfind with position 0 tests only the start of the line, so a label inside a value is not
      // taken for one. Should a label occur twice, the later line wins.
      if (line.rfind("UserName:", 0) == 0) name = Unescape(line.substr(9));
      if (line.rfind("IsAutoLogin:", 0) == 0) auto_login = line.substr(12) != "0";
    }
  } else {
    // The earlier form: the whole text scrambled, password included. It is only read; the
    // next save writes the stored form.
    std::string password;
    if (!ReadLegacy(whole, name, password, auto_login)) return;
    UserName = wxString::FromUTF8(name.c_str());
    Password = wxString::FromUTF8(password.c_str());
    AutoLogin = auto_login;
    return;
  }
  UserName = wxString::FromUTF8(name.c_str());
  AutoLogin = auto_login;
  if (!name.empty()) {
    // The password is filed under the user name, so without a name there is nothing to look up.
    if (auto secret = VQ::Platform::CurrentSecretStore().Lookup(kSecretService, name)) {
      Password = wxString::FromUTF8(secret->c_str());
    }
  }
}

void VQHttpUploader::SaveCredentials() {
  const std::string name = UserName.utf8_string();
  std::ostringstream text;
  // For the name "ann" with automatic login the file holds three lines: "VelquinUpload 1",
  // "UserName:ann" and "IsAutoLogin:1". The password is not among them.
  text << kHeader << "\n"
       << "UserName:" << Escape(name) << "\n"
       << "IsAutoLogin:" << (AutoLogin ? 1 : 0) << "\n";
  const std::string body = text.str();
  // The file goes first: when it cannot be written, the secret store is left as it was.
  if (!VQ::Platform::WritePrivateFile(CredentialsPath().utf8_string(), body.data(), body.size())) {
    return;
  }
  if (name.empty()) return;
  VQ::Platform::SecretStore& store = VQ::Platform::CurrentSecretStore();
  // An empty password removes the stored one; otherwise the next load would bring back a password
  // the user has given up.
  if (Password.empty()) {
    store.Clear(kSecretService, name);
  } else if (!store.Store(kSecretService, name, Password.utf8_string())) {
    wxLogMessage("No secret store: the upload password is not kept");
  }
}

void VQHttpUploader::SetAutoLoginAndSave(bool auto_login) {
  AutoLogin = auto_login;
  SaveCredentials();
}

// ---- Threads and progress ----

bool TaSkyProgCtrl::IsCancelled() { return uploader_ && uploader_->IsCancelRequested(); }

// Called on the sending thread, so it does not touch the dialog. wxQueueEvent takes ownership of
// the event, which is why it is allocated here and not deleted.
void TaSkyProgCtrl::SetProgress(int percent) {
  if (!uploader_) return;
  auto* event = new vqPostProgressEvent();
  event->Percent = percent;
  wxQueueEvent(uploader_, event);
}

// Failures are turned into a state value and not left to escape, because the GUI thread learns of
// the end of the send only from the event queued last. Until OnPostState has handled that event,
// the connection belongs to this thread.
wxThread::ExitCode TaSkyShare::Entry() {
  int state = 0;
  try {
    VQUploadProtocol& protocol = *uploader_->protocol_;
    // Reading a large image here keeps the GUI thread free.
    protocol.SetUploadFile(path_);
    if (protocol.GetConnection().GetBodyLength() <= 0) {
      state = kNoBody;
    } else {
      protocol.BuildUploadRequest();
      // Passing the thread itself as the job gives the send its cancel test and its progress sink,
      // both forwarded to the progress control.
      if (!protocol.GetConnection().SendRequest(this)) state = 1;
    }
  } catch (const PostCancelException&) {
    state = -1;
  } catch (const std::exception&) {
    state = -1;
  }
  auto* event = new vqPostStateEvent();
  event->State = state;
  wxQueueEvent(uploader_, event);
  return nullptr;
}

// Both outcomes end in one event: 0 with the path in `tmpImagePath_`, or -1 with a message and an
// empty path. The path is stored before the event is queued, so the handler finds it complete.
wxThread::ExitCode CreateTmpFileThread::Entry() {
  auto* event = new wxCommandEvent(vqEVT_TMPFILE_READY, ImageReadyId());
  event->SetInt(0);
  wxString path;
  try {
    SharePanoRenderParams& params = *uploader_->renderParams_;
    path = kind_ == 1 ? params.WriteSharePng() : params.WriteShareJpeg();
  } catch (const std::exception& e) {
    event->SetInt(-1);
    // The exception's text serves as the key into the translation catalogue; text without an entry
    // is shown as it is.
    event->SetString(wxGetTranslation(wxString::FromUTF8(e.what())));
    path.clear();
  } catch (...) {
    event->SetInt(-1);
    event->SetString(UnknownErrorText());
    path.clear();
  }
  // Read by the GUI thread only after the event.
  uploader_->tmpImagePath_ = path;
  wxQueueEvent(uploader_, event);
  return nullptr;
}

// ---- The share ----

void VQHttpUploader::SetUploadNames(const wxString& product, const wxString& version,
                                    const wxString& build) {
  productName_ = product;
  productVersion_ = version;
  buildNumber_ = build;
}

void VQHttpUploader::SetLocation(double longitude, double latitude, double north) {
  longitude_ = longitude;
  latitude_ = latitude;
  north_ = north;
}

void VQHttpUploader::CreateProtocol() {
  serviceKind_ = 0;
  // The old connection is detached from its handler before the assignment below destroys it.
  if (protocol_) protocol_->GetConnection().ClearEventHandler();
  protocol_ = std::make_unique<PlazoUploadProtocol>();
}

void VQHttpUploader::ShowMessage(const wxString& text) const {
  velquin::UiPrompts::Get().ShowMessage(nullptr, text, VelquinApp::GetAppTitle(),
                                        wxOK | wxCENTRE);
}

void VQHttpUploader::Share() {
  // wxWidgets wants its sockets initialised on the main thread before another thread uses them,
  // and the sending thread will.
  wxSocketBase::Initialize();
  if (!protocol_) CreateProtocol();
  if (!renderParams_) {
    ShowMessage(_("Failed to create the share image"));
    return;
  }
  // Only a sphere can be shared; refused before anything is rendered or sent.
  if (renderParams_->GetPanoInfo().type != static_cast<int32_t>(ShareOutputType::kSpherical)) {
    ShowMessage(_("Please share a spherical panoramagram"));
    return;
  }
  // The uploader is reused from share to share, so whatever the handlers recorded last time must
  // go; a leftover `replied_`, for instance, would make ReadReply ignore the new answer.
  tmpImagePath_.clear();
  cancelRequested_ = false;
  endState_ = 0;
  success_ = false;
  uploadStarted_ = false;
  uploadEnded_ = false;
  replied_ = false;
  imageFailed_ = false;
  failureMessage_.clear();
  shareUrl_.clear();
  if (imageThread_) {
    if (imageThread_->IsRunning()) imageThread_->Wait();
    imageThread_.reset();
  }

  // A stored login without its key (no secret store, another account) is no login.
  bool signedIn = false;
  // A silent login that fails is not an error: the next line then opens the dialog, and only a
  // dialog left without signing in ends the share.
  if (AutoLogin && !Password.empty()) signedIn = protocol_->Login(UserName, Password, Nickname);
  if (!signedIn && !Login()) return;

  // The header is filled in two steps: the names and login here, the image path in OnTmpFileReady
  // once the image exists.
  header_ = std::make_shared<ShareHeader>();
  if (serviceKind_ == 1 && !AskUploadInfo(header_->FormValues)) return;
  header_->ProductName = productName_;
  // Version "2.1" with build "350" is sent as "2.1.350".
  header_->ProductVersion = productVersion_ + "." + buildNumber_;
  header_->UserName = UserName;
  header_->Password = Password;

  // The previous dialog is kept until here or the destructor, not destroyed when its loop ends, so
  // a progress event that arrives late still finds a live window.
  if (progressDlg_) progressDlg_->Destroy();
  progressDlg_ = new wxHttpProgressDlg();
  progressDlg_->Create(nullptr, kProgressDialogId, _("iTavelle Upload"), wxDefaultPosition,
                       wxSize(400, 300), 0);
  progressDlg_->SetUploader(this);

  // Started before the dialog is shown, yet its event cannot be handled too soon: the GUI thread
  // is busy in this method until ShowModal runs the event loop.
  imageThread_ = std::make_unique<CreateTmpFileThread>(this, serviceKind_);
  if (imageThread_->Create() != wxTHREAD_NO_ERROR || imageThread_->Run() != wxTHREAD_NO_ERROR) {
    imageThread_.reset();
    ShowMessage(_("Failed to create the share image"));
    return;
  }
  progressDlg_->ShowModal();

  // The loop ends after the image step, so the render is over.
  imageThread_->Wait();
  imageThread_.reset();
  if (uploadThread_) {
    // Ended early (a cancel or a lost connection): the thread stops before its next chunk.
    if (!uploadEnded_) cancelRequested_ = true;
    JoinUploadThread();
  }
  // From here on both threads have ended, so the connection can be detached and the image file
  // deleted while nothing is using them.
  protocol_->GetConnection().ClearEventHandler();
  DeleteShareImage();

  // The first match decides, so the order is a ranking. A specific failure text is shown only
  // while `endState_` is 0; the handlers leave or set it to 0 when they have such a text. The last
  // branch is an answer that came but did not count as a success, explained by the protocol.
  if (imageFailed_) {
    ShowMessage(failureMessage_);
  } else if (endState_ == -1) {
    ShowMessage(_("Operation Cancelled!"));
  } else if (endState_ == 1) {
    ShowMessage(_("Network Error"));
  } else if (!failureMessage_.empty()) {
    ShowMessage(failureMessage_);
  } else if (!replied_) {
    ShowMessage(_("Upload failed"));
  } else if (success_) {
    ShareUrlDlg dialog;
    dialog.SetShareUrl(shareUrl_);
    dialog.Create(nullptr, ShareUrlDlg::kWindowId, _("Share Panorama"), wxDefaultPosition,
                  wxSize(400, 300), 0);
    dialog.ShowModal();
  } else {
    ShowMessage(protocol_->GetMessage());
  }
}

bool VQHttpUploader::Login() {
  // The dialogs live on the heap, so each way out of this method has to call Destroy, including
  // the one where the page could not be created.
  LoginDlg* dialog = nullptr;
  if (serviceKind_ == 1) {
    auto* maker = new TavelleLoginDlg();
    maker->Create(nullptr, TavelleLoginDlg::ID_DIALOG, _("iTavelle Sign In"), wxDefaultPosition,
                  wxSize(400, 300), kDialogStyle | wxCLOSE_BOX);
    dialog = maker;
  } else {
    auto* partner = new PlazoLoginDlg();
    if (!partner->Create(nullptr, wxID_ANY, _("Log in"), wxDefaultPosition, wxSize(400, 300),
                         kDialogStyle | wxCLOSE_BOX)) {
      partner->Destroy();
      ShowMessage(_("The sign-in page cannot be shown: no web browser engine is available."));
      return false;
    }
    dialog = partner;
  }
  dialog->SetUserPassword(UserName, Password);
  dialog->SetAutoLogin(AutoLogin ? 1 : 0);
  dialog->SetProtocol(protocol_.get());
  const int code = dialog->ShowModal();
  // The connection's events come back to the uploader.
  dialog->SetProtocol(nullptr);
  // Leaving the dialog without signing in changes neither the fields nor the stored login.
  if (code != wxID_OK) {
    dialog->Destroy();
    return false;
  }
  dialog->GetUserPassword(UserName, Password);
  AutoLogin = dialog->GetAutoLogin() != 0;
  Nickname = dialog->GetNickname();
  dialog->Destroy();
  SaveCredentials();
  // The program's frame; none in a console run (wxTheApp would be a wrong downcast there).
  auto* app = dynamic_cast<wxApp*>(wxAppConsole::GetInstance());
  // Tells the main window who signed in. The event is queued, so it is handled later and not
  // inside this call.
  if (wxWindow* top = app ? app->GetTopWindow() : nullptr) {
    auto* done = new vqEventLoginDone();
    done->Nickname = Nickname;
    done->Kind = serviceKind_;
    wxQueueEvent(top->GetEventHandler(), done);
  }
  return true;
}

bool VQHttpUploader::AskUploadInfo(wxArrayString& values) {
  // Nine entries in a fixed order: 0 to 3 are longitude, latitude, north and coordinate type from
  // the uploader, 4 to 8 are what the user typed.
  values.assign(9, wxString());
  UploadPanoInfoDlg dialog(serviceKind_, nullptr, UploadPanoInfoDlg::kWindowId,
                           _("TA-Vav - Upload your tour"), wxDefaultPosition, wxSize(400, 300));
  dialog.SetNickname(Nickname);
  dialog.SetUploader(this);
  const int code = dialog.ShowModal();
  // This answer drops the automatic login for good and ends the share, so the next one opens the
  // login dialog.
  if (code == wxID_APPLY) {
    AutoLogin = false;
    SaveCredentials();
    return false;
  }
  if (code != wxID_OK) return false;
  values[0] = wxString::Format("%f", longitude_);
  values[1] = wxString::Format("%f", latitude_);
  // The fraction is cut off toward zero before the shift: -90.7 becomes -90 and is sent as 90.
  values[2] = wxString::Format("%d", static_cast<int>(north_) + 180);
  values[3] = wxString::Format("%d", coordinateType_);
  const wxArrayString& typed = dialog.GetValues();
  // Fewer than five typed values leave the remaining entries empty; more are ignored.
  for (std::size_t i = 0; i < 5 && i < typed.size(); ++i) values[4 + i] = typed[i];
  return true;
}

// ---- Events inside the progress dialog's modal loop ----

void VQHttpUploader::EndProgress(int code) {
  // EndModal may only be called on a dialog whose modal loop is running, and several handlers can
  // reach this point for the same share.
  if (progressDlg_ && progressDlg_->IsModal()) progressDlg_->EndModal(code);
}

void VQHttpUploader::JoinUploadThread() {
  // Makes a second call harmless: OnPostState normally joins first, and Share or the destructor
  // may follow.
  if (!uploadThread_) return;
  uploadThread_->Wait();
  uploadThread_.reset();
}

void VQHttpUploader::DeleteShareImage() {
  if (tmpImagePath_.empty()) return;
  if (!wxRemoveFile(tmpImagePath_)) wxLogMessage("The share image could not be deleted");
  // Forgetting the path, even after a failed deletion, keeps a later call from trying the same
  // file again.
  tmpImagePath_.clear();
}

// Mostly just raises the flag, which the image event, the connection event and the sending thread
// look at when their turn comes. Only the wait for the answer has no such step, so it is ended
// here.
void VQHttpUploader::OnCancelRequest(wxCommandEvent&) {
  cancelRequested_ = true;
  // Sent already and waiting for the answer: nothing else would end the wait.
  if (uploadEnded_ && !replied_) {
    endState_ = -1;
    EndProgress(wxID_CANCEL);
  }
}

void VQHttpUploader::OnTmpFileReady(wxCommandEvent& event) {
  // A render that reports no error but gives no path counts as a failure too, with a general
  // message since the event carries none.
  if (event.GetInt() != 0 || tmpImagePath_.empty()) {
    imageFailed_ = true;
    failureMessage_ =
        event.GetInt() != 0 ? event.GetString() : _("Failed to create the share image");
    EndProgress(0);
    return;
  }
  // Cancelled while the image was made: nothing is connected, nothing sent.
  if (cancelRequested_) {
    endState_ = -1;
    EndProgress(wxID_CANCEL);
    return;
  }
  // The handler is set before Connect, so that the connection event has somewhere to go however
  // early it comes.
  protocol_->SetConnectionHandler(*this, UploadSocketId());
  header_->FilePath = tmpImagePath_;
  protocol_->SetShareHeader(header_);
  if (!protocol_->Connect()) {
    // `endState_` stays 0, so Share shows this text; if the protocol has none, it falls through to
    // "Upload failed" because nothing was replied.
    failureMessage_ = protocol_->GetMessage();
    EndProgress(wxID_CANCEL);
  }
}

void VQHttpUploader::OnSocketEvent(wxSocketEvent& event) {
  // Socket events that arrive after the dialog has ended are dropped; the outcome is settled by
  // then.
  if (!progressDlg_ || !progressDlg_->IsModal()) return;
  switch (event.GetSocketEvent()) {
    case wxSOCKET_CONNECTION: {
      // A repeated connection event must not replace a thread that is already sending.
      if (uploadStarted_) return;
      if (cancelRequested_) {
        protocol_->Disconnect();
        endState_ = -1;
        EndProgress(wxID_CANCEL);
        return;
      }
      uploadThread_ = std::make_unique<TaSkyShare>(this, progressControl_.get(), tmpImagePath_);
      if (uploadThread_->Create() != wxTHREAD_NO_ERROR ||
          uploadThread_->Run() != wxTHREAD_NO_ERROR) {
        uploadThread_.reset();
        failureMessage_ = _("Upload failed");
        EndProgress(wxID_CANCEL);
        return;
      }
      uploadStarted_ = true;
      break;
    }
    case wxSOCKET_INPUT:
      // While the upload thread sends, the reply waits for it.
      if (uploadEnded_) ReadReply();
      break;
    case wxSOCKET_LOST:
      if (uploadStarted_ && !uploadEnded_) return;  // the send fails and reports it
      // The service may close right after answering, so what has arrived is read before the loss
      // is judged a failure.
      if (uploadEnded_) ReadReply();
      if (!replied_) {
        // A cancel while connecting ends as a cancel, whatever became of the connection.
        endState_ = cancelRequested_ && !uploadStarted_ ? -1 : 1;
        // A secure connect refused for a reason of its own says so.
        const wxString& why = protocol_->GetConnection().GetFailureText();
        if (endState_ == 1 && !why.empty()) {
          // Back to 0 so that Share passes over "Network Error" and reaches the more exact text.
          endState_ = 0;
          failureMessage_ = why;
        }
        success_ = false;
        EndProgress(wxID_OK);
      }
      break;
    default:
      break;
  }
}

// Reached from socket events and from the end of the send, possibly several times for one answer.
// An incomplete answer just returns and waits for the next event; a complete one is handled once,
// guarded by `replied_`.
void VQHttpUploader::ReadReply() {
  if (replied_ || !progressDlg_ || !progressDlg_->IsModal()) return;
  PanoShare& connection = protocol_->GetConnection();
  if (!connection.ReadResponse()) return;
  if (connection.GetResponseText().empty()) {
    // Closed without an answer.
    endState_ = 1;
    EndProgress(wxID_OK);
    return;
  }
  // Set before parsing, so that even an answer that cannot be parsed counts as one and Share shows
  // the protocol's message, not "Upload failed".
  replied_ = true;
  // The body is looked at only when the headers were accepted.
  const bool accepted = connection.ParseResponseHeaders() && protocol_->ParseUploadResponse();
  int code = wxID_OK;
  if (accepted) {
    success_ = true;
  } else {
    protocol_->Disconnect();
    code = wxID_CANCEL;
  }
  // An accepted answer without a result has no address to show, so it is turned back into a
  // failure.
  if (const std::shared_ptr<MsgResult> result = protocol_->GetResult()) {
    shareUrl_ = result->Text;
  } else {
    success_ = false;
  }
  EndProgress(code);
}

void VQHttpUploader::OnPostProgress(vqPostProgressEvent& event) {
  const int percent = event.Percent;
  // 42 shows "Upload : 42%"; -1 is not a percentage but the mark of a failure.
  const wxString text = percent == -1 ? _("Upload failed")
                                      : _("Upload : ") + wxString::Format("%d%%", percent);
  if (progressDlg_) progressDlg_->UpdateProgress(percent, text);
}

void VQHttpUploader::OnPostState(vqPostStateEvent& event) {
  // Opens the way for ReadReply on socket events. The join is short because queueing this event
  // was the thread's last step, and after it the GUI thread alone uses the connection.
  uploadEnded_ = true;
  JoinUploadThread();
  if (event.State == -1) {
    endState_ = -1;
    EndProgress(wxID_CANCEL);
  } else if (event.State == TaSkyShare::kNoBody) {
    failureMessage_ = _("Failed to create the share image");
    EndProgress(wxID_CANCEL);
  } else if (event.State == 1) {
    ReadReply();  // an answer that came before the connection broke
    if (!replied_ && progressDlg_ && progressDlg_->IsModal()) {
      endState_ = 1;
      EndProgress(wxID_OK);
    }
  } else {
    // Input that arrived during the send was passed over by OnSocketEvent, and there may be no
    // further event for it, so the answer is looked for here.
    ReadReply();
  }
}
