#pragma once
// One share of a finished panorama to a hosting service, and the stored login it signs in
// with. Share renders the share image on an image thread, signs in (silently with the stored
// login, otherwise in the service's login dialog), shows the modal progress dialog, connects,
// sends the image on an upload thread and ends with one message: the service's answer (or the
// share address), "Operation Cancelled!", "Network Error" or why a secure connection was
// refused. A cancel while the image is made ends the share before anything is connected.
// Every step after the progress dialog is shown is an event handled inside its modal loop.
// The share image is deleted on every path.
//
// The stored login: "vqupload" in the per-user data folder holds the user name and the flag;
// the password lives only in the desktop's secret store. A file in the earlier scrambled form
// is read and rewritten in the stored form at the next save.
//
// Threads: GUI thread. The image and upload threads reach the uploader only by queueing
// events and by reading the cancel flag; the reply is read only after the upload thread has
// ended, so one socket is never used by two threads.
#include <wx/string.h>
#include <wx/thread.h>

#include <atomic>
#include <memory>

#include "velquin/http/upload_protocol.h"

class SharePanoRenderParams;
class VQHttpUploader;
class wxHttpProgressDlg;
class wxSocketEvent;
class vqPostProgressEvent;
class vqPostStateEvent;

// Progress and cancel between an upload thread and the one who started it.
class UIProgressControl {
 public:
  virtual ~UIProgressControl() = default;
  virtual bool IsCancelled() = 0;
  virtual void SetProgress(int percent) = 0;
};

// For an uploader: its cancel flag, and percents queued to it as vqPostProgressEvent.
class TaSkyProgCtrl : public UIProgressControl {
 public:
  explicit TaSkyProgCtrl(VQHttpUploader* uploader) : uploader_(uploader) {}
  bool IsCancelled() override;
  void SetProgress(int percent) override;

 private:
  VQHttpUploader* uploader_;
};

// A send's progress sink forwarding to a progress control (none: never cancelled).
class PostJobImp : public PostJob {
 public:
  explicit PostJobImp(UIProgressControl* control) : control_(control) {}
  bool IsCancelled() override { return control_ && control_->IsCancelled(); }
  void SetProgress(int percent) override {
    if (control_) control_->SetProgress(percent);
  }

 private:
  UIProgressControl* control_;
};

// The upload thread: reads the image into the request, builds the upload request and sends it
// on the protocol's connection, then queues a vqPostStateEvent: 0 sent, 1 the connection
// failed, -1 cancelled or failed, kNoBody the image could not be read.
class TaSkyShare : public PostJobImp {
 public:
  static constexpr int kNoBody = 2;

  TaSkyShare(VQHttpUploader* uploader, UIProgressControl* control, const wxString& path)
      : PostJobImp(control), uploader_(uploader), path_(path) {}

 protected:
  ExitCode Entry() override;

 private:
  VQHttpUploader* uploader_;
  wxString path_;
};

// The image thread: asks the render parameters for the share image of the service kind and
// queues vqEVT_TMPFILE_READY.
class CreateTmpFileThread : public wxThread {
 public:
  CreateTmpFileThread(VQHttpUploader* uploader, int kind)
      : wxThread(wxTHREAD_JOINABLE), uploader_(uploader), kind_(kind) {}

 protected:
  ExitCode Entry() override;

 private:
  VQHttpUploader* uploader_;
  int kind_;
};

class VQHttpUploader : public ClsProcessData {
 public:
  static constexpr int kProgressDialogId = 10013;

  // Reads the stored login (LoadCredentials).
  VQHttpUploader();
  // Stops a running upload (cancel, then waits) and waits for a running render.
  ~VQHttpUploader() override;
  VQHttpUploader(const VQHttpUploader&) = delete;
  VQHttpUploader& operator=(const VQHttpUploader&) = delete;

  // Fills user name, password and flag from the stored login, or leaves them empty and the
  // flag off when there is none. A password the secret store cannot give is taken as empty.
  void LoadCredentials();
  // Writes user name, password and flag, replacing the stored login. Nothing is reported
  // when it cannot be written.
  void SaveCredentials();
  void SetAutoLoginAndSave(bool auto_login);

  // The credentials file, and the secret store's service name of its password.
  static wxString CredentialsPath();
  static constexpr const char* kSecretService = "vqupload";
  // The text of the earlier form combined byte by byte with the two key bytes (high byte
  // first), alternately from the first byte on; its own inverse.
  static std::string ScrambleLegacy(const std::string& bytes, unsigned key);

  void SetUploadNames(const wxString& product, const wxString& version, const wxString& build);
  void SetRenderParams(SharePanoRenderParams* params) { renderParams_ = params; }
  SharePanoRenderParams* GetRenderParams() const { return renderParams_; }
  void SetLocation(double longitude, double latitude, double north);
  void SetCoordinateType(int type) { coordinateType_ = type; }
  // The partner hosting service, the only one the share commands use.
  void CreateProtocol();
  VQUploadProtocol* GetProtocol() const { return protocol_.get(); }

  // The whole share; every outcome is shown to the user.
  void Share();
  // The service's login dialog; true when the user signed in.
  bool Login();
  // The maker's panorama information form into `values` (nine entries); true to share.
  bool AskUploadInfo(wxArrayString& values);

  bool IsCancelRequested() override { return cancelRequested_.load(); }
  wxHttpProgressDlg* GetProgressDialog() const { return progressDlg_; }

  wxString UserName;
  wxString Password;
  wxString Nickname;
  bool AutoLogin = false;

 private:
  friend class CreateTmpFileThread;
  friend class TaSkyShare;

  void OnCancelRequest(wxCommandEvent& event);
  void OnTmpFileReady(wxCommandEvent& event);
  void OnSocketEvent(wxSocketEvent& event);
  void OnPostProgress(vqPostProgressEvent& event);
  void OnPostState(vqPostStateEvent& event);

  // Reads what has arrived of the reply; once whole, parses it and ends the dialog.
  void ReadReply();
  void EndProgress(int code);
  // Waits for the upload thread and forgets it.
  void JoinUploadThread();
  void DeleteShareImage();
  void ShowMessage(const wxString& text) const;

  std::unique_ptr<VQUploadProtocol> protocol_;
  std::unique_ptr<TaSkyShare> uploadThread_;
  std::unique_ptr<CreateTmpFileThread> imageThread_;
  std::unique_ptr<TaSkyProgCtrl> progressControl_;
  int serviceKind_ = 0;
  wxString tmpImagePath_;  // written by the image thread before its event
  wxHttpProgressDlg* progressDlg_ = nullptr;
  std::atomic<bool> cancelRequested_{false};
  SharePanoRenderParams* renderParams_ = nullptr;
  wxString productName_;
  wxString productVersion_;
  wxString buildNumber_;
  double north_ = 0.0;
  double longitude_ = 0.0;
  double latitude_ = 0.0;
  int coordinateType_ = 0;
  int endState_ = 0;  // -1 cancelled, 1 connection lost or failed
  bool success_ = false;
  bool uploadStarted_ = false;
  bool uploadEnded_ = false;  // the upload thread's state event arrived
  bool replied_ = false;      // the reply was read whole
  bool imageFailed_ = false;  // the image step's message was shown
  wxString failureMessage_;   // a failure to show in place of the protocol's message
  wxString shareUrl_;
  std::shared_ptr<ShareHeader> header_;

};
