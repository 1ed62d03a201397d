/*
 * Forks a set of spinning child processes, keeps their pids in one list, and kills and reaps them
 * when the owning object goes away.
 */
#include "bench/velquin/busy_load.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vqbench {

bool ParseBusyCount(const char* text, int& count) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno != 0 || !end || end == text || *end != '\0' || v < 0 || v > 4096) return false;
  count = static_cast<int>(v);
  return true;
}

BusyLoad::BusyLoad(int count) {
  const pid_t parent = getpid();
  for (int i = 0; i < count; ++i) {
    const pid_t pid = fork();
    if (pid < 0) {
      std::fprintf(stderr, "warning: only %d of %d busy processes started: %s\n", i, count,
                   std::strerror(errno));
      break;
    }
    if (pid == 0) {
      // Ends with the benchmark even when the benchmark is killed.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      // If the parent died before prctl took effect, no death signal would come; a changed parent
      // pid shows this.
      if (getppid() != parent) _exit(0);
      volatile unsigned long spin = 0;
      for (;;) spin = spin + 1;
    }
    children_.push_back(pid);
  }
}

BusyLoad::~BusyLoad() {
  // Signals every child before waiting for one, so none keeps spinning while another is reaped.
  for (pid_t pid : children_) kill(pid, SIGKILL);
  for (pid_t pid : children_) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace vqbench
