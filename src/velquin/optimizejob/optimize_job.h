#pragma once
// The alignment job ("Optimize Param"): runs the alignment pipeline over the stitch document's
// data model on a pool executer and reports the outcome with one vqOptimizeOverEvent.
//
// Results: 0 success, 1 the optimisation failed, -1 error (the message says which), -2
// cancelled (the model may hold the features and points found so far, never new camera
// parameters), -3 no enabled photo. The percent follows the pipeline's stages, and a cancel
// is seen at each of them.
//
// Threads: built on the GUI thread, run on an executer thread; the data model must outlive the
// job and stay untouched by others while it runs. The event reaches the handler on the GUI
// thread.
#include <wx/event.h>
#include <wx/string.h>

#include "threadpool/job.h"
#include "velquin/events/job_events.h"
#include "velquin/optimizejob/optimize_wrapper.h"

class DataModel;

namespace velquin {

class OptimizeJob : public VQ::ThreadPool::Job {
 public:
  // `handler` receives the completion event (and the base's progress events); may be null.
  // `folder` is kept with the job; the alignment does not read it.
  OptimizeJob(wxEvtHandler* handler, DataModel* model, const wxString& folder);
  ~OptimizeJob() override;

  void execute() override;

  static constexpr int kCancelled = -2;

  int GetRequestValue() const { return request_value_; }
  void SetRequestValue(int value) { request_value_ = value; }
  const wxString& GetFolder() const { return folder_; }
  // Stage times of the run are written to `times` (may be null; must outlive the job).
  void SetStageTimes(AlignmentStageTimes* times) { times_ = times; }

 private:
  DataModel* model_;
  wxString folder_;
  int request_value_ = -1;
  AlignmentStageTimes* times_ = nullptr;
};

}  // namespace velquin
