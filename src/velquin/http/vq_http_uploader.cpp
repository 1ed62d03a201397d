#include "velquin/http/vq_http_uploader.h"

#include <wx/log.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/files.h"
#include "platform/secret_store.h"
#include "velquin/app/paths.h"
#include "velquin/app/velquin_app.h"

namespace {

constexpr char kHeader[] = "VelquinUpload 1";

// One value per line: backslashes and line breaks escaped.
std::string Escape(const std::string& v) {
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
      out.push_back(n == 'n' ? '\n' : n == 'r' ? '\r' : n);
    } else {
      out.push_back(v[i]);
    }
  }
  return out;
}

}  // namespace

VQHttpUploader::VQHttpUploader() { LoadCredentials(); }

VQHttpUploader::~VQHttpUploader() = default;

wxString VQHttpUploader::CredentialsPath() {
  return velquin::JoinPath(VelquinApp::GetUserDataDir(), "vqupload");
}

void VQHttpUploader::LoadCredentials() {
  UserName.clear();
  Password.clear();
  AutoLogin = false;
  std::ifstream in(CredentialsPath().utf8_string(), std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line) || line != kHeader) return;
  std::string name;
  bool auto_login = false;
  while (std::getline(in, line)) {
    if (line.rfind("UserName:", 0) == 0) name = Unescape(line.substr(9));
    if (line.rfind("IsAutoLogin:", 0) == 0) auto_login = line.substr(12) != "0";
  }
  UserName = wxString::FromUTF8(name.c_str());
  AutoLogin = auto_login;
  if (!name.empty()) {
    if (auto secret = VQ::Platform::CurrentSecretStore().Lookup(kSecretService, name)) {
      Password = wxString::FromUTF8(secret->c_str());
    }
  }
}

void VQHttpUploader::SaveCredentials() {
  const std::string name = UserName.utf8_string();
  std::ostringstream text;
  text << kHeader << "\n"
       << "UserName:" << Escape(name) << "\n"
       << "IsAutoLogin:" << (AutoLogin ? 1 : 0) << "\n";
  const std::string body = text.str();
  if (!VQ::Platform::WritePrivateFile(CredentialsPath().utf8_string(), body.data(), body.size())) {
    return;
  }
  if (name.empty()) return;
  VQ::Platform::SecretStore& store = VQ::Platform::CurrentSecretStore();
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
