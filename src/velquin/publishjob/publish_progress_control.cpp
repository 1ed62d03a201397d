#include "velquin/publishjob/publish_progress_control.h"

namespace velquin {

bool ProgressControlImp::IsCancelled() { return job_ && job_->IsCancelled(); }

void ProgressControlImp::SetPercent(int percent) {
  if (!job_) return;
  const int start = start_.load();
  const int end = end_.load();
  // Multiplied before the division, so the full window gives back every percent exactly.
  job_->SetProgress(static_cast<int>(static_cast<double>(end - start) * percent / 99.0 + start));
}

void ProgressControlImp::SetRange(int start, int end) {
  if (end < start) return;
  start_ = start;
  end_ = end;
}

void ProgressControlImp::GetRange(int* start, int* end) {
  if (start) *start = start_.load();
  if (end) *end = end_.load();
}

void ProgressControlImp::GetRange(int& start, int& end) { GetRange(&start, &end); }

}  // namespace velquin
