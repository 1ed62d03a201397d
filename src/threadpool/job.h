#pragma once
// Base of every background job. A job is built on the GUI thread, handed to the pool, run once by
// one executer thread and deleted by it. IsCancelled/SetProgress/ReportProgress are called from
// the job's own thread; Cancel and GetProgress from any thread while the job is alive.
#include <wx/string.h>
#include <wx/thread.h>

#include <atomic>
#include <cstdint>

class wxEvtHandler;

namespace VQ::ThreadPool {

class JobExecuter;

// What long-running code sees of the job that runs it.
class Progress {
 public:
  virtual bool IsCancelled() const = 0;
  virtual void SetProgress(int percent) = 0;
  virtual int GetProgress() const = 0;

 protected:
  ~Progress() = default;
};

class Job : public Progress {
 public:
  // `handler` receives the job's events on the GUI thread; null means no progress events.
  explicit Job(wxEvtHandler* handler);
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  bool IsCancelled() const override;
  // ReportProgress(percent, "", -1).
  void SetProgress(int percent) override;
  // The percent of the last progress event sent (0 before any).
  int GetProgress() const override;
  virtual ~Job();

  // The job's work; runs on an executer thread. Polls IsCancelled and returns early when set,
  // and posts its own completion event to the handler before returning.
  virtual void execute() = 0;

  virtual void SetExecuter(JobExecuter* executer);
  // The executer running the job; null until the job is handed out.
  virtual JobExecuter* GetExecuter() const;

  // Sends a vqProgressEvent when the job has a handler and the clamped percent changed:
  // 0 becomes 1 and 100 or more becomes 99, so progress never reads as done or not begun.
  virtual void ReportProgress(int percent, wxString message, int value);

  // Sets the cancelled flag; the job notices it at its next IsCancelled poll.
  void Cancel();

  // Process-wide unique, never 0. Progress events carry it so that a late cancel request from
  // the GUI cannot reach a later job of the same executer.
  std::uint64_t GetSequenceId() const { return sequence_id_; }

 protected:
  wxEvtHandler* GetHandler() const { return handler_; }

 private:
  std::atomic<JobExecuter*> executer_{nullptr};
  wxCriticalSection lock_;
  std::atomic<bool> cancelled_{false};
  std::atomic<int> last_percent_{0};
  wxEvtHandler* const handler_;
  const std::uint64_t sequence_id_;
};

}  // namespace VQ::ThreadPool
