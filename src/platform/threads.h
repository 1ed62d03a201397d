#pragma once
// How parallel work shares the cores: independent tasks (photos, photo pairs) side by side,
// one per OpenMP thread, instead of many short parallel loops inside each task, so that each
// parallel region does a task's worth of work; and threads that sleep when they run out of
// work instead of spinning, which holds up on a machine other programs keep busy.
//
// Threads: ForEachSideBySide from any thread (the tasks run on the caller's OpenMP team);
// ChoosePassiveWaiting from main before any other thread starts.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <vector>

namespace VQ::Platform {

// Makes the program's OpenMP threads wait passively (sleep at once) when they run out of work,
// unless OMP_WAIT_POLICY or GOMP_SPINCOUNT already say how they wait. The runtime's default
// spins for some milliseconds first; on a machine whose cores other programs keep busy, the
// spinning threads take the cores from the threads doing the work. The runtime reads its
// settings once, as the program loads, so the call runs the program anew with
// OMP_WAIT_POLICY=PASSIVE in its environment (same executable, same arguments).
// Call first thing in main, before any other thread exists. Returns false, the runtime's own
// waiting in force, only when the program could not be run anew.
bool ChoosePassiveWaiting(char** argv);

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
