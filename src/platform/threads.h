#pragma once
// How parallel work shares the cores: independent tasks (photos, photo pairs) side by side,
// one per OpenMP thread, instead of many short parallel loops inside each task, so that each
// parallel region does a task's worth of work; tasks few enough for their memory whose loops
// the other threads of the team take up; and threads that sleep when they run out of work
// instead of spinning, which holds up on a machine other programs keep busy.
//
// Threads: ForEachSideBySide, ForEachWithinBudget, ForEachSharingThreads and ForChunks from any
// thread (the tasks run on the caller's OpenMP team); ChoosePassiveWaiting and
// SetProcessThreadCount from main before any other thread starts; AdoptProcessThreadCount and
// ProcessThreadCount from any thread; a SerialWorker from one thread at a time.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace VQ::Platform {

// Makes the program's OpenMP threads wait passively (sleep at once) when they run out of work,
// unless OMP_WAIT_POLICY or GOMP_SPINCOUNT already say how they wait. The runtime's default
// spins for some milliseconds first; on a machine whose cores other programs keep busy, the
// spinning threads take the cores from the threads doing the work. The runtime reads its
// settings once, as the program loads: in a program built with vq_wait_passively_from_load it
// has read PASSIVE then (passive_start.cpp), and the call only puts OMP_WAIT_POLICY=PASSIVE in
// the environment for the programs this one starts; in any other, the call runs the program
// anew with that setting in its environment (same executable, same arguments).
// Call first thing in main, before any other thread exists. Returns false, the runtime's own
// waiting in force, only when the program could not be run anew.
bool ChoosePassiveWaiting(char** argv);

// The number of threads the process's parallel work uses. OpenMP gives a thread it did not
// start itself (a job pool's executer) the runtime's default, whatever the main thread asked
// for, so the count is kept here and such a thread adopts it before its work. `count` 0 (or
// below) keeps the runtime's default: OMP_NUM_THREADS, else the machine's cores. The caller
// adopts the count at once.
void SetProcessThreadCount(int count);
// The count SetProcessThreadCount set; 0 when none was set.
int ProcessThreadCount();
// Makes the calling thread's parallel regions use the process's thread count; nothing when
// none was set.
void AdoptProcessThreadCount();

// A thread of its own that runs the jobs it is given one after another. A job's parallel loops
// start from the team the runtime keeps for that thread, where a thread started for each job
// would have its team started anew as well. The thread starts with the first job; the
// destructor waits for the jobs given and ends it.
class SerialWorker {
 public:
  SerialWorker() = default;
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  // Runs `job` after the jobs given before; the future holds what it threw.
  std::future<void> Run(std::function<void()> job);

 private:
  void Loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::packaged_task<void()>> jobs_;
  bool closing_ = false;
  std::thread thread_;
};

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

// Runs body(first, last) over [begin, end) in chunks of at most `grain` items (at least 1).
// Inside a parallel region (a task of ForEachSharingThreads) the chunks are OpenMP tasks of
// the team there, taken by whichever of its threads is free; elsewhere they run on a team of
// their own. Chunks write results of their own, so how they are spread never changes them.
// When chunks throw, the exception of the lowest one leaves once the others have run or been
// skipped (chunks after a failed one may be skipped).
template <class Body>
void ForChunks(int begin, int end, int grain, const Body& body) {
  if (end <= begin) return;
  grain = std::max(1, grain);
  const int chunks = static_cast<int>((static_cast<long>(end) - begin + grain - 1) / grain);
  if (chunks == 1) {
    body(begin, end);
    return;
  }
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(chunks));
  std::atomic<int> firstFailure{chunks};
  auto run = [&](int c) {
    if (c > firstFailure.load(std::memory_order_relaxed)) return;
    try {
      const int first = begin + c * grain;
      body(first, static_cast<int>(std::min<long>(end, static_cast<long>(first) + grain)));
    } catch (...) {
      failures[static_cast<std::size_t>(c)] = std::current_exception();
      int seen = firstFailure.load(std::memory_order_relaxed);
      while (c < seen && !firstFailure.compare_exchange_weak(seen, c)) {
      }
    }
  };
  if (omp_in_parallel()) {
#pragma omp taskloop grainsize(1)
    for (int c = 0; c < chunks; ++c) run(c);
  } else {
#pragma omp parallel for schedule(dynamic, 1)
    for (int c = 0; c < chunks; ++c) run(c);
  }
  const int f = firstFailure.load();
  if (f < chunks) std::rethrow_exception(failures[static_cast<std::size_t>(f)]);
}

// Runs task(i) for i in [0, count), in index order, at most `slots` at a time (tasks that each
// hold memory while they run), on one team of the OpenMP thread count. The ForChunks loops of
// the running tasks are spread over every thread of the team, so the threads that no task
// holds help the others and the team stays busy until the last task ends. With one slot or
// one thread the tasks run one after another on the caller, their loops on teams of their
// own. When a task throws, every task of a lower index still runs to its end, tasks of a
// higher index may be skipped, and the exception of the lowest failing index leaves.
template <class Task>
void ForEachSharingThreads(int count, int slots, const Task& task) {
  if (count <= 0) return;
  const int threads = omp_get_max_threads();
  slots = std::min({slots, count, threads});
  if (slots < 2) {
    for (int i = 0; i < count; ++i) task(i);
    return;
  }
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(count));
  std::atomic<int> next{0};
  std::atomic<int> firstFailure{count};
