/*
 * Keeps a clone of each event offered to TryBefore, behind one mutex that the readers take too.
 */
#include "support/event_recorder.h"

namespace VQ::Test {

bool EventRecorder::TryBefore(wxEvent& event) {
  std::lock_guard<std::mutex> lock(mutex_);
  events_.emplace_back(event.Clone());
  // True tells wxWidgets the event is dealt with, so no later handler gets it.
  return true;
}

std::size_t EventRecorder::count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_.size();
}

std::vector<std::shared_ptr<wxEvent>> EventRecorder::OfType(wxEventType type) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::shared_ptr<wxEvent>> out;
  for (const auto& e : events_) {
    if (e->GetEventType() == type) out.push_back(e);
  }
  return out;
}

void EventRecorder::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  events_.clear();
}

}  // namespace VQ::Test
