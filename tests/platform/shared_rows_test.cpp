// Tasks within a memory budget whose threads share out the rows of the tasks running: every
// task and every row range once, never more memory at once than the budget, a long task's
// rows taken by threads with no task of their own, and the lowest failure leaving.
#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/shared_rows.h"

namespace {
using VQ::Platform::ForEachSharingRows;
using VQ::Platform::ForRowRanges;

class ThreadScope {
 public:
  explicit ThreadScope(int threads) : saved_(omp_get_max_threads()) {
    omp_set_num_threads(threads);
  }
  ~ThreadScope() { omp_set_num_threads(saved_); }

 private:
  int saved_;
};

// Rows of `rows` visited through ForRowRanges, each range recording the thread that ran it.
struct Visits {
  explicit Visits(int rows) : count(static_cast<std::size_t>(rows)) {}
  std::vector<std::atomic<int>> count;
  std::mutex mutex;
  std::set<std::thread::id> threads;
  void Run(int rows, int perRange, std::chrono::microseconds work) {
    ForRowRanges(rows, perRange, [&](int a, int b) {
      EXPECT_LT(a, b);
      EXPECT_LE(b - a, perRange);
      for (int r = a; r < b; ++r) ++count[static_cast<std::size_t>(r)];
      {
        std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
      }
      std::this_thread::sleep_for(work);
    });
  }
  int Missed() const {
    int bad = 0;
    for (const auto& c : count) bad += c.load() != 1;
    return bad;
  }
};

TEST(SharedRows, RangesCoverEveryRowOnceInAndOutsideTheTasks) {
  for (int threads : {1, 4}) {
    ThreadScope scope(threads);
    Visits alone(1000);
    alone.Run(1000, 7, std::chrono::microseconds(0));
    EXPECT_EQ(alone.Missed(), 0) << threads << " threads";
    std::vector<std::unique_ptr<Visits>> inTasks;
    for (int i = 0; i < 6; ++i) inTasks.push_back(std::make_unique<Visits>(301 + i));
    ForEachSharingRows(
        6,
        [&](int i) {
          inTasks[static_cast<std::size_t>(i)]->Run(301 + i, 10, std::chrono::microseconds(50));
        },
        [](int) { return std::uint64_t(1); }, 100, [] {});
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(inTasks[static_cast<std::size_t>(i)]->Missed(), 0) << "task " << i;
  }
}

// One long task and short ones: once the short ones are done, the other threads take the long
// task's rows. The budget holds two tasks, so most threads wait for memory and take rows too.
TEST(SharedRows, ThreadsWithoutATaskTakeTheRowsOfTheRunningOnes) {
  ThreadScope scope(4);
  std::atomic<std::uint64_t> inUse{0}, mostInUse{0};
  std::vector<std::atomic<int>> runs(8);
  Visits longTask(400);
  ForEachSharingRows(
      8,
      [&](int i) {
        const std::uint64_t now = inUse += 10;
        for (std::uint64_t seen = mostInUse;
             now > seen && !mostInUse.compare_exchange_weak(seen, now);) {
        }
        ++runs[static_cast<std::size_t>(i)];
        if (i == 0) {
          longTask.Run(400, 4, std::chrono::milliseconds(1));
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        inUse -= 10;
      },
      [](int) { return std::uint64_t(10); }, 20, [] {});
  for (int i = 0; i < 8; ++i) EXPECT_EQ(runs[static_cast<std::size_t>(i)], 1) << i;
  EXPECT_LE(mostInUse, 20u);
  EXPECT_EQ(longTask.Missed(), 0);
  EXPECT_GE(longTask.threads.size(), 2u) << "the long task's rows stayed on its own thread";
}

TEST(SharedRows, TheLowestFailureLeavesAfterTheTasksBeforeIt) {
  for (int threads : {1, 4}) {
    ThreadScope scope(threads);
    std::vector<std::atomic<int>> runs(20);
    try {
      ForEachSharingRows(
          20,
          [&](int i) {
            ++runs[static_cast<std::size_t>(i)];
            // A failing range fails its task, after the task's other ranges ran.
            ForRowRanges(64, 4, [&](int a, int) {
              if ((i == 7 && a == 32) || i == 12)
                throw std::runtime_error("task " + std::to_string(i));
            });
          },
          [](int) { return std::uint64_t(1); }, 4, [] {});
      ADD_FAILURE() << "no exception with " << threads << " threads";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "task 7") << threads << " threads";
    }
    for (int i = 0; i <= 7; ++i) EXPECT_EQ(runs[static_cast<std::size_t>(i)], 1) << i;
    for (int i = 8; i < 20; ++i) EXPECT_LE(runs[static_cast<std::size_t>(i)], 1) << i;
  }
}

// onCaller runs on the calling thread only, after tasks it ran.
TEST(SharedRows, OnCallerRunsOnTheCallingThread) {
  ThreadScope scope(4);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> elsewhere{0}, calls{0};
  std::atomic<bool> callerRan{false};
  // The other threads hold their first task until the caller has one, so that a caller
  // scheduled late on a loaded machine still runs a task.
  ForEachSharingRows(
      12,
      [&](int) {
        if (std::this_thread::get_id() == caller) callerRan = true;
        while (!callerRan) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      },
      [](int) { return std::uint64_t(1); }, 100, [&] {
        ++calls;
        if (std::this_thread::get_id() != caller) ++elsewhere;
      });
  EXPECT_GE(calls, 1);
  EXPECT_EQ(elsewhere, 0);
}

}  // namespace
