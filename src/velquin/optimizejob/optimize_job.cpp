/*
 * Runs one alignment on the calling thread and turns the way it ends, a return value, a cancel or
 * an exception, into one completion event. The event exists before the work starts, so a catch
 * branch just overwrites its result, and it is queued after the heap release.
 */
#include "velquin/optimizejob/optimize_job.h"

#include <exception>
#include <vector>

#include <wx/log.h>

#include "datamodel/data_model.h"
#include "platform/memory.h"

namespace velquin {

OptimizeJob::OptimizeJob(wxEvtHandler* handler, DataModel* model, const wxString& folder)
    : Job(handler), model_(model), folder_(folder.Clone()) {}

OptimizeJob::~OptimizeJob() = default;

void OptimizeJob::execute() {
  wxLogMessage("time test: optimize job begin");
  vqOptimizeOverEvent event(vqEVT_OPTIMIZE_OVER, 0);
  event.SetResult(0);
  event.SetRequestValue(request_value_);
  try {
    SetProgress(0);
    std::vector<SourceImage> images;
    model_->GetEnabledImages(images);
    if (images.empty()) {
      event.SetResult(-3);
    } else {
      AlgWrapper::OptimizeWrapper wrapper(model_, times_);
      wrapper.SetProgress(this);
      event.SetResult(wrapper.DoOptimize_8Bit());
    }
    SetProgress(100);
  } catch (const AlgWrapper::AlignmentCancelled&) {
    // Thrown from a progress report; caught ahead of the general handlers so that it ends as -2,
    // not as an error's -1.
    event.SetResult(kCancelled);
  } catch (const std::exception& e) {
    event.SetResult(-1);
    event.SetMessage(wxString::FromUTF8(e.what()));
  } catch (...) {
    event.SetResult(-1);
    event.SetMessage("Unknown Error!");
  }
  // Features, matches and feature images are gone now; the render that usually follows
  // should not stack its peak on their freed pages.
  VQ::Platform::ReleaseFreeHeap();
  if (wxEvtHandler* handler = GetHandler()) wxQueueEvent(handler, event.Clone());
  wxLogMessage("time test: optimize job end");
}

}  // namespace velquin
