#include "support/bounded_run.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>

// The address and thread sanitizers reserve far more address space than any ceiling allows.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VQ_TEST_SHADOW_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VQ_TEST_SHADOW_MEMORY 1
#endif
#endif

namespace VQ::Test {
namespace {

std::uint64_t MappedBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
  }
  return 0;
}

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

BoundedRun RunBounded(const std::function<std::string()>& fn, std::uint64_t extraBytes,
                      unsigned seconds) {
  BoundedRun run;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    run.output = "cannot make a pipe";
    return run;
  }
  const std::uint64_t ceiling = MappedBytes() + extraBytes;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    run.output = "cannot fork";
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return run;
  }
  if (pid == 0) {
    ::close(pipeFds[0]);
#ifndef VQ_TEST_SHADOW_MEMORY
    const rlimit limit{ceiling, ceiling};
    ::setrlimit(RLIMIT_AS, &limit);
#else
    (void)ceiling;
#endif
    ::alarm(seconds);
    std::string out;
    try {
      out = fn();
    } catch (const std::exception& e) {
      out = std::string("exception: ") + e.what();
    } catch (...) {
      out = "exception: unknown";
    }
    WriteAll(pipeFds[1], out);
    ::close(pipeFds[1]);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
    if (n > 0) {
      run.output.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    run.finished = WEXITSTATUS(status) == 0;
  } else if (WIFSIGNALED(status)) {
    run.signal = WTERMSIG(status);
    run.timedOut = run.signal == SIGALRM;
  }
  return run;
}

std::string Describe(const BoundedRun& run) {
  if (run.timedOut) return "stopped by the watchdog (hang)";
  if (run.signal) return std::string("ended by signal ") + ::strsignal(run.signal);
  if (!run.finished) return "did not finish";
  return "returned \"" + run.output + "\"";
}

}  // namespace VQ::Test