#pragma omp parallel num_threads(threads)
#pragma omp single
  for (int s = 0; s < slots; ++s) {
#pragma omp task
    for (;;) {
      const int i = next.fetch_add(1);
      if (i >= count) break;
      if (i > firstFailure.load()) continue;
      try {
        task(i);
      } catch (...) {
        failures[static_cast<std::size_t>(i)] = std::current_exception();
        int seen = firstFailure.load();
        while (i < seen && !firstFailure.compare_exchange_weak(seen, i)) {
        }
      }
    }
  }
  const int f = firstFailure.load();
  if (f < count) std::rethrow_exception(failures[static_cast<std::size_t>(f)]);
}

// ForEachSideBySide for tasks that each hold memory while they run: task(i) starts only while
// bytesOf(i) and the bytes of the tasks running beside it fit `budget` (a task that does not
// fit even alone runs alone). Tasks are taken in index order, one per OpenMP thread, at most
// `limit` (0: the thread count) at a time; a task that must wait lets a later one that fits
// start first. With `shareThreads` as many tasks run side by side as the budget holds of the
// typical (median) task, and the threads they leave go to their own parallel loops, the
// thread count divided among them; without, a thread per task (those waiting for memory
// sleep), and the tasks' loops run on their thread only. With one thread the tasks run
// one after another on the caller with their loops parallel. onCaller() runs on the calling
// thread after each task that thread ran, so it may report progress or check for a
// cancellation. When a task or onCaller throws, every task of a lower index still runs to its
// end, tasks of a higher index may be skipped, and the exception of the lowest index (an
// onCaller exception counts as its thread's last task's) leaves.
template <class Task, class Bytes, class OnCaller>
void ForEachWithinBudget(int count, const Task& task, const Bytes& bytesOf, std::uint64_t budget,
                         const OnCaller& onCaller, int limit = 0, bool shareThreads = false) {
  if (count <= 0) return;
  const int available = omp_get_max_threads();
  int threads = std::min(count, available);
  if (limit > 0) threads = std::min(threads, limit);
  if (shareThreads) {
    std::vector<std::uint64_t> sizes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) sizes[static_cast<std::size_t>(i)] = bytesOf(i);
    std::nth_element(sizes.begin(), sizes.begin() + count / 2, sizes.end());
    const std::uint64_t typical = std::max<std::uint64_t>(sizes[static_cast<std::size_t>(count / 2)], 1);
    threads = static_cast<int>(std::clamp<std::uint64_t>(budget / typical, 1,
                                                         static_cast<std::uint64_t>(threads)));
  }
  if (threads < 2) {
    for (int i = 0; i < count; ++i) {
      task(i);
      onCaller();
    }
    return;
  }
  const int inner = shareThreads ? std::max(1, available / threads) : 1;
  const int savedLevels = omp_get_max_active_levels();
  if (inner > 1 && savedLevels < 2) omp_set_max_active_levels(2);
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(count));
  std::atomic<int> next{0};
  std::atomic<int> firstFailure{count};
  auto fail = [&](int i) {
    failures[static_cast<std::size_t>(i)] = std::current_exception();
    int seen = firstFailure.load();
    while (i < seen && !firstFailure.compare_exchange_weak(seen, i)) {
    }
  };
  std::mutex mutex;
  std::condition_variable released;
  std::uint64_t inUse = 0;
  int running = 0;
#pragma omp parallel num_threads(threads)
  {
    omp_set_num_threads(inner);  // the tasks' own loops
    const bool caller = omp_get_thread_num() == 0;
    for (;;) {
      const int i = next.fetch_add(1);
      if (i >= count) break;
      if (i > firstFailure.load()) continue;
      const std::uint64_t need = bytesOf(i);
      {
        std::unique_lock<std::mutex> lock(mutex);
        released.wait(lock, [&] {
          return i > firstFailure.load() || running == 0 || inUse + need <= budget;
        });
        if (i > firstFailure.load()) continue;
        ++running;
        inUse += need;
      }
      try {
        task(i);
      } catch (...) {
        fail(i);
      }
      {
        std::lock_guard<std::mutex> lock(mutex);
        --running;
        inUse -= need;
      }
      released.notify_all();
      if (caller && firstFailure.load() == count) {
        try {
          onCaller();
        } catch (...) {
          fail(i);
          released.notify_all();
        }
      }
    }
  }
  if (inner > 1 && savedLevels < 2) omp_set_max_active_levels(savedLevels);
  const int f = firstFailure.load();
  if (f < count) std::rethrow_exception(failures[static_cast<std::size_t>(f)]);
}

}  // namespace VQ::Platform
