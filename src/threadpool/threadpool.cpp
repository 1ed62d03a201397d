#include "threadpool/threadpool.h"

#include <wx/log.h>

#include <algorithm>
#include <mutex>

#include "threadpool/job.h"
#include "threadpool/jobexecuter.h"

namespace VQ::ThreadPool {

namespace {

constexpr unsigned long kPassMs = 200;
constexpr unsigned long kStopPollMs = 5;
// Start gives up on its first idle executer after this many failures; passes create
// executers on demand anyway.
constexpr int kStartAttempts = 3;

std::mutex g_instance_mutex;
ThreadPool* g_instance = nullptr;

bool Erase(std::vector<JobExecuter*>& list, JobExecuter* executer) {
  auto it = std::find(list.begin(), list.end(), executer);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

}  // namespace

ThreadPool::ThreadPool() : wxThread(wxTHREAD_JOINABLE) {}

ThreadPool::~ThreadPool() {
  if (IsAlive()) Stop();
  // Executers left over only when the thread never got to its exit path.
  std::vector<JobExecuter*> left;
  {
    wxCriticalSectionLocker lock(queue_lock_);
    left.insert(left.end(), busy_.begin(), busy_.end());
    left.insert(left.end(), idle_.begin(), idle_.end());
    busy_.clear();
    idle_.clear();
  }
  for (JobExecuter* e : left) {
    e->stop();
    if (!e->IsAlive()) delete e;
  }
  for (Job* job : queue_) delete job;
  queue_.clear();
}

ThreadPool* ThreadPool::Instance() {
  std::lock_guard<std::mutex> lock(g_instance_mutex);
  if (g_instance == nullptr) g_instance = new ThreadPool();
  return g_instance;
}

void ThreadPool::DestroyInstance() {
  ThreadPool* pool = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_instance_mutex);
    pool = g_instance;
    g_instance = nullptr;
  }
  delete pool;
}

bool ThreadPool::Start() {
  if (Create() != wxTHREAD_NO_ERROR) {
    wxLogError("Can't create ThreadPool thread!");
    return false;
  }
  if (Run() != wxTHREAD_NO_ERROR) {
    wxLogError("Can't start ThreadPool thread!");
    return false;
  }
  for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
    wxCriticalSectionLocker lock(queue_lock_);
    // The pool thread may already have created executers for jobs queued before Start.
    if (!idle_.empty() || busy_.size() + idle_.size() >= max_executers_) break;
    auto* executer = new JobExecuter(this);
    if (executer->start()) {
      idle_.push_back(executer);
    } else {
      delete executer;
    }
  }
  return true;
}

bool ThreadPool::Stop() {
  if (IsAlive()) {
    if (Delete(nullptr, wxTHREAD_WAIT_BLOCK) != wxTHREAD_NO_ERROR) {
      wxLogError("Can't delete ThreadPool thread!");
      return false;
    }
  }
  while (IsAlive()) wxThread::Sleep(kStopPollMs);
  return true;
}

void ThreadPool::AddJob(Job* job) {
  if (job == nullptr) {
    wxLogError("Can't add a null job to the ThreadPool!");
    return;
  }
  wxCriticalSectionLocker lock(queue_lock_);
  queue_.push_back(job);
}

JobExecuter* ThreadPool::AcquireExecuter() {
  wxCriticalSectionLocker lock(queue_lock_);
  if (!idle_.empty()) {
    JobExecuter* executer = idle_.back();
    idle_.pop_back();
    busy_.push_back(executer);
    return executer;
  }
  if (busy_.size() >= max_executers_) return nullptr;
  auto* executer = new JobExecuter(this);
  if (!executer->start()) {
    delete executer;
    return nullptr;
  }
  busy_.push_back(executer);
  return executer;
}

void ThreadPool::ReleaseExecuter(JobExecuter* executer) {
  wxCriticalSectionLocker lock(queue_lock_);
  if (Erase(busy_, executer)) idle_.push_back(executer);
}

void ThreadPool::RemoveExecuter(JobExecuter* executer) {
  wxCriticalSectionLocker exit_lock(exit_lock_);
  bool removed = false;
  bool none_left = false;
  {
    wxCriticalSectionLocker lock(queue_lock_);
    removed = Erase(busy_, executer) || Erase(idle_, executer);
    none_left = busy_.empty() && idle_.empty();
  }
  // Only a real removal may release the exit: the exit path also removes executers itself.
  if (removed && none_left && stopping_) {
    stopping_ = false;
    exit_semaphore_.Post();
  }
}

void ThreadPool::HandOutJobs() {
  for (;;) {
    {
      wxCriticalSectionLocker lock(queue_lock_);
      if (queue_.empty()) return;
    }
    JobExecuter* executer = AcquireExecuter();
    if (executer == nullptr) return;
    Job* job = nullptr;
    {
      wxCriticalSectionLocker lock(queue_lock_);
      job = queue_.back();
    }
    executer->SetJob(job);
    {
      wxCriticalSectionLocker lock(queue_lock_);
      queue_.erase(std::find(queue_.begin(), queue_.end(), job));
    }
  }
}

void* ThreadPool::Entry() {
  if (TestDestroy()) return nullptr;
  for (;;) {
    HandOutJobs();
    wxThread::Sleep(kPassMs);
    if (TestDestroy()) return nullptr;
  }
}

void ThreadPool::StopExecuters(std::vector<JobExecuter*>& list) {
  for (;;) {
    JobExecuter* executer = nullptr;
    {
      wxCriticalSectionLocker lock(queue_lock_);
      if (list.empty()) return;
      executer = list.back();
    }
    exit_lock_.Leave();
    executer->stop();
    // Off the list whatever stop reported, or this loop would never end.
    RemoveExecuter(executer);
    // A thread that would not end keeps its object: deleting it would pull memory from under
    // the running thread.
    if (!executer->IsAlive()) delete executer;
    exit_lock_.Enter();
  }
}

void ThreadPool::OnExit() {
  exit_lock_.Enter();
  {
    wxCriticalSectionLocker lock(queue_lock_);
    if (busy_.empty() && idle_.empty()) {
      exit_lock_.Leave();
      return;
    }
  }
  stopping_ = true;
  StopExecuters(busy_);
  StopExecuters(idle_);
  exit_lock_.Leave();
  exit_semaphore_.Wait();
}

}  // namespace VQ::ThreadPool
