/*
 * Makes a self-signed certificate for a loopback TLS server, with a fresh key for each object. The
 * certificate goes to a PEM file in the object's own temporary folder, for clients to trust, while
 * the private key stays in the server context. The destructor frees that context.
 */
#include "support/tls_identity.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace VQ::Test {

namespace {

void AddExtension(X509* certificate, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // Issuer and subject are the same certificate, because it signs itself.
  X509V3_set_ctx(&ctx, certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!extension) throw std::runtime_error("test certificate: bad extension");
  // The certificate stores its own copy, so the extension is freed here. The -1 appends it after
  // those already present.
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

}  // namespace

TlsIdentity::TlsIdentity() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* certificate = X509_new();
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (!key || !certificate || !context) throw std::runtime_error("test certificate: no OpenSSL");
  // Each certificate has the same issuer name, so the serial must differ to tell them apart within
  // one process.
  static long serial = 1;
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial++);
  // The stored number is one less than the version: 2 means version 3, which extensions need.
  X509_set_version(certificate, 2);
  // Valid from an hour ago until a day ahead, so a slightly differing clock does no harm.
  X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
  X509_set_pubkey(certificate, key);
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("loopback test server"), -1,
                             -1, 0);
  X509_set_issuer_name(certificate, name);
  AddExtension(certificate, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  // Signing comes last, as the signature covers all fields set above; a later change would
  // invalidate it.
  if (X509_sign(certificate, key, EVP_sha256()) == 0) {
    throw std::runtime_error("test certificate: cannot sign");
  }

  certificate_file_ = dir_.file("server.pem");
  FILE* out = std::fopen(certificate_file_.c_str(), "w");
  const bool written = out && PEM_write_X509(out, certificate) == 1;
  if (out) std::fclose(out);
  if (!written) throw std::runtime_error("test certificate: cannot write " + certificate_file_);

  if (SSL_CTX_use_certificate(context, certificate) != 1 ||
      SSL_CTX_use_PrivateKey(context, key) != 1) {
    throw std::runtime_error("test certificate: the server context refuses it");
  }
  // The context holds its own references to both, so these can go.
  X509_free(certificate);
  EVP_PKEY_free(key);
  context_ = context;
}

TlsIdentity::~TlsIdentity() { SSL_CTX_free(static_cast<SSL_CTX*>(context_)); }

}  // namespace VQ::Test
