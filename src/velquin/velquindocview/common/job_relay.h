#pragma once
// The event handler of jobs that may outlive their project (the panorama project's saves): it
// hands their events to the view while the project is open and drops them once it has closed,
// so a late completion never reaches a deleted view. Holders share it; the last one to let go
// (on any thread) has it deleted on the GUI thread.
//
// Threads: Make, SetTarget and Detach on the GUI thread; the jobs queue events from theirs.
#include <memory>

#include <wx/event.h>

namespace velquin {

class JobRelay : public wxEvtHandler {
 public:
  static std::shared_ptr<JobRelay> Make();

  void SetTarget(wxEvtHandler* target) { target_ = target; }
  void Detach() { target_ = nullptr; }
  bool ProcessEvent(wxEvent& event) override;

 private:
  JobRelay() = default;
  ~JobRelay() override = default;

  wxEvtHandler* target_ = nullptr;
};

}  // namespace velquin
