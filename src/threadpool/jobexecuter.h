#pragma once
// One worker thread of the pool: runs the job the pool gives it, one at a time, and polls for the
// next one every 100 ms. A joinable thread whose object the pool deletes after stopping it.
// SetJob and stop are the pool's; CancelJob and Resume may be called from any thread;
// WaitForResume only from the job running on this executer.
#include <wx/thread.h>

#include <atomic>
#include <cstdint>

namespace VQ::ThreadPool {

class Job;
class ThreadPool;

class JobExecuter : public wxThread {
 public:
  explicit JobExecuter(ThreadPool* pool);
  // Stops the thread (resuming a waiting job first) and deletes a job it was given but never
  // ran.
  ~JobExecuter() override;

  // Creates and runs the thread at normal priority; false (logged) on failure.
  bool start();
  // Resumes a waiting job, asks the thread to end and waits until it has (the running job
  // finishes first); false (logged) when the thread cannot be deleted.
  bool stop();

  void SetJob(Job* job);
  // Cancels the job the executer holds now, whichever it is.
  void CancelJob();
  // Cancels the job the executer holds now only when it is the job with `sequence_id`.
  void CancelJob(std::uint64_t sequence_id);

  // Blocks the calling job until Resume, or until the executer is being stopped.
  void WaitForResume();
  // Lets a job blocked in WaitForResume continue.
  void Resume();
  // True while a job of this executer is blocked in WaitForResume.
  bool IsWaiting() const { return waiting_.load(); }

 protected:
  void* Entry() override;
  void OnExit() override;

 private:
  wxSemaphore resume_semaphore_{0, 0};
  std::atomic<bool> waiting_{false};
  // Set once stop begins; a job that waits after that is not blocked at all.
  std::atomic<bool> stopping_{false};
  ThreadPool* const pool_;
  Job* job_ = nullptr;
  wxCriticalSection lock_;
};

}  // namespace VQ::ThreadPool
