/*
 * Maps a step's own percent into its share of the job's progress.
 */
#include "velquin/savejob/job_progress_control.h"

namespace velquin {

bool PanoCreatorProgressControlImp::IsCancelled() { return job_ && job_->IsCancelled(); }

void PanoCreatorProgressControlImp::SetPercent(int percent) {
  // The window 20 to 60 turns percent 50 into 40 / 100.0 * 50 + 20 = 40.
  if (job_) job_->SetProgress(static_cast<int>((end_ - start_) / 100.0 * percent + start_));
}

void PanoCreatorProgressControlImp::SetRange(int start, int end) {
  start_ = start;
  end_ = end;
}

void PanoCreatorProgressControlImp::GetRange(int* start, int* end) {
  if (start) *start = start_;
  if (end) *end = end_;
}

}  // namespace velquin
