#include "threadpool/job.h"

#include <wx/event.h>

#include "threadpool/progressevent.h"

namespace VQ::ThreadPool {

namespace {

std::uint64_t NextSequenceId() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

int ClampPercent(int percent) {
  if (percent == 0) return 1;
  if (percent >= 100) return 99;
  return percent;
}

}  // namespace

Job::Job(wxEvtHandler* handler) : handler_(handler), sequence_id_(NextSequenceId()) {}

Job::~Job() = default;

bool Job::IsCancelled() const { return cancelled_.load(); }

void Job::Cancel() {
  if (cancelled_.load()) return;
  wxCriticalSectionLocker lock(lock_);
  cancelled_.store(true);
}

void Job::SetProgress(int percent) { ReportProgress(percent, wxString(), -1); }

int Job::GetProgress() const { return last_percent_.load(); }

void Job::SetExecuter(JobExecuter* executer) { executer_.store(executer); }

JobExecuter* Job::GetExecuter() const { return executer_.load(); }

void Job::ReportProgress(int percent, wxString message, int value) {
  const int clamped = ClampPercent(percent);
  if (handler_ == nullptr || clamped == last_percent_.load()) return;
  last_percent_.store(clamped);

  auto* event = new vqProgressEvent();
  event->SetPercent(clamped);
  event->SetExecuter(GetExecuter());
  event->SetMessage(message);
  event->SetValue(value);
  event->SetJobSequenceId(sequence_id_);
  // Queued, never processed here: the handler lives on the GUI thread.
  wxQueueEvent(handler_, event);
}

}  // namespace VQ::ThreadPool
