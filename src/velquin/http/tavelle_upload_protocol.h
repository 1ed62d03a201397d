#pragma once
// The maker's own hosting service (never selected by the share flow): accounts of its own, a
// login by a POST to "/handler/upload.ashx" with the form "account=..&password=.." as its body
// and an upload that POSTs the raw image with every description in the query of the same
// script; the reply's "State" is the result and a finished upload's "ShareUrl" its address.
// Every value is percent-encoded. Host and port are the settings BuiltIn.MakerShareHost and
// BuiltIn.MakerSharePort; login and upload go over TLS unless the host setting says
// "http://".
// Threads: as VQUploadProtocol.
#include "velquin/http/upload_protocol.h"

class TavelleUploadProtocol : public VQUploadProtocol {
 public:
  static constexpr const char* kScriptPath = "/handler/upload.ashx";
  static constexpr unsigned long long kMaxFileSize = 20ull * 1024 * 1024;

  TavelleUploadProtocol();
  ~TavelleUploadProtocol() override;

  // Blocking login; on success the encoded user name and password are kept for UploadFile.
  // The nickname is read whatever the state.
  bool Login(const wxString& user, const wxString& password, wxString& nickname) override;
  bool Connect() override;
  // The whole file as the raw body; a file that cannot be read changes nothing.
  void SetUploadFile(const wxString& path) override;
  wxString GetHost() const override;
  bool UsesTls() const override;
  wxString GetScriptPath() const override;
  int GetPort() const override;
  // True for the states 1, 3 and 4 ("Login success").
  bool ParseLoginResponse() override;
  void BuildUploadRequest() override;
  // True only for state 1; every reply with a state gives a new result with its "ShareUrl".
  bool ParseUploadResponse() override;
  // Blocking upload with the account of the last Login (used once).
  bool UploadFile(const wxString& path, wxString& share_url) override;

  // The message of the current status code.
  void UpdateStatusMessage() override;
  static bool IsLoginSuccess(int state) { return state == 1 || state == 3 || state == 4; }
  // The upload target; every value given as it goes on the wire.
  static wxString UploadTarget(const wxString& account, const wxString& password,
                               const wxString& filename, const wxString& source,
                               const wxArrayString& values);

 private:
  wxString account_;
  wxString password_;
};

// A text as a query value (UTF-8, percent-encoded).
wxString EncodeQueryValue(const wxString& text);
