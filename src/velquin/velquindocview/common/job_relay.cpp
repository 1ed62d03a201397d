#include "velquin/velquindocview/common/job_relay.h"

#include <wx/app.h>
#include <wx/thread.h>

namespace velquin {

std::shared_ptr<JobRelay> JobRelay::Make() {
  return std::shared_ptr<JobRelay>(new JobRelay, [](JobRelay* relay) {
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (app && !wxThread::IsMain()) {
      // Its pending events belong to the GUI thread, and so does its deletion.
      app->CallAfter([relay] { delete relay; });
    } else {
      delete relay;
    }
  });
}

bool JobRelay::ProcessEvent(wxEvent& event) {
  if (target_) return target_->ProcessEvent(event);
  return true;  // the project has closed: nothing is left to tell
}

}  // namespace velquin
