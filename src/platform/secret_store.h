#pragma once
// Secrets (passwords, access keys) kept by the desktop's per-user secret store, never in a file
// of ours. Each secret is found by a service name and an account. The store in force can be
// replaced (tests keep secrets in memory). Thread-safe; calls may block briefly on the store.
#include <optional>
#include <string>

namespace VQ::Platform {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // False when the store is unavailable or refused; nothing is kept then.
  virtual bool Store(const std::string& service, const std::string& account,
                     const std::string& secret) = 0;
  // The secret, or nothing when none is kept or the store is unavailable.
  virtual std::optional<std::string> Lookup(const std::string& service,
                                            const std::string& account) = 0;
  virtual bool Clear(const std::string& service, const std::string& account) = 0;
};

// The secret service of the desktop session (libsecret). Without a session bus it reports
// itself unavailable instead of starting one.
class DesktopSecretStore : public SecretStore {
 public:
  bool Store(const std::string& service, const std::string& account,
             const std::string& secret) override;
  std::optional<std::string> Lookup(const std::string& service,
                                    const std::string& account) override;
  bool Clear(const std::string& service, const std::string& account) override;
  static bool Available();
};

// The store in force.
SecretStore& CurrentSecretStore();
// Makes `store` (not owned; null: the desktop's) the store in force; the previous one.
SecretStore* InstallSecretStore(SecretStore* store);

}  // namespace VQ::Platform
