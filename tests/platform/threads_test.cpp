// Independent tasks side by side: every task once, never more threads than asked for (nested
// regions included), and a failure that leaves with the lowest index; the same for tasks that
// share one team's threads in their loops. A serial worker's jobs in order on its one thread.
// Passive waiting: a program started without a setting runs with it, one started with its own
// keeps that.
#include <gtest/gtest.h>
#include <omp.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/threads.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {
using VQ::Platform::ForEachSideBySide;

// Sets the thread count and the nesting depth for one test.
class OmpScope {
 public:
  OmpScope(int threads, int levels)
      : threads_(omp_get_max_threads()), levels_(omp_get_max_active_levels()) {
    omp_set_num_threads(threads);
    omp_set_max_active_levels(levels);
  }
  ~OmpScope() {
    omp_set_num_threads(threads_);
    omp_set_max_active_levels(levels_);
  }

 private:
  int threads_, levels_;
};

struct SpreadCase {
  const char* name;
  int threads, levels, count, limit;
  int most;  // the most tasks that may run at once
};

class SideBySide : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(SideBySide, EveryTaskOnceWithinTheThreadCount) {
  const SpreadCase& c = GetParam();
  OmpScope scope(c.threads, c.levels);
  std::vector<std::atomic<int>> runs(static_cast<size_t>(c.count));
  std::atomic<int> running{0}, mostRunning{0}, mostInner{0};
  ForEachSideBySide(
      c.count,
      [&](int i) {
        const int now = ++running;
        for (int seen = mostRunning; now > seen && !mostRunning.compare_exchange_weak(seen, now);) {
        }
        // A task's own loop: with other tasks beside it, this thread only.
#pragma omp parallel
        {
          const int team = omp_get_num_threads() * (c.count > 1 ? now : 1);
          for (int seen = mostInner; team > seen && !mostInner.compare_exchange_weak(seen, team);) {
          }
        }
        ++runs[static_cast<size_t>(i)];
        --running;
      },
      c.limit);
  for (int i = 0; i < c.count; ++i) EXPECT_EQ(runs[static_cast<size_t>(i)], 1) << i;
  EXPECT_LE(mostRunning, c.most);
  // Tasks side by side times their inner teams: never more than the threads there are.
  EXPECT_LE(mostInner, c.threads);
  EXPECT_EQ(omp_get_max_threads(), c.threads);  // the caller's own loops keep their team
}

