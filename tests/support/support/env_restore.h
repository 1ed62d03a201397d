#pragma once
// Puts named environment variables back as they were (set or unset) when it goes. A fixture
// that points HOME or XDG_DATA_HOME into its test folder declares one after the folder, so the
// variables are back before the folder is removed (a folder that is HOME is never removed).
//
// Threads: the test's.
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace VQ::Test {

class EnvRestore {
 public:
  explicit EnvRestore(std::initializer_list<const char*> names);
  ~EnvRestore();
  EnvRestore(const EnvRestore&) = delete;
  EnvRestore& operator=(const EnvRestore&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace VQ::Test
