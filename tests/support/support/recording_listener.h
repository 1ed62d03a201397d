#pragma once
// A progress listener of the long image algorithms (projection transforms, inpainting) that
// records every percent and answers the cancel question with true from a chosen question on.
#include <atomic>
#include <mutex>
#include <vector>

#include "scubicsphere/progress_listener.h"

namespace VQ::Test {

// Records every progress call (thread-safe) and answers IsCancelled with true from the
// `cancelAt`-th question on (never when 0).
class RecordingListener : public zedadudazev::handler::IProgressListener {
 public:
  explicit RecordingListener(int cancelAt = 0) : cancelAt_(cancelAt) {}
  void OnProgress(int percent) override {
    std::lock_guard<std::mutex> lock(mutex_);
    percents_.push_back(percent);
  }
  bool IsCancelled() override {
    const int n = ++questions_;
    return cancelAt_ > 0 && n >= cancelAt_;
  }
  std::vector<int> Percents() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return percents_;
  }
  int Questions() const { return questions_.load(); }

 private:
  int cancelAt_;
  std::atomic<int> questions_{0};
  mutable std::mutex mutex_;
  std::vector<int> percents_;
};

}  // namespace VQ::Test
