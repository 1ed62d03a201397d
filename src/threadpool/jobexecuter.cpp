#include "threadpool/jobexecuter.h"

#include <wx/log.h>

#include "platform/threads.h"
#include "threadpool/job.h"
#include "threadpool/threadpool.h"

namespace VQ::ThreadPool {

namespace {
constexpr unsigned long kPollMs = 100;
}

JobExecuter::JobExecuter(ThreadPool* pool) : wxThread(wxTHREAD_JOINABLE), pool_(pool) {}

JobExecuter::~JobExecuter() {
  stop();
  wxCriticalSectionLocker lock(lock_);
  delete job_;
  job_ = nullptr;
}

bool JobExecuter::start() {
  if (Create() != wxTHREAD_NO_ERROR) {
    wxLogError("Can't create JobExecuter thread!");
    return false;
  }
  SetPriority(wxPRIORITY_DEFAULT);
  if (Run() != wxTHREAD_NO_ERROR) {
    wxLogError("Can't start JobExecuter thread!");
    return false;
  }
  return true;
}

bool JobExecuter::stop() {
  // Flag first, then look at waiting: a job either sees the flag before it blocks or is seen
  // waiting here, so Delete below can never wait on a job stuck in WaitForResume.
  stopping_.store(true);
  if (waiting_.load()) Resume();
  if (IsAlive()) {
    if (Delete(nullptr, wxTHREAD_WAIT_BLOCK) != wxTHREAD_NO_ERROR) {
      wxLogError("Can't delete JobExecuter thread!");
      return false;
    }
  }
  return true;
}

void JobExecuter::SetJob(Job* job) {
  wxCriticalSectionLocker lock(lock_);
  job_ = job;
}

void JobExecuter::CancelJob() {
  wxCriticalSectionLocker lock(lock_);
  if (job_ != nullptr && !job_->IsCancelled()) job_->Cancel();
}

void JobExecuter::CancelJob(std::uint64_t sequence_id) {
  wxCriticalSectionLocker lock(lock_);
  if (job_ != nullptr && job_->GetSequenceId() == sequence_id && !job_->IsCancelled()) {
    job_->Cancel();
  }
}

void JobExecuter::WaitForResume() {
  waiting_.store(true);
  if (!stopping_.load()) resume_semaphore_.Wait();
  // Cleared by the waiter, not by Resume: a job that waits again at once must never be seen
  // as not waiting.
  waiting_.store(false);
}

void JobExecuter::Resume() { resume_semaphore_.Post(); }

void* JobExecuter::Entry() {
  if (TestDestroy()) return nullptr;
  for (;;) {
    Job* job = nullptr;
    {
      wxCriticalSectionLocker lock(lock_);
      job = job_;
    }
    if (job != nullptr) {
      job->SetExecuter(this);
      // OpenMP starts this thread's teams at the runtime's default, not at the process's count.
      VQ::Platform::AdoptProcessThreadCount();
      job->execute();
      {
        wxCriticalSectionLocker lock(lock_);
        delete job;
        job_ = nullptr;
      }
      pool_->ReleaseExecuter(this);
    }
    wxThread::Sleep(kPollMs);
    if (TestDestroy()) return nullptr;
  }
}

void JobExecuter::OnExit() { pool_->RemoveExecuter(this); }

}  // namespace VQ::ThreadPool
