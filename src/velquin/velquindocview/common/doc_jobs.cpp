#include "velquin/velquindocview/common/doc_jobs.h"

#include <chrono>

#include "threadpool/jobexecuter.h"

namespace velquin {

void DocumentJobs::Add(VQ::ThreadPool::Job* job) {
  std::lock_guard<std::mutex> lock(mutex_);
  live_.insert(job);
  if (closing_) job->Cancel();
}

bool DocumentJobs::Starting(VQ::ThreadPool::Job* job) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closing_ || job->IsCancelled()) return false;
  ++running_;
  return true;
}

void DocumentJobs::Finished() {
  std::lock_guard<std::mutex> lock(mutex_);
  --running_;
  changed_.notify_all();
}

void DocumentJobs::Forget(VQ::ThreadPool::Job* job) {
  std::lock_guard<std::mutex> lock(mutex_);
  live_.erase(job);
  changed_.notify_all();
}

std::size_t DocumentJobs::LiveCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return live_.size();
}

void DocumentJobs::Close() {
  std::unique_lock<std::mutex> lock(mutex_);
  closing_ = true;
  for (VQ::ThreadPool::Job* job : live_) job->Cancel();
  // A running job may come to wait for the GUI (the smart blend) after this point, so the
  // waiting executers are resumed until none runs.
  while (running_ > 0) {
    for (VQ::ThreadPool::Job* job : live_) {
      VQ::ThreadPool::JobExecuter* executer = job->GetExecuter();
      if (executer && executer->IsWaiting()) executer->Resume();
    }
    changed_.wait_for(lock, std::chrono::milliseconds(20));
  }
}

}  // namespace velquin
