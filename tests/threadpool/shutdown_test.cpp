// Ending the pool: Stop waits for running jobs, resumes a job waiting for the GUI, runs nothing
// that is still queued, and never hangs.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "probe_job.h"
#include "support/log_capture.h"
#include "support/wait.h"
#include "threadpool/threadpool.h"

namespace {

using VQ::Test::Probe;
using VQ::Test::ProbeJob;
using VQ::Test::WaitFor;
using VQ::ThreadPool::ThreadPool;

// Stop can take several 100-200 ms polls per executer; this bounds a hang, not a speed.
constexpr int kStopLimitMs = 20000;

// Runs Stop on its own thread so that a hang fails the test instead of blocking it.
class Stopper {
 public:
  explicit Stopper(ThreadPool& pool)
      : thread_([this, &pool] {
          result_ = pool.Stop();
          done_ = true;
        }) {}
  ~Stopper() {
    if (thread_.joinable()) {
      if (done_) {
        thread_.join();
      } else {
        thread_.detach();
      }
    }
  }
  bool WaitDone() { return WaitFor([&] { return done_.load(); }, kStopLimitMs); }
  bool result() const { return result_; }

 private:
  std::atomic<bool> done_{false};
  std::atomic<bool> result_{false};
  std::thread thread_;
};

TEST(ThreadPoolStop, WaitsForRunningJobsAndRunsNoQueuedJob) {
  auto pool = std::make_unique<ThreadPool>();
  ASSERT_TRUE(pool->Start());
  std::vector<std::shared_ptr<Probe>> running;
  for (int i = 0; i < 5; ++i) {
    running.push_back(std::make_shared<Probe>());
    pool->AddJob(new ProbeJob(running.back(), VQ::Test::UntilStopped()));
  }
  ASSERT_TRUE(WaitFor([&] {
    for (auto& p : running) {
      if (!p->started) return false;
    }
    return true;
  }));
  auto queued = std::make_shared<Probe>();
  pool->AddJob(new ProbeJob(queued, nullptr));  // all five executers are busy

  std::atomic<int> finished_at_return{-1};
  std::atomic<bool> done{false};
  std::thread stopper([&] {
    const bool ok = pool->Stop();
    int n = 0;
    for (auto& p : running) n += p->finished ? 1 : 0;
    finished_at_return = ok ? n : -2;
    done = true;
  });
  const bool returned = WaitFor([&] { return done.load(); }, kStopLimitMs);
  if (!returned) {
    stopper.detach();
    FAIL() << "Stop did not return";
  }
  stopper.join();

  EXPECT_EQ(finished_at_return, 5) << "Stop returned before its running jobs ended";
  for (std::size_t i = 0; i < running.size(); ++i) {
    EXPECT_TRUE(running[i]->saw_stop) << "job " << i << " ended before its executer was stopped";
    EXPECT_TRUE(running[i]->deleted) << "job " << i;
  }
  EXPECT_FALSE(queued->started) << "a queued job ran during shutdown";
  EXPECT_FALSE(pool->IsAlive());
  pool.reset();
  EXPECT_TRUE(queued->deleted) << "the pool owns queued jobs and must free them";
}

TEST(ThreadPoolStop, ResumesAJobWaitingForTheGui) {
  ThreadPool pool;
  ASSERT_TRUE(pool.Start());
  auto probe = std::make_shared<Probe>();
  std::atomic<VQ::ThreadPool::JobExecuter*> executer{nullptr};
  pool.AddJob(new ProbeJob(probe, [&](ProbeJob& job, Probe& p) {
    executer = job.GetExecuter();
    job.GetExecuter()->WaitForResume();
    p.resumed = true;
  }));
  ASSERT_TRUE(WaitFor([&] { return executer && executer.load()->IsWaiting(); }));

  Stopper stopper(pool);
  if (!stopper.WaitDone()) {
    executer.load()->Resume();  // unblock so the process can end
    FAIL() << "Stop hung on a job waiting in WaitForResume";
  }
  EXPECT_TRUE(stopper.result());
  EXPECT_TRUE(probe->resumed);
  EXPECT_TRUE(probe->finished);
  EXPECT_TRUE(probe->deleted);
}

TEST(ThreadPoolStop, JobThatWaitsAfterStopBeganIsNotBlocked) {
  ThreadPool pool;
  ASSERT_TRUE(pool.Start());
  auto probe = std::make_shared<Probe>();
  pool.AddJob(new ProbeJob(probe, [](ProbeJob& job, Probe& p) {
    VQ::Test::PollUntil([&] { return job.GetExecuter()->TestDestroy(); });
    job.GetExecuter()->WaitForResume();  // nobody is left to resume it
    p.resumed = true;
  }));
  ASSERT_TRUE(WaitFor([&] { return probe->started.load(); }));
  Stopper stopper(pool);
  ASSERT_TRUE(stopper.WaitDone()) << "Stop hung on a job that waited during shutdown";
  EXPECT_TRUE(probe->resumed);
  EXPECT_TRUE(probe->deleted);
}

TEST(ThreadPoolStop, IdlePoolAndNeverStartedPoolStop) {
  ThreadPool idle;
  ASSERT_TRUE(idle.Start());
  Stopper stopper(idle);
  ASSERT_TRUE(stopper.WaitDone());
  EXPECT_TRUE(stopper.result());
  EXPECT_FALSE(idle.IsAlive());

  ThreadPool never_started;
  EXPECT_TRUE(never_started.Stop());
  EXPECT_TRUE(never_started.Stop()) << "a second Stop is harmless";
}

TEST(ThreadPoolStart, SecondStartFailsAndSaysSo) {
  VQ::Test::LogCapture log;
  ThreadPool pool;
  ASSERT_TRUE(pool.Start());
  EXPECT_FALSE(pool.Start());
  EXPECT_TRUE(log.Contains("Can't create ThreadPool thread!", wxLOG_Error));
  EXPECT_TRUE(pool.Stop());
}

TEST(ThreadPoolInstance, SameObjectEveryTimeAndNotStarted) {
  ThreadPool* first = ThreadPool::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ThreadPool::Instance(), first);
  EXPECT_FALSE(first->IsAlive()) << "the shell starts the pool, not Instance";
  ThreadPool::DestroyInstance();

  ThreadPool* again = ThreadPool::Instance();
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->IsAlive());
  ASSERT_TRUE(again->Start());
  EXPECT_TRUE(again->IsAlive());
  EXPECT_TRUE(again->Stop());
  ThreadPool::DestroyInstance();
}

}  // namespace
