#pragma once
// A wxEvtHandler that keeps clones of every event it receives, for jobs tested headless.
#include <wx/event.h>

#include <memory>
#include <mutex>
#include <vector>

namespace VQ::Test {

class EventRecorder : public wxEvtHandler {
 public:
  bool TryBefore(wxEvent& event) override;

  std::size_t count() const;
  // Events of the given type, in arrival order.
  std::vector<std::shared_ptr<wxEvent>> OfType(wxEventType type) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<wxEvent>> events_;
};

}  // namespace VQ::Test
