#pragma once
// The partner hosting service, the one the share flow uses: a multipart POST of the image to
// "/vq/upload/<user id>/<access key>/" on the service host, answered by "resultCode" (0x3000
// when it worked) and "resultMessage". The service knows a user by the user id and access key
// that its sign-in page hands out (PlazoLoginDlg); they travel as the user name and password.
// Host and port are the settings BuiltIn.ShareHost and BuiltIn.SharePort; the upload goes
// over TLS unless the host setting says "http://".
// Threads: as VQUploadProtocol.
#include "velquin/http/upload_protocol.h"

class PlazoUploadProtocol : public VQUploadProtocol {
 public:
  static constexpr int kDone = 0x3000;
  static constexpr int kTooLarge = 0x3100;
  static constexpr int kNoConnection = 0x3101;
  static constexpr int kStarted = 0x3102;
  static constexpr unsigned long long kMaxFileSize = 20ull * 1024 * 1024;

  PlazoUploadProtocol();
  ~PlazoUploadProtocol() override;

  // There is no login exchange: true at once, nothing sent.
  bool Login(const wxString& user, const wxString& password, wxString& nickname) override;
  // False, with nothing started, without a share description or when its user id or key
  // holds a control character.
  bool Connect() override;
  void SetUploadFile(const wxString& path) override;
  wxString GetHost() const override;
  bool UsesTls() const override;
  wxString GetScriptPath() const override;
  int GetPort() const override;
  bool ParseLoginResponse() override;
  void BuildUploadRequest() override;
  // True only for the code 0x3000; the message is the server's, or "Code: 0x..\nMessage: .."
  // for another code. False, with code and message unchanged, without "resultCode".
  bool ParseUploadResponse() override;
  // Blocking upload over HTTPForShare; true only when the service answered 0x3000, with its
  // "sharePanoUrl" (escaped slashes made plain).
  bool UploadFile(const wxString& path, wxString& share_url) override;

  // "/vq/upload/<user>/<key>/", each value a percent-encoded path segment; false for a value
  // with a control character.
  static bool UploadPath(const wxString& user, const wxString& key, wxString& path);
  // The message of a code the protocol sets itself.
  void UpdateStatusMessage() override;
};
