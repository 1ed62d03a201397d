#pragma once
// The in-place progress text of a panorama rotation on standard output: "%3d%%" of the rows
// done (bright yellow on a terminal, plain in the log), overwritten as the value grows and
// erased at the end.
//
// Threads: RowDone from any thread of the rotation; the object belongs to its caller.
#include <atomic>
#include <mutex>

namespace vq {

class RotationProgress {
 public:
  explicit RotationProgress(int rows);
  ~RotationProgress();
  RotationProgress(const RotationProgress&) = delete;
  RotationProgress& operator=(const RotationProgress&) = delete;

  void RowDone();

 private:
  int rows_;
  std::atomic<int> done_{0};
  std::mutex mutex_;
  int shown_ = -1;  // the percentage on screen, under mutex_
};

}  // namespace vq
