// How the pool hands out jobs: newest first, at most five at once, idle executers reused, and
// progress, cancel and the GUI hand-over on a running job.
#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <memory>
#include <set>
#include <vector>

#include "platform/threads.h"
#include "probe_job.h"
#include "support/event_recorder.h"
#include "support/log_capture.h"
#include "support/wait.h"
#include "threadpool/progressevent.h"
#include "threadpool/threadpool.h"

namespace {

using VQ::Test::Concurrency;
using VQ::Test::EventRecorder;
using VQ::Test::Probe;
using VQ::Test::ProbeJob;
using VQ::Test::UntilOpened;
using VQ::Test::WaitFor;
using VQ::ThreadPool::JobExecuter;
using VQ::ThreadPool::ThreadPool;

using Probes = std::vector<std::shared_ptr<Probe>>;

Probes MakeProbes(int n) {
  Probes p;
  for (int i = 0; i < n; ++i) p.push_back(std::make_shared<Probe>());
  return p;
}

int CountStarted(const Probes& probes) {
  int n = 0;
  for (const auto& p : probes) n += p->started ? 1 : 0;
  return n;
}

bool AllDeleted(const Probes& probes) {
  for (const auto& p : probes) {
    if (!p->deleted) return false;
  }
  return true;
}

void OpenAll(const Probes& probes) {
  for (const auto& p : probes) p->Open();
}

// WaitFor delivers queued events between polls, so the recorder sees them on this thread.
bool PumpUntil(EventRecorder&, const std::function<bool()>& pred) { return WaitFor(pred); }

TEST(ThreadPoolScheduling, SixJobsTheFiveNewestRunTogetherTheOldestWhenOneEnds) {
  ThreadPool pool;
  Concurrency concurrency;
  auto probes = MakeProbes(6);
  // Queued before the pool runs, so its first pass sees all six.
  for (auto& p : probes) pool.AddJob(new ProbeJob(p, UntilOpened(), nullptr, &concurrency));
  ASSERT_TRUE(pool.Start());

  ASSERT_TRUE(WaitFor([&] { return CountStarted(probes) == 5; }));
  EXPECT_FALSE(probes[0]->started) << "the oldest job must wait for a free executer";
  std::set<JobExecuter*> executers;
  for (int i = 1; i < 6; ++i) {
    EXPECT_TRUE(probes[i]->started) << "job " << i;
    executers.insert(probes[i]->executer);
  }
  EXPECT_EQ(executers.size(), 5u) << "five jobs, five executers";

  probes[3]->Open();
  ASSERT_TRUE(WaitFor([&] { return probes[0]->started.load(); }));
  EXPECT_TRUE(probes[3]->deleted) << "the oldest job started before an executer was free";
  EXPECT_EQ(probes[0]->executer, probes[3]->executer)
      << "with five executers busy the oldest job must reuse the freed one, not a sixth";
  EXPECT_EQ(concurrency.peak, 5);

  OpenAll(probes);
  ASSERT_TRUE(WaitFor([&] { return AllDeleted(probes); }));
  EXPECT_TRUE(pool.Stop());
}

TEST(ThreadPoolScheduling, ThreeJobsQueuedTogetherAllStartWithoutWaiting) {
  ThreadPool pool;
  ASSERT_TRUE(pool.Start());  // leaves one idle executer
  auto probes = MakeProbes(3);
  for (auto& p : probes) pool.AddJob(new ProbeJob(p, UntilOpened()));

  // None of them is released, so each start proves it did not wait for another job to end.
  ASSERT_TRUE(WaitFor([&] { return CountStarted(probes) == 3; }));
  std::set<JobExecuter*> executers;
  for (auto& p : probes) executers.insert(p->executer);
  EXPECT_EQ(executers.size(), 3u);

  OpenAll(probes);
  ASSERT_TRUE(WaitFor([&] { return AllDeleted(probes); }));
  EXPECT_TRUE(pool.Stop());
}

TEST(ThreadPoolJobs, ProgressEventCarriesTheExecuterAndItsCancelStopsTheJob) {
  EventRecorder recorder;  // outlives the pool, whose jobs post to it
  ThreadPool pool;
  ASSERT_TRUE(pool.Start());
  auto probe = std::make_shared<Probe>();
  pool.AddJob(new ProbeJob(
      probe,
      [](ProbeJob& job, Probe& p) {
        job.ReportProgress(25, "working", 3);
        VQ::Test::PollUntil([&] { return job.IsCancelled(); });
        p.saw_cancel = job.IsCancelled();
      },
      &recorder));

  ASSERT_TRUE(PumpUntil(recorder, [&] { return recorder.count() > 0; }));
  auto events = recorder.OfType(vqEVT_PROGRESS);
  ASSERT_EQ(events.size(), 1u);
  auto* e = static_cast<vqProgressEvent*>(events[0].get());
  EXPECT_EQ(e->GetPercent(), 25);
  EXPECT_EQ(e->GetMessage(), "working");
  EXPECT_EQ(e->GetValue(), 3);
  EXPECT_EQ(e->GetExecuter(), probe->executer.load());
  e->CancelJob();
  ASSERT_TRUE(WaitFor([&] { return probe->deleted.load(); }));
  EXPECT_TRUE(probe->saw_cancel);
  EXPECT_TRUE(pool.Stop());
}

// Five executers busy; job A ends and job B takes over A's executer. A's late cancel must leave
// B running, B's own cancel must stop it.
TEST(ThreadPoolJobs, LateCancelFromAnEndedJobLeavesTheNextJobOfItsExecuterAlone) {
  EventRecorder recorder;  // outlives the pool, whose jobs post to it
  ThreadPool pool;
  ASSERT_TRUE(pool.Start());
  auto fillers = MakeProbes(4);
  for (auto& p : fillers) pool.AddJob(new ProbeJob(p, UntilOpened()));
  auto a = std::make_shared<Probe>();
  pool.AddJob(new ProbeJob(
      a,
      [](ProbeJob& job, Probe& p) {
        job.SetProgress(10);
        p.WaitOpen();
      },
      &recorder));
  ASSERT_TRUE(WaitFor([&] { return CountStarted(fillers) == 4 && a->started; }));

  auto b = std::make_shared<Probe>();
  pool.AddJob(new ProbeJob(
      b,
      [](ProbeJob& job, Probe& p) {
        job.SetProgress(20);
        p.WaitOpen();
        p.saw_cancel = job.IsCancelled();
      },
      &recorder));

  ASSERT_TRUE(PumpUntil(recorder, [&] { return recorder.count() == 1; }));
  std::unique_ptr<wxEvent> from_a(recorder.OfType(vqEVT_PROGRESS)[0]->Clone());
  a->Open();
  ASSERT_TRUE(PumpUntil(recorder, [&] { return recorder.count() == 2; }));
  ASSERT_EQ(b->executer.load(), a->executer.load()) << "B must run on A's freed executer";

  static_cast<vqProgressEvent*>(from_a.get())->CancelJob();
  b->Open();
  ASSERT_TRUE(WaitFor([&] { return b->deleted.load(); }));
  EXPECT_FALSE(b->saw_cancel) << "A's cancel reached B";

  // Control: the same executer's current job is cancelled by its own event.
  auto c = std::make_shared<Probe>();
  pool.AddJob(new ProbeJob(
      c,
      [](ProbeJob& job, Probe& p) {
        job.SetProgress(30);
        VQ::Test::PollUntil([&] { return job.IsCancelled(); });
        p.saw_cancel = job.IsCancelled();
      },
      &recorder));
  ASSERT_TRUE(PumpUntil(recorder, [&] { return recorder.count() == 3; }));
  static_cast<vqProgressEvent*>(recorder.OfType(vqEVT_PROGRESS)[2].get())->CancelJob();
  ASSERT_TRUE(WaitFor([&] { return c->deleted.load(); }));
  EXPECT_TRUE(c->saw_cancel);

  OpenAll(fillers);
  ASSERT_TRUE(WaitFor([&] { return AllDeleted(fillers); }));
  EXPECT_TRUE(pool.Stop());
}

TEST(ThreadPoolJobs, JobWaitingForTheGuiContinuesAfterResume) {
  EventRecorder recorder;  // outlives the pool, whose jobs post to it
  ThreadPool pool;
  ASSERT_TRUE(pool.Start());
  auto probe = std::make_shared<Probe>();
  pool.AddJob(new ProbeJob(
      probe,
      [](ProbeJob& job, Probe& p) {
        job.SetProgress(50);  // stands for the job's "please act" event
        job.GetExecuter()->WaitForResume();
        p.resumed = true;
      },
      &recorder));

  ASSERT_TRUE(PumpUntil(recorder, [&] { return recorder.count() == 1; }));
  auto* e = static_cast<vqProgressEvent*>(recorder.OfType(vqEVT_PROGRESS)[0].get());
  ASSERT_NE(e->GetExecuter(), nullptr);
  ASSERT_TRUE(WaitFor([&] { return e->GetExecuter()->IsWaiting(); }));
  EXPECT_FALSE(probe->resumed);
  e->GetExecuter()->Resume();
  ASSERT_TRUE(WaitFor([&] { return probe->deleted.load(); }));
  EXPECT_TRUE(probe->resumed);
  EXPECT_TRUE(pool.Stop());
}

// The program's thread count reaches a job's parallel regions; OpenMP itself would give the
// executer's teams the runtime's default.
TEST(ThreadPoolJobs, JobsRunTheirParallelRegionsOnTheProcessThreadCount) {
  const int saved = omp_get_max_threads();
  const int wanted = saved + 1;  // differs from the default whatever it is
  VQ::Platform::SetProcessThreadCount(wanted);
  std::atomic<int> asked{0}, team{0};
  auto probe = std::make_shared<Probe>();
  ThreadPool pool;
  ASSERT_TRUE(pool.Start());
  pool.AddJob(new ProbeJob(probe, [&](ProbeJob&, Probe&) {
    asked = omp_get_max_threads();
    // Only the executer's own thread touches the test's memory: the runtime's barrier is not
    // seen by the thread sanitizer, which would take the job's end for a race with the team.
#pragma omp parallel
    {
#pragma omp master
      team = omp_get_num_threads();
    }
  }));
  const bool done = WaitFor([&] { return probe->deleted.load(); });
  EXPECT_TRUE(pool.Stop());
  VQ::Platform::SetProcessThreadCount(0);
  omp_set_num_threads(saved);
  ASSERT_TRUE(done);
  EXPECT_EQ(asked.load(), wanted);
  EXPECT_EQ(team.load(), wanted);
}

TEST(ThreadPoolJobs, NullJobIsRefused) {
  VQ::Test::LogCapture log;
  ThreadPool pool;
  pool.AddJob(nullptr);
  EXPECT_TRUE(log.Contains("null job", wxLOG_Error));
}

}  // namespace
