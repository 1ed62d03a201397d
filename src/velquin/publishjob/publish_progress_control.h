#pragma once
// The publish job's one progress control, seen by the creator and by the publishing engine
// alike: a percent p of the window [start, end] becomes the job's trunc((end - start) * p /
// 99.0 + start) (both report 0..99). A window whose end lies before its start is ignored.
// Without a job nothing is reported and nothing is cancelled.
//
// Threads: SetRange and GetRange on the job's executer; SetPercent and IsCancelled also from
// the render's workers.
#include <atomic>

#include "publishdatamodel/process/publish_process.h"
#include "threadpool/job.h"
#include "velquin/production/run/progress_control.h"

namespace velquin {

class ProgressControlImp : public PanoCreatorProgressControl, public PublishProgressControl {
 public:
  explicit ProgressControlImp(VQ::ThreadPool::Job* job) : job_(job) {}

  bool IsCancelled() override;
  void SetPercent(int percent) override;
  void SetRange(int start, int end) override;
  void GetRange(int* start, int* end) override;
  void GetRange(int& start, int& end) override;

 private:
  VQ::ThreadPool::Job* job_;
  std::atomic<int> start_{0};
  std::atomic<int> end_{99};
};

}  // namespace velquin
