#include "threadpool/progressevent.h"

#include "threadpool/jobexecuter.h"

// The one registration of the progress event type in the process.
wxDEFINE_EVENT(vqEVT_PROGRESS, vqProgressEvent);

vqProgressEvent::vqProgressEvent(wxEventType /*type*/, int id) : wxEvent(id, vqEVT_PROGRESS) {
  // Unhandled progress climbs from a window to its parents, as command events do.
  m_propagationLevel = wxEVENT_PROPAGATE_MAX;
}

vqProgressEvent::vqProgressEvent(const vqProgressEvent& other)
    : wxEvent(other),
      allow_(other.allow_),
      percent_(other.percent_),
      executer_(other.executer_),
      message_(other.message_.Clone()),
      value_(other.value_),
      job_sequence_id_(other.job_sequence_id_) {}

void vqProgressEvent::CancelJob() {
  if (executer_ != nullptr) executer_->CancelJob(job_sequence_id_);
}
