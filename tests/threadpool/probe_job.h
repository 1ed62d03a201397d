#pragma once
// Jobs for the pool tests whose every step the test can see and steer. A Probe outlives its job
// (the pool deletes jobs), so the test keeps reading it after the job is gone.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "threadpool/job.h"
#include "threadpool/jobexecuter.h"

namespace VQ::Test {

// Upper bound for anything a test job waits on; reaching it means the test already failed.
constexpr int kJobWaitLimitMs = 20000;

// Polls `pred` from a job's own thread until it holds or the limit passes.
inline bool PollUntil(const std::function<bool()>& pred) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kJobWaitLimitMs);
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class Probe {
 public:
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  // True when opened before the limit.
  bool WaitOpen() {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(kJobWaitLimitMs), [&] { return open_; });
  }

  std::atomic<bool> started{false};
  std::atomic<bool> finished{false};
  std::atomic<bool> deleted{false};
  std::atomic<bool> saw_cancel{false};
  std::atomic<bool> saw_stop{false};
  std::atomic<bool> resumed{false};
  std::atomic<VQ::ThreadPool::JobExecuter*> executer{nullptr};

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

// How many probe jobs run at once, and the most there ever were.
struct Concurrency {
  std::atomic<int> running{0};
  std::atomic<int> peak{0};
  void Enter() {
    const int now = ++running;
    int seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
  }
  void Leave() { --running; }
};

// Runs `body` as its work, recording start, end, executer and deletion in the probe.
class ProbeJob : public VQ::ThreadPool::Job {
 public:
  using Body = std::function<void(ProbeJob&, Probe&)>;
  ProbeJob(std::shared_ptr<Probe> probe, Body body, wxEvtHandler* handler = nullptr,
           Concurrency* concurrency = nullptr)
      : Job(handler), probe_(std::move(probe)), body_(std::move(body)), concurrency_(concurrency) {}
  ~ProbeJob() override { probe_->deleted = true; }

  void execute() override {
    probe_->executer = GetExecuter();
    if (concurrency_) concurrency_->Enter();
    probe_->started = true;
    if (body_) body_(*this, *probe_);
    if (concurrency_) concurrency_->Leave();
    probe_->finished = true;
  }

 private:
  std::shared_ptr<Probe> probe_;
  Body body_;
  Concurrency* concurrency_;
};

// Body: block until the test opens the probe.
inline ProbeJob::Body UntilOpened() {
  return [](ProbeJob&, Probe& p) { p.WaitOpen(); };
}

// Body: keep running until the own executer is being stopped (bounded by the limit).
inline ProbeJob::Body UntilStopped() {
  return [](ProbeJob& job, Probe& p) {
    PollUntil([&] { return job.GetExecuter()->TestDestroy(); });
    p.saw_stop = job.GetExecuter()->TestDestroy();
  };
}

}  // namespace VQ::Test
