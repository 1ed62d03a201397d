#pragma once
// The progress and cancellation interface of panorama production. A job owns one control that
// maps a percent p of the current window [start, end] onto the job's own scale; an operation
// that receives a control reads the window once, narrows it with SetRange while a sub-step
// reports its own 0..100, restores what it read, and reports its own steps with SetPercent.
// A null control means no reports and never cancelled.
//
// Threads: called from the thread of the operation it is handed to (a job's executer) and from
// the OpenMP workers the algorithms report from; implementations say what they allow.

namespace velquin {

class PanoCreatorProgressControl {
 public:
  virtual ~PanoCreatorProgressControl() = default;
  // True once the owning job has been cancelled.
  virtual bool IsCancelled() = 0;
  // A percent 0..100 of the current window.
  virtual void SetPercent(int percent) = 0;
  virtual void SetRange(int start, int end) = 0;
  virtual void GetRange(int* start, int* end) = 0;
};

}  // namespace velquin
