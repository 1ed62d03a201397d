#pragma once
// What the projection transforms share around their pixel loops: the sizes up to which they
// try a whole-image pass (hooks that tests lower so the block passes run on small images), the
// memory test before a whole-image pass, and the state of one parallel row loop (stop flag,
// finished rows, first error), so that no exception leaves an OpenMP region.
//
// Threads: the limits may be read and set from any thread. A RowLoop is shared by the workers
// of one loop; Finish is called by the thread that started the loop, after it.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <mutex>

#include "scubicsphere/progress_listener.h"

namespace VQ::SCubicSphere {

constexpr double kPi = 3.14159265358979323846;

struct WholePassLimits {
  double sphereToCubic = 1e8;                  // sphere360W^2 x bytes per channel, at most
  double cubicToSphere = 54e6;                 // strip pixels, below
  double littlePlanet = 5e7;                   // sphere360W^2 / 2, at most
  std::int64_t sphereToCubicBand = 104857600;  // output pixels per band of the block pass
  int cubicToSphereBlock = 1000;               // edge of the square sphere blocks of the block pass
  double cylinderToCubic = 5e7;                // source height x cylinder360W, at most
  std::int64_t cylinderToCubicBand = 104857600;  // strip pixels per band of the band pass
  int multiResWholeFace = 12800;               // faces up to this edge are tiled whole
};

WholePassLimits CurrentWholePassLimits();
void SetWholePassLimits(const WholePassLimits& limits);

// True when working images of `bytes` fit into the memory the system still offers. Checked
// before every whole-image pass: with overcommit a big allocation does not fail, the process
// is killed later instead.
bool WholePassFits(double bytes);

// Below this many output pixels a loop runs on the calling thread: starting the workers would
// cost more than the work.
constexpr double kParallelPixels = 32768;

namespace detail {

// Runs a whole-image pass that may fail for want of memory. A cancel passes; any other failure
// is printed (the exception's text, then `failureLine`) and gives false, so that the caller
// goes on with its block pass.
template <class Pass>
bool TryWholePass(Pass pass, const char* failureLine) {
  try {
    return pass();
  } catch (const zedadudazev::handler::CancelException&) {
    throw;
  } catch (const std::exception& e) {
    std::printf("exception: %s\n", e.what());
    std::fputs(failureLine, stdout);
  } catch (...) {
    std::fputs("Unkown error, when entire transformation!\n", stdout);
  }
  return false;
}

// The first exception of the workers of one parallel region, thrown again by the thread that
// started the region once it has ended: no exception may leave an OpenMP region.
class FirstError {
 public:
  // Called in a worker's catch block; keeps the first exception only.
  void Capture() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!error_) error_ = std::current_exception();
    failed_.store(true, std::memory_order_relaxed);
  }
  bool Failed() const { return failed_.load(std::memory_order_relaxed); }
  void Rethrow() {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  std::mutex mutex_;
  std::exception_ptr error_;
  std::atomic<bool> failed_{false};
};

// One parallel row loop. Workers call Stopped at the start of a row, PollCancel after a row
// they converted, RowDone after every row and Capture in their catch block.
class RowLoop {
 public:
  explicit RowLoop(zedadudazev::handler::IProgressListener* listener) : listener_(listener) {}

  bool Stopped() const { return stop_.load(std::memory_order_relaxed); }
  void PollCancel() {
    if (listener_ && listener_->IsCancelled()) stop_.store(true, std::memory_order_relaxed);
  }
  // Counts a row and returns the count so far.
  std::int64_t RowDone() { return rows_.fetch_add(1, std::memory_order_relaxed) + 1; }
  // Percents above 1 go to the listener, one worker at a time: listeners need not be
  // thread-safe.
  void Report(int percent) {
    if (percent <= 1 || !listener_) return;
    std::lock_guard<std::mutex> lock(reportMutex_);
    listener_->OnProgress(percent);
  }
  // Keeps the first exception of any worker and stops the loop.
  void Capture() {
    error_.Capture();
    stop_.store(true, std::memory_order_relaxed);
  }
  // After the loop: a worker's error again, or CancelException when the loop was stopped.
  void Finish() {
    error_.Rethrow();
    if (Stopped()) throw zedadudazev::handler::CancelException();
  }

 private:
  zedadudazev::handler::IProgressListener* listener_;
  std::atomic<bool> stop_{false};
  std::atomic<std::int64_t> rows_{0};
  std::mutex reportMutex_;
  FirstError error_;
};

}  // namespace detail
}  // namespace VQ::SCubicSphere