INSTANTIATE_TEST_SUITE_P(
    All, SideBySide,
    ::testing::Values(SpreadCase{"FourThreadsManyTasks", 4, 1, 40, 0, 4},
                      SpreadCase{"NestingAllowedStillOneThreadEach", 4, 8, 40, 0, 4},
                      SpreadCase{"LimitBelowTheThreads", 6, 8, 30, 2, 2},
                      SpreadCase{"OneThread", 1, 1, 5, 0, 1}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(SideBySideTasks, OneTaskRunsOnTheCallerWithItsLoopsParallel) {
  OmpScope scope(4, 1);
  int inner = 0;
  ForEachSideBySide(1, [&](int) {
#pragma omp parallel
#pragma omp single
    inner = omp_get_num_threads();
  });
  EXPECT_EQ(inner, 4);
}

TEST(SideBySideTasks, TheLowestFailureLeavesAfterTheTasksBeforeIt) {
  for (int threads : {1, 4}) {
    OmpScope scope(threads, 1);
    std::vector<std::atomic<int>> runs(20);
    try {
      ForEachSideBySide(20, [&](int i) {
        ++runs[static_cast<size_t>(i)];
        if (i == 7 || i == 12) throw std::runtime_error("task " + std::to_string(i));
      });
      ADD_FAILURE() << "no exception with " << threads << " threads";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "task 7") << threads << " threads";
    }
    for (int i = 0; i <= 7; ++i) EXPECT_EQ(runs[static_cast<size_t>(i)], 1) << i;
    for (int i = 8; i < 20; ++i) EXPECT_LE(runs[static_cast<size_t>(i)], 1) << i;
  }
}

// Tasks sharing one team: every task once, never more of them at once than the slots, and
// every item of their loops once, however the team's threads took the chunks.
struct SharingCase {
  const char* name;
  int threads, count, slots;
};

class SharingThreads : public ::testing::TestWithParam<SharingCase> {};

TEST_P(SharingThreads, EveryTaskAndEveryItemOfItsLoopsOnce) {
  const SharingCase& c = GetParam();
  OmpScope scope(c.threads, 1);
  constexpr int kItems = 301;  // not a multiple of the chunk
  std::vector<std::atomic<int>> runs(static_cast<size_t>(c.count));
  std::vector<std::atomic<int>> items(static_cast<size_t>(c.count) * kItems);
  std::atomic<int> running{0}, mostRunning{0};
  VQ::Platform::ForEachSharingThreads(c.count, c.slots, [&](int i) {
    const int now = ++running;
    for (int seen = mostRunning; now > seen && !mostRunning.compare_exchange_weak(seen, now);) {
    }
    VQ::Platform::ForChunks(0, kItems, 7, [&](int first, int last) {
      for (int k = first; k < last; ++k) ++items[static_cast<size_t>(i) * kItems + k];
    });
    ++runs[static_cast<size_t>(i)];
    --running;
  });
  for (int i = 0; i < c.count; ++i) {
    EXPECT_EQ(runs[static_cast<size_t>(i)], 1) << "task " << i;
    for (int k = 0; k < kItems; ++k)
      ASSERT_EQ(items[static_cast<size_t>(i) * kItems + k], 1) << "task " << i << ", item " << k;
  }
  EXPECT_LE(mostRunning, std::min(c.slots, c.threads));
}

INSTANTIATE_TEST_SUITE_P(
    All, SharingThreads,
    ::testing::Values(SharingCase{"FewSlotsManyThreads", 6, 20, 2},
                      SharingCase{"SlotsAboveTheThreads", 3, 10, 8},
                      SharingCase{"OneSlot", 4, 5, 1}, SharingCase{"OneThread", 1, 5, 3}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(SharingThreadsFailures, TheLowestFailureLeavesAfterTheTasksBeforeIt) {
  for (int threads : {1, 4}) {
    OmpScope scope(threads, 1);
    std::vector<std::atomic<int>> runs(20);
    try {
      VQ::Platform::ForEachSharingThreads(20, 3, [&](int i) {
        ++runs[static_cast<size_t>(i)];
        VQ::Platform::ForChunks(0, 50, 4, [&](int first, int) {
          // A chunk's failure leaves its task, the lowest chunk's first.
          if ((i == 7 || i == 12) && first >= 20)
            throw std::runtime_error("task " + std::to_string(i) + " chunk " + std::to_string(first));
        });
      });
      ADD_FAILURE() << "no exception with " << threads << " threads";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "task 7 chunk 20") << threads << " threads";
    }
    for (int i = 0; i <= 7; ++i) EXPECT_EQ(runs[static_cast<size_t>(i)], 1) << i;
    for (int i = 8; i < 20; ++i) EXPECT_LE(runs[static_cast<size_t>(i)], 1) << i;
  }
}

// A serial worker runs its jobs in the order given, all on one thread of its own; a job's
// failure reaches its future and the jobs after it still run; leaving, it runs what is still
// queued before its thread ends.
TEST(SerialWorker, JobsInOrderOnOneThreadOfItsOwn) {
  std::vector<int> order;
  std::vector<std::thread::id> ran;
  std::vector<std::future<void>> done;
  {
    VQ::Platform::SerialWorker worker;
    for (int k = 0; k < 5; ++k)
      done.push_back(worker.Run([&, k] {
        order.push_back(k);
        ran.push_back(std::this_thread::get_id());
        if (k == 2) throw std::runtime_error("job 2");
      }));
    for (int k = 0; k < 5; ++k) {
      if (k == 2) {
        EXPECT_THROW(done[2].get(), std::runtime_error);
      } else {
        EXPECT_NO_THROW(done[static_cast<std::size_t>(k)].get()) << k;
      }
    }
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  ASSERT_EQ(ran.size(), 5u);
  for (const std::thread::id& id : ran) {
    EXPECT_EQ(id, ran.front());
    EXPECT_NE(id, std::this_thread::get_id());
  }
}

TEST(SerialWorker, LeavingRunsTheJobsStillQueued) {
  std::promise<void> open;
  std::shared_future<void> gate = open.get_future().share();
  std::atomic<int> runs{0};
  {
    VQ::Platform::SerialWorker worker;
    worker.Run([gate] { gate.wait(); });
    for (int k = 0; k < 3; ++k) worker.Run([&runs] { ++runs; });
    // The first job holds the thread until now, so the three are as good as surely still
    // queued when the worker leaves; none may be dropped.
    open.set_value();
  }
  EXPECT_EQ(runs.load(), 3);
}

struct WaitCase {
  const char* name;
  const char* program;
  const char* given;    // a setting the program starts with ("NAME=value"), null for none
  const char* runs;     // the wait policy in its environment, and how many times it started
  const char* runtime;  // the OpenMP runtime's spin count, as it reports it
};

class PassiveWaiting : public ::testing::TestWithParam<WaitCase> {};

TEST_P(PassiveWaiting, TheProgramRunsWithItsSetting) {
  const WaitCase& c = GetParam();
  VQ::Test::TempDir dir;
  const std::string report = dir.file("policy.txt"), settings = dir.file("runtime.txt");
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("OMP_", 0) == 0 || v.rfind("GOMP_", 0) == 0 || v.rfind("VQ_WAIT_", 0) == 0)
      continue;
    env.push_back(v);
  }
  if (c.given) env.push_back(c.given);
  std::vector<std::string> args = {c.program};
  auto pointers = [](std::vector<std::string>& v) {
    std::vector<char*> p;
    for (std::string& s : v) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
  };
  std::vector<char*> argv = pointers(args), envp = pointers(env);
  posix_spawn_file_actions_t actions;
  ASSERT_EQ(posix_spawn_file_actions_init(&actions), 0);
  ASSERT_EQ(posix_spawn_file_actions_addopen(&actions, 1, report.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600),
            0);
  ASSERT_EQ(posix_spawn_file_actions_addopen(&actions, 2, settings.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600),
            0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, c.program, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(spawned, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(VQ::Test::ReadFileText(report), c.runs);
  const std::string runtime = VQ::Test::ReadFileText(settings);
  EXPECT_NE(runtime.find(std::string("GOMP_SPINCOUNT = '") + c.runtime + "'"), std::string::npos)
      << runtime;
}

// The runtime reports a spin count of 0 for passive waiting and 30000000000 for active.
INSTANTIATE_TEST_SUITE_P(
    All, PassiveWaiting,
    ::testing::Values(
        WaitCase{"NoSettingGivesPassiveAtTheFirstStart", VQ_WAIT_REPORT, nullptr, "PASSIVE 1", "0"},
        WaitCase{"AGivenPolicyStays", VQ_WAIT_REPORT, "OMP_WAIT_POLICY=ACTIVE", "ACTIVE 1",
                 "30000000000"},
        WaitCase{"AGivenSpinCountStays", VQ_WAIT_REPORT, "GOMP_SPINCOUNT=1000", "(none) 1",
                 "1000"},
        WaitCase{"OtherSettingsLeaveThePolicyPassive", VQ_WAIT_REPORT, "OMP_NUM_THREADS=3",
                 "PASSIVE 1", "0"},
        WaitCase{"WithoutThePassiveStartASecondStart", VQ_WAIT_REPORT_RESTARTED, nullptr,
                 "PASSIVE 2", "0"},
        WaitCase{"WithoutThePassiveStartAGivenPolicyStays", VQ_WAIT_REPORT_RESTARTED,
                 "OMP_WAIT_POLICY=ACTIVE", "ACTIVE 1", "30000000000"}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
