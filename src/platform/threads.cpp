#include "platform/threads.h"

#include <omp.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

// Defined by passive_start.cpp in the programs it is linked into.
extern "C" const int vq_passive_waiting_from_load __attribute__((weak));

namespace VQ::Platform {

namespace {
std::atomic<int> g_threadCount{0};
}  // namespace

void SetProcessThreadCount(int count) {
  g_threadCount.store(count > 0 ? count : 0);
  AdoptProcessThreadCount();
}

int ProcessThreadCount() { return g_threadCount.load(); }

void AdoptProcessThreadCount() {
  const int count = g_threadCount.load();
  if (count > 0) omp_set_num_threads(count);
}

bool ChoosePassiveWaiting(char** argv) {
  if (&vq_passive_waiting_from_load) {
    // The runtime read PASSIVE unless the user chose otherwise; the programs this one starts
    // find it in their environment.
    if (!std::getenv("GOMP_SPINCOUNT")) setenv("OMP_WAIT_POLICY", "PASSIVE", 0);
    return true;
  }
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

SerialWorker::~SerialWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

std::future<void> SerialWorker::Run(std::function<void()> job) {
  std::packaged_task<void()> task(std::move(job));
  std::future<void> done = task.get_future();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(task));
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  }
  wake_.notify_one();
  return done;
}

void SerialWorker::Loop() {
  for (;;) {
    std::packaged_task<void()> task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // closing, every job given run
      task = std::move(jobs_.front());
      jobs_.pop_front();
    }
    task();
  }
}

}  // namespace VQ::Platform
