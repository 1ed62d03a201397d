#pragma once
// A server identity for the TLS tests, made by the test itself with OpenSSL: a fresh key and
// a self-signed certificate for 127.0.0.1 and localhost, valid for a day. The certificate is
// also written as a PEM file (in a private folder removed with the object), for a client to
// trust it explicitly. Two identities never trust each other.
#include <memory>
#include <string>

#include "support/temp_dir.h"

namespace VQ::Test {

class TlsIdentity {
 public:
  TlsIdentity();
  ~TlsIdentity();
  TlsIdentity(const TlsIdentity&) = delete;
  TlsIdentity& operator=(const TlsIdentity&) = delete;

  // The PEM file of the certificate.
  const std::string& certificate_file() const { return certificate_file_; }
  // The OpenSSL server context that presents this identity (an SSL_CTX*).
  void* server_context() const { return context_; }

 private:
  TempDir dir_;
  std::string certificate_file_;
  void* context_ = nullptr;
};

}  // namespace VQ::Test
