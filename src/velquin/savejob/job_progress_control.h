#pragma once
// The progress control the panorama jobs hand to production: a percent p of the window
// [start, end] (0..100 at construction) becomes the job's percent trunc((end - start) / 100.0 *
// p + start). Any pair is taken as the window. Without a job nothing is reported and nothing is
// cancelled.
//
// Threads: the job's executer and the workers production reports from (SetRange and GetRange
// from the executer only).
#include "threadpool/job.h"
#include "velquin/production/run/progress_control.h"

namespace velquin {

class PanoCreatorProgressControlImp : public PanoCreatorProgressControl {
 public:
  explicit PanoCreatorProgressControlImp(VQ::ThreadPool::Job* job) : job_(job) {}
  bool IsCancelled() override;
  void SetPercent(int percent) override;
  void SetRange(int start, int end) override;
  void GetRange(int* start, int* end) override;

 private:
  VQ::ThreadPool::Job* job_;
  int start_ = 0;
  int end_ = 100;
};

}  // namespace velquin
