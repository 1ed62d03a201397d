/*
 * Keeps secrets through libsecret's blocking calls, each filed under a service and account pair.
 * Every operation first checks for a session bus, then reduces the library's error to false or an
 * empty result, so callers can't tell the reasons apart. The store in force is an atomic pointer
 * in which null stands for the desktop store.
 */
#include "platform/secret_store.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>

namespace VQ::Platform {
namespace {

std::atomic<SecretStore*> g_installed{nullptr};

const SecretSchema* Schema() {
  static const SecretSchema schema = {
      "org.zedadudazev.Velquin.Secret",
      SECRET_SCHEMA_NONE,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

}  // namespace

bool DesktopSecretStore::Available() {
  // Without a session bus the library would try to launch one.
  if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return true;
  // The usual place of the user bus when no address is set: /run/user/1000 gives
  // /run/user/1000/bus, which must be a socket. A relative directory is ignored.
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r == '/') {
    struct stat st {};
    return ::stat((std::string(r) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
  }
  return false;
}

bool DesktopSecretStore::Store(const std::string& service, const std::string& account,
                               const std::string& secret) {
  if (!Available()) return false;
  GError* error = nullptr;
  const std::string label = service + " (" + account + ")";
  // The attributes are name and value pairs ended by a null, with names that must match the
  // schema. Storing again under the same pair replaces the secret.
  const gboolean ok = secret_password_store_sync(
      Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &error,
      "service", service.c_str(), "account", account.c_str(), nullptr);
  if (error) g_error_free(error);
  return ok;
}

std::optional<std::string> DesktopSecretStore::Lookup(const std::string& service,
                                                      const std::string& account) {
  if (!Available()) return std::nullopt;
  GError* error = nullptr;
  gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "service",
                                             service.c_str(), "account", account.c_str(),
                                             nullptr);
  if (error) g_error_free(error);
  if (!found) return std::nullopt;
  // Copied first, because secret_password_free wipes the library's buffer as it frees it.
  std::string value(found);
  secret_password_free(found);
  return value;
}

bool DesktopSecretStore::Clear(const std::string& service, const std::string& account) {
  if (!Available()) return false;
  GError* error = nullptr;
  // Also false without an error when no secret matched.
  const gboolean ok = secret_password_clear_sync(Schema(), nullptr, &error, "service",
                                                 service.c_str(), "account", account.c_str(),
                                                 nullptr);
  if (error) g_error_free(error);
  return ok;
}

SecretStore& CurrentSecretStore() {
  static DesktopSecretStore desktop;
  // Loaded once, so the test and the dereference see the same pointer. An installed store must
  // outlive the references handed out here.
  SecretStore* s = g_installed.load();
  return s ? *s : desktop;
}

// Passing the returned pointer back in restores the earlier state, null included.
SecretStore* InstallSecretStore(SecretStore* store) { return g_installed.exchange(store); }

}  // namespace VQ::Platform
