/*
 * Lets a detached worker thread report progress and share a token for cancelling it and waiting
 * for its end.
 */
#include "velquin/tripod/indie_thread.h"

#include "velquin/events/panel_events.h"

namespace velquin {

void IndieCancelToken::Cancel() {
  if (cancelled_.load()) return;
  wxCriticalSectionLocker locker(lock_);
  ++lockCount_;
  cancelled_.store(true);
}

void IndieCancelToken::MarkFinished() {
  {
    std::lock_guard<std::mutex> lock(finishedMutex_);
    finished_ = true;
  }
  finishedChanged_.notify_all();
}

bool IndieCancelToken::IsFinished() const {
  std::lock_guard<std::mutex> lock(finishedMutex_);
  return finished_;
}

void IndieCancelToken::WaitFinished() {
  std::unique_lock<std::mutex> lock(finishedMutex_);
  // The predicate returns at once if the thread has already finished, and ignores spurious
  // wake-ups.
  finishedChanged_.wait(lock, [this] { return finished_; });
}

// A detached thread deletes itself, so the token is shared and can outlive it.
IndieThread::IndieThread()
    : wxThread(wxTHREAD_DETACHED), token_(std::make_shared<IndieCancelToken>()) {}

IndieThread::~IndieThread() = default;

void IndieThread::ReportProgress(int percent, wxString message) {
  int p = percent;
  if (percent == 0) {
    p = 1;
  } else if (percent >= 100) {
    p = 99;
  }
  // 0 is reported as 1 and 100 as 99; a repeat of the last reported number posts nothing.
  if (owner_ == nullptr || p == lastPercent_) return;
  lastPercent_ = p;
  vqShowTripodPercEvent event;
  event.SetPercent(p);
  event.SetCancelToken(token_);
  event.SetMessage(message);
  owner_->AddPendingEvent(event);
}

}  // namespace velquin
