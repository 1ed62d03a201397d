// A program as the system's programs start: passive OpenMP waiting chosen first thing, then
// the setting it runs with written to standard output.
#include <cstdio>
#include <cstdlib>

#include "platform/threads.h"

int main(int, char** argv) {
  VQ::Platform::ChoosePassiveWaiting(argv);
  const char* policy = std::getenv("OMP_WAIT_POLICY");
  std::printf("%s", policy ? policy : "(none)");
  return 0;
}
