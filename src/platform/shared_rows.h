#pragma once
// Tasks side by side whose threads share out the rows of the tasks still running: a task's
// row loops (ForRowRanges) are cut into ranges that the threads without a task of their own
// take, those waiting for memory and those with no task left. A large task then no longer
// keeps one thread busy while the others wait for it, and few tasks need to be in memory at
// once to keep every thread busy.
//
// Threads: ForEachSharingRows from any thread (its tasks run on the caller's OpenMP team);
// ForRowRanges anywhere: inside a ForEachSharingRows task its ranges go to the team's threads,
// elsewhere it is an OpenMP loop. A range's body must not wait for other ranges.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

namespace VQ::Platform {

// Pixels a range holds at least, so that each is a millisecond's work or more.
inline constexpr std::int64_t kRangePixels = std::int64_t(1) << 16;

// Rows per range for rows of `rowPixels` pixels.
inline int RowsPerRange(std::int64_t rowPixels) {
  const std::int64_t rows = kRangePixels / std::max<std::int64_t>(rowPixels, 1);
  return static_cast<int>(std::clamp<std::int64_t>(rows, 1, std::numeric_limits<int>::max()));
}

namespace shared_rows_detail {

// One ForRowRanges call: ranges [r * perRange, (r + 1) * perRange) of its rows.
struct RangeJob {
  const std::function<void(int, int)>* body = nullptr;
  int rows = 0, perRange = 1, ranges = 0;
  int next = 0;  // under the board's mutex
  std::atomic<int> done{0};
  int failedRange = -1;  // under the board's mutex
  std::exception_ptr failure;
};

// The jobs of one ForEachSharingRows run with ranges left, and the lock and signal that its
// threads also wait on for memory.
class RangeBoard {
 public:
  std::mutex mutex;
  std::condition_variable changed;

  void Post(RangeJob* job) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      jobs_.push_back(job);
    }
    changed.notify_all();
  }
  // The next range of `job`, -1 when none is left (the job then leaves the board).
  int Take(RangeJob* job) {
    std::lock_guard<std::mutex> lock(mutex);
    if (job->next < job->ranges) return job->next++;
    Remove(job);
    return -1;
  }
  // One range of any job, run on the calling thread; false when no job has one left.
  bool HelpOnce() {
    RangeJob* job = nullptr;
    int r = -1;
    {
      std::lock_guard<std::mutex> lock(mutex);
      while (!jobs_.empty() && r < 0) {
        job = jobs_.front();
        if (job->next < job->ranges) r = job->next++;
        else jobs_.pop_front();
      }
    }
    if (r < 0) return false;
    Run(job, r);
    return true;
  }
  // Whether a job has a range left; under the mutex.
  bool HasWork() const {
    for (const RangeJob* job : jobs_)
      if (job->next < job->ranges) return true;
    return false;
  }
  void Run(RangeJob* job, int r) {
    const int ranges = job->ranges;
    try {
      (*job->body)(r * job->perRange, std::min(job->rows, (r + 1) * job->perRange));
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex);
      if (job->failedRange < 0 || r < job->failedRange) {
        job->failedRange = r;
        job->failure = std::current_exception();
      }
    }
    // The owner may return as soon as the count is full: the job is not touched after it.
    if (job->done.fetch_add(1) + 1 == ranges) {
      std::lock_guard<std::mutex> lock(mutex);
      changed.notify_all();
    }
  }
  // Until every range of the job has run.
  void Wait(RangeJob* job) {
    std::unique_lock<std::mutex> lock(mutex);
    Remove(job);
    changed.wait(lock, [&] { return job->done.load() == job->ranges; });
  }

 private:
  void Remove(RangeJob* job) {
    const auto at = std::find(jobs_.begin(), jobs_.end(), job);
    if (at != jobs_.end()) jobs_.erase(at);
  }
  std::deque<RangeJob*> jobs_;
};

// The board of the ForEachSharingRows task the calling thread runs, null outside one.
inline thread_local RangeBoard* t_board = nullptr;

}  // namespace shared_rows_detail

