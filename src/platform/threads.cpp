#include "platform/threads.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace VQ::Platform {

bool ChoosePassiveWaiting(char** argv) {
  if (std::getenv("OMP_WAIT_POLICY") || std::getenv("GOMP_SPINCOUNT")) return true;
  if (!argv || !argv[0] || setenv("OMP_WAIT_POLICY", "PASSIVE", 1) != 0) return false;
  execv("/proc/self/exe", argv);
  const int err = errno;
  // The setting would reach the programs this one starts, not this one.
  unsetenv("OMP_WAIT_POLICY");
  std::fprintf(stderr, "warning: cannot restart with passive OpenMP waiting: %s\n",
               std::strerror(err));
  return false;
}

}  // namespace VQ::Platform
