#pragma once
// A secret store in memory for tests (install it with VQ::Platform::InstallSecretStore); it
// can play an unavailable store. One thread.
#include <map>
#include <optional>
#include <string>

#include "platform/secret_store.h"

namespace VQ::Test {

class MemorySecretStore : public VQ::Platform::SecretStore {
 public:
  bool Store(const std::string& s, const std::string& a, const std::string& v) override {
    if (!available) return false;
    kept[s + "|" + a] = v;
    return true;
  }
  std::optional<std::string> Lookup(const std::string& s, const std::string& a) override {
    const auto it = kept.find(s + "|" + a);
    if (!available || it == kept.end()) return std::nullopt;
    return it->second;
  }
  bool Clear(const std::string& s, const std::string& a) override {
    return available && kept.erase(s + "|" + a) > 0;
  }
  // "service|account" -> secret
  std::map<std::string, std::string> kept;
  bool available = true;
};

}  // namespace VQ::Test
