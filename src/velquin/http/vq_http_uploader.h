#pragma once
// The hosting-service uploader, so far as the main frame needs it: the stored login (user
// name, password, automatic-login flag), read when an uploader is made and written back on
// request. The file "vqupload" in the per-user data folder holds the user name and the flag;
// the password lives only in the desktop's secret store. The upload itself, the login and the
// protocols come with the sharing code.
// GUI thread only; one uploader at a time.
#include <wx/string.h>

class VQHttpUploader {
 public:
  // Reads the stored login (LoadCredentials).
  VQHttpUploader();
  ~VQHttpUploader();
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

  wxString UserName;
  wxString Password;
  bool AutoLogin = false;
};
