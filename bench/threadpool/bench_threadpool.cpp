// Latency from AddJob to the start of execute. The pool polls (200 ms passes, 100 ms executer
// polls), so this shows the polling cost a user waits before any job begins. Reports only.
#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "threadpool/job.h"
#include "threadpool/threadpool.h"

namespace {

using Clock = std::chrono::steady_clock;

struct StartSignal {
  std::mutex mutex;
  std::condition_variable cv;
  bool started = false;
  Clock::time_point at;
};

class StampJob : public VQ::ThreadPool::Job {
 public:
  explicit StampJob(std::shared_ptr<StartSignal> signal)
      : Job(nullptr), signal_(std::move(signal)) {}
  void execute() override {
    std::lock_guard<std::mutex> lock(signal_->mutex);
    signal_->at = Clock::now();
    signal_->started = true;
    signal_->cv.notify_all();
  }

 private:
  std::shared_ptr<StartSignal> signal_;
};

// Queues one job and returns the time until it starts, or a negative value after 5 s.
double QueueAndWait(VQ::ThreadPool::ThreadPool& pool) {
  auto signal = std::make_shared<StartSignal>();
  const auto queued = Clock::now();
  pool.AddJob(new StampJob(signal));
  std::unique_lock<std::mutex> lock(signal->mutex);
  if (!signal->cv.wait_for(lock, std::chrono::seconds(5), [&] { return signal->started; })) {
    return -1.0;
  }
  return std::chrono::duration<double>(signal->at - queued).count();
}

void BM_AddJobToExecuteStart(benchmark::State& state) {
  VQ::ThreadPool::ThreadPool pool;
  if (!pool.Start()) {
    state.SkipWithError("pool did not start");
    return;
  }
  if (QueueAndWait(pool) < 0) {
    state.SkipWithError("a queued job never started");
    pool.Stop();
    return;
  }
  for (auto _ : state) {
    const double seconds = QueueAndWait(pool);
    if (seconds < 0) {
      state.SkipWithError("a queued job never started");
      break;
    }
    state.SetIterationTime(seconds);
  }
  pool.Stop();
}
BENCHMARK(BM_AddJobToExecuteStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init;
  if (!init.IsOk()) return 2;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
