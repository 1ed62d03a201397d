#pragma once
// How parallel work shares the cores: independent tasks (photos, photo pairs) side by side,
// one per OpenMP thread, instead of many short parallel loops inside each task. Each parallel
// region then does a task's worth of work, so the threads rarely wait for one another, and
// waiting costs little whatever the OpenMP wait policy.
//
// Threads: call from any thread; the tasks run on the caller's OpenMP team.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

namespace VQ::Platform {

// Runs task(i) for i in [0, count), at most `limit` at a time (0: the OpenMP thread count), in
// no fixed order. A task's own parallel loops run on its thread only, so nothing asks for more
// threads than the process has, nested regions or not. With one task, or one thread, the tasks
// run one after another on the caller with their loops parallel as usual.
// When a task throws, every task of a lower index still runs to its end, tasks of a higher
// index may be skipped, and the exception of the lowest failing index leaves.
template <class Task>
void ForEachSideBySide(int count, const Task& task, int limit = 0) {
  if (count <= 0) return;
  int threads = std::min(count, omp_get_max_threads());
  if (limit > 0) threads = std::min(threads, limit);
  if (threads < 2) {
    for (int i = 0; i < count; ++i) task(i);
    return;
  }
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(count));
  std::atomic<int> firstFailure{count};
#pragma omp parallel num_threads(threads)
  {
    omp_set_num_threads(1);  // the tasks' own loops: this thread only
#pragma omp for schedule(dynamic, 1)
    for (int i = 0; i < count; ++i) {
      if (i > firstFailure.load(std::memory_order_relaxed)) continue;
      try {
        task(i);
      } catch (...) {
        failures[static_cast<std::size_t>(i)] = std::current_exception();
        int seen = firstFailure.load(std::memory_order_relaxed);
        while (i < seen && !firstFailure.compare_exchange_weak(seen, i)) {
        }
      }
    }
  }
  const int f = firstFailure.load();
  if (f < count) std::rethrow_exception(failures[static_cast<std::size_t>(f)]);
}

}  // namespace VQ::Platform
