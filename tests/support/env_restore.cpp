/*
 * Notes the named environment variables at construction and puts them back at destruction; a
 * variable that was unset then is unset again, not left empty.
 */
#include "support/env_restore.h"

#include <cstdlib>

namespace VQ::Test {

EnvRestore::EnvRestore(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
}

EnvRestore::~EnvRestore() {
  for (const auto& [name, value] : saved_) {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
}

}  // namespace VQ::Test