// body(begin, end) over row ranges that cover [0, rows) once, at most `rowsPerRange` rows each
// (RowsPerRange gives a size). Inside a ForEachSharingRows task the ranges are offered to the
// team's idle threads, the caller taking its own share; elsewhere they are an OpenMP loop. The
// results must not depend on which thread runs a range or on their order. When ranges throw,
// the exception of the lowest leaves after every range ran.
template <class Body>
void ForRowRanges(int rows, int rowsPerRange, const Body& body) {
  if (rows <= 0) return;
  using shared_rows_detail::RangeBoard;
  using shared_rows_detail::RangeJob;
  int per = std::max(rowsPerRange, 1);
  RangeBoard* board = shared_rows_detail::t_board;
  if (!board) {
    // An OpenMP loop: enough ranges for its team, handed out one at a time since rows differ in
    // work. Rows that make one range at most are not worth waking the team for.
    const int team = std::max(omp_in_parallel() ? 1 : omp_get_max_threads(), 1);
    if (rows > per) per = std::max(1, std::min(per, (rows + 4 * team - 1) / (4 * team)));
  }
  const int ranges = (rows + per - 1) / per;
  if (ranges == 1) {
    body(0, rows);
    return;
  }
  const std::function<void(int, int)> call = [&](int a, int b) { body(a, b); };
  if (!board) {
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(ranges));
#pragma omp parallel for schedule(dynamic, 1)
    for (int r = 0; r < ranges; ++r) {
      try {
        call(r * per, std::min(rows, (r + 1) * per));
      } catch (...) {
        failures[static_cast<std::size_t>(r)] = std::current_exception();
      }
    }
    for (const std::exception_ptr& f : failures)
      if (f) std::rethrow_exception(f);
    return;
  }
  RangeJob job;
  job.body = &call;
  job.rows = rows;
  job.perRange = per;
  job.ranges = ranges;
  board->Post(&job);
  for (int r; (r = board->Take(&job)) >= 0;) board->Run(&job, r);
  board->Wait(&job);
  if (job.failure) std::rethrow_exception(job.failure);
}

// Runs task(i) for i in [0, count) on the OpenMP team, a task starting only while bytesOf(i)
// and the bytes of the tasks running beside it fit `budget` (a task that does not fit even
// alone runs alone): the lowest index that fits starts first, so tasks given largest first
// leave small ones for the end. A thread that finds no task it may start takes ranges of the
// running tasks' ForRowRanges loops instead; the tasks' other OpenMP loops run on their own
// thread. onCaller() runs on the calling thread after each task that thread ran, so it may
// report progress or check for a cancellation. With one task, or one thread, the tasks run one
// after another on the caller with their loops parallel. When a task or onCaller throws, every
// task of a lower index still runs to its end, tasks of a higher index may be skipped, and the
// exception of the lowest index (an onCaller exception counts as its thread's last task's)
// leaves.
template <class Task, class Bytes, class OnCaller>
void ForEachSharingRows(int count, const Task& task, const Bytes& bytesOf, std::uint64_t budget,
                        const OnCaller& onCaller) {
  if (count <= 0) return;
  const int threads = omp_get_max_threads();
  if (count < 2 || threads < 2 || omp_in_parallel()) {
    for (int i = 0; i < count; ++i) {
      task(i);
      onCaller();
    }
    return;
  }
  std::vector<std::uint64_t> needs(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) needs[static_cast<std::size_t>(i)] = bytesOf(i);
  std::vector<char> started(static_cast<std::size_t>(count), 0);
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(count));
  int firstFailure = count, running = 0;  // under board.mutex
  std::uint64_t inUse = 0;
  shared_rows_detail::RangeBoard board;
  // The lowest index that may start now; -1 when the tasks left must wait for memory, count
  // when none is left to start.
  auto pick = [&]() {
    bool waiting = false;
    for (int i = 0; i < count && i <= firstFailure; ++i) {
      if (started[static_cast<std::size_t>(i)]) continue;
      if (running == 0 || inUse + needs[static_cast<std::size_t>(i)] <= budget) return i;
      waiting = true;
    }
    return waiting ? -1 : count;
  };
  auto fail = [&](int i) {
    std::lock_guard<std::mutex> lock(board.mutex);
    failures[static_cast<std::size_t>(i)] = std::current_exception();
    firstFailure = std::min(firstFailure, i);
  };
#pragma omp parallel num_threads(threads)
  {
    shared_rows_detail::RangeBoard* const previous = shared_rows_detail::t_board;
    shared_rows_detail::t_board = &board;
    omp_set_num_threads(1);  // the tasks' other loops: this thread only
    const bool caller = omp_get_thread_num() == 0;
    for (;;) {
      int i = -1;
      {
        std::unique_lock<std::mutex> lock(board.mutex);
        for (;;) {
          i = pick();
          if (i >= 0 && i < count) {
            started[static_cast<std::size_t>(i)] = 1;
            ++running;
            inUse += needs[static_cast<std::size_t>(i)];
            break;
          }
          if (board.HasWork()) {
            lock.unlock();
            board.HelpOnce();
            lock.lock();
            continue;
          }
          if (i == count && running == 0) break;
          board.changed.wait(lock);
        }
      }
      if (i == count) break;
      try {
        task(i);
      } catch (...) {
        fail(i);
      }
      {
        std::lock_guard<std::mutex> lock(board.mutex);
        --running;
        inUse -= needs[static_cast<std::size_t>(i)];
      }
      board.changed.notify_all();
      if (caller) {
        bool ok;
        {
          std::lock_guard<std::mutex> lock(board.mutex);
          ok = firstFailure == count;
        }
        if (ok) {
          try {
            onCaller();
          } catch (...) {
            fail(i);
            board.changed.notify_all();
          }
        }
      }
    }
    shared_rows_detail::t_board = previous;
  }
  if (firstFailure < count)
    std::rethrow_exception(failures[static_cast<std::size_t>(firstFailure)]);
}

}  // namespace VQ::Platform
