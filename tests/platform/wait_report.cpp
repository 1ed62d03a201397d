// A program as the system's programs start: passive OpenMP waiting chosen first thing. It
// writes to standard output the setting it runs with and how many times it was started, and
// the OpenMP runtime's own settings to standard error.
#include <omp.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/threads.h"

int main(int, char** argv) {
  // Counted in the environment, which a second start keeps.
  const char* before = std::getenv("VQ_WAIT_REPORT_STARTS");
  const std::string starts = std::to_string(before ? std::atoi(before) + 1 : 1);
  setenv("VQ_WAIT_REPORT_STARTS", starts.c_str(), 1);
  VQ::Platform::ChoosePassiveWaiting(argv);
  const char* policy = std::getenv("OMP_WAIT_POLICY");
  std::printf("%s %s", policy ? policy : "(none)", starts.c_str());
  omp_display_env(1);
  return 0;
}
