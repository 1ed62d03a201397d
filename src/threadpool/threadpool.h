#pragma once
// The process-wide job pool: a thread that every 200 ms hands queued jobs, the most recently
// queued first, to at most five executer threads. AddJob may be called from any thread;
// Start, Stop and the instance functions belong to the GUI thread; AcquireExecuter,
// ReleaseExecuter and RemoveExecuter are called by the pool's and the executers' threads.
#include <wx/thread.h>

#include <vector>

namespace VQ::ThreadPool {

class Job;
class JobExecuter;

class ThreadPool : public wxThread {
 public:
  // Limit 5 executers, nothing queued; the pool thread is not created yet.
  ThreadPool();
  // Stops the pool if it still runs and deletes the jobs that never ran.
  ~ThreadPool() override;

  // The process-wide pool, constructed (not started) on first use.
  static ThreadPool* Instance();
  // Deletes the process-wide pool (stopping it if still running) and clears the instance.
  static void DestroyInstance();

  // Creates and runs the pool thread and makes sure one idle executer exists.
  bool Start();
  // Ends the pool thread: running jobs finish, a job waiting for the GUI is resumed, queued
  // jobs are not run. Blocks until the thread has ended.
  bool Stop();

  // Queues `job`; the pool owns it from now on.
  void AddJob(Job* job);

  // An idle executer moved to the busy list, a new busy one while fewer than the limit exist,
  // or null.
  JobExecuter* AcquireExecuter();
  void ReleaseExecuter(JobExecuter* executer);
  // Takes `executer` off the lists; the last one to go while the pool ends releases the exit.
  void RemoveExecuter(JobExecuter* executer);

 protected:
  void* Entry() override;
  void OnExit() override;

 private:
  // One distribution pass over the queue.
  void HandOutJobs();
  // Stops every executer of `list` and deletes it; the exit lock is held on entry and exit.
  void StopExecuters(std::vector<JobExecuter*>& list);

  const unsigned max_executers_ = 5;
  wxCriticalSection queue_lock_;
  std::vector<JobExecuter*> busy_;
  std::vector<JobExecuter*> idle_;
  std::vector<Job*> queue_;
  wxCriticalSection exit_lock_;
  wxSemaphore exit_semaphore_{0, 0};
  bool stopping_ = false;
};

}  // namespace VQ::ThreadPool
