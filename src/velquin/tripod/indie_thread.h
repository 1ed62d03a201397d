#pragma once
// The thread that tripod removal runs on, outside the job pool: a detached wxThread with a
// cancel flag and a progress relay that turns percentages into vqShowTripodPercEvent for one
// window (its owner).
//
// The cancel flag lives in a token shared by the thread and every percent event it sends, so
// the window can match a late event against its current run and cancel through the token
// after the thread has finished and deleted itself.
//
// Threads: ReportProgress and IsCancelled on the thread itself; Cancel from any thread (the
// window's). The token's flag is atomic; it is set under its critical section.
#include <wx/string.h>
#include <wx/thread.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "scubicsphere/progress_listener.h"

class wxEvtHandler;

namespace velquin {

class IndieCancelToken {
 public:
  bool IsCancelled() const { return cancelled_.load(); }
  // Returns at once when already set; otherwise sets the flag holding the critical section.
  void Cancel();
  // How often Cancel took the critical section (for tests: a second Cancel does not).
  int LockCount() const { return lockCount_.load(); }

  // The thread's work is over: it touches its window no more.
  void MarkFinished();
  bool IsFinished() const;
  // Blocks until MarkFinished (a window that goes away during a run).
  void WaitFinished();

 private:
  wxCriticalSection lock_;
  std::atomic<bool> cancelled_{false};
  std::atomic<int> lockCount_{0};
  mutable std::mutex finishedMutex_;
  std::condition_variable finishedChanged_;
  bool finished_ = false;
};

class IndieThread : public wxThread {
 public:
  // A detached thread; the object deletes itself when Entry returns.
  IndieThread();
  ~IndieThread() override;
  IndieThread(const IndieThread&) = delete;
  IndieThread& operator=(const IndieThread&) = delete;

  // The window that receives the percent events; borrowed.
  void SetOwner(wxEvtHandler* owner) { owner_ = owner; }
  wxEvtHandler* GetOwner() const { return owner_; }
  bool IsCancelled() const { return token_->IsCancelled(); }
  void Cancel() { token_->Cancel(); }
  const std::shared_ptr<IndieCancelToken>& CancelToken() const { return token_; }

  // The relay: 0 becomes 1, 100 and more 99 (other values pass, negative ones too); an event
  // goes to the owner only when there is one and the value differs from the last one sent.
  void ReportProgress(int percent, wxString message);
  int LastPercent() const { return lastPercent_; }

 protected:
  ExitCode Entry() override = 0;

 private:
  std::shared_ptr<IndieCancelToken> token_;
  int lastPercent_ = 0;
  wxEvtHandler* owner_ = nullptr;
};

// The inpainting's progress control over one tripod-removal thread (borrowed): its percent goes
// to the thread's relay with an empty text, its cancel query reads the thread's flag.
class RemoveTripodProgressCtrl : public zedadudazev::handler::IProgressControl {
 public:
  explicit RemoveTripodProgressCtrl(IndieThread* thread) : thread_(thread) {}
  bool IsCancelled() override { return thread_->IsCancelled(); }
  void SetProgress(int percent) override { thread_->ReportProgress(percent, wxString()); }

 private:
  IndieThread* thread_;
};

}  // namespace velquin
