// Several threads, each with images of its own, under one small shared budget: blocks move
// between the threads' images all the time and no pixel may be lost or land elsewhere.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cached_file_image/cachedfileimage.h"
#include "cf_test_util.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace {
using cf_test::BudgetScope;
using cf_test::kMiB;
using cf_test::PatternByte;
using Rgb8 = vigra::RGBValue<unsigned char>;

// Runs `work(i)` on `n` threads at once; rethrows the first failure.
template <class F>
void RunOnThreads(int n, F work) {
  std::vector<std::thread> threads;
  std::vector<std::exception_ptr> errors(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    threads.emplace_back([&, i] {
      try {
        work(i);
      } catch (...) {
        errors[static_cast<std::size_t>(i)] = std::current_exception();
      }
    });
  for (auto& t : threads) t.join();
  for (auto& e : errors)
    if (e) std::rethrow_exception(e);
}

long long WriteAndVerify(int w, int h, int seed, int rounds) {
  vigra::CachedFileImage<Rgb8> img(w, h);
  long long bad = 0;
  for (int r = 0; r < rounds; ++r) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        img.PixelRef(x, y) = Rgb8(PatternByte(x, y, 0, seed + r), PatternByte(x, y, 1, seed + r),
                                  PatternByte(x, y, 2, seed + r));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Rgb8 p = img.PixelRef(x, y);
        bad += p != Rgb8(PatternByte(x, y, 0, seed + r), PatternByte(x, y, 1, seed + r),
                         PatternByte(x, y, 2, seed + r));
      }
  }
  return bad;
}

TEST(CFThreads, TwoThreadsTwoImages) {
  VQ::Test::TempDir dir;
  cf_test::SwapDirScope swapDir(dir.path());
  BudgetScope budget(6 * kMiB);
  std::vector<long long> bad(2, -1);
  RunOnThreads(2, [&](int i) { bad[static_cast<std::size_t>(i)] = WriteAndVerify(1600, 1100, i * 50, 2); });
  EXPECT_EQ(bad[0], 0);
  EXPECT_EQ(bad[1], 0);
  EXPECT_EQ(CFImageManager::Instance().BlocksInUse(), 0u);
}

// Images swapped out side by side while two other threads keep the budget full: their misses
// evict tiles of the images being swapped out, whose writes run without the mutex. Every
// image ends with no tile in memory and every pixel as it was written.
TEST(CFThreads, SwapOutsSideBySideBesideEvictingThreads) {
  VQ::Test::TempDir dir;
  cf_test::SwapDirScope swapDir(dir.path());
  BudgetScope budget(20 * kMiB);
  constexpr int kImages = 6, kWriters = 2;
  constexpr int kW = 1024, kH = 1024;
  auto pattern = [](int x, int y, int seed) {
    return Rgb8(PatternByte(x, y, 0, seed), PatternByte(x, y, 1, seed), PatternByte(x, y, 2, seed));
  };
  std::vector<std::unique_ptr<vigra::CachedFileImage<Rgb8>>> images;
  for (int i = 0; i < kImages; ++i) {
    images.push_back(std::make_unique<vigra::CachedFileImage<Rgb8>>(kW, kH));
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) images.back()->PixelRef(x, y) = pattern(x, y, i);
  }
  std::vector<long long> bad(kWriters, -1);
  RunOnThreads(kImages + kWriters, [&](int i) {
    if (i < kImages) {
      images[static_cast<std::size_t>(i)]->SwapOut();
    } else {
      bad[static_cast<std::size_t>(i - kImages)] = WriteAndVerify(1200, 900, 100 + i * 50, 1);
    }
  });
  for (int w = 0; w < kWriters; ++w) EXPECT_EQ(bad[static_cast<std::size_t>(w)], 0) << "writer " << w;
  for (int i = 0; i < kImages; ++i) {
    auto& img = *images[static_cast<std::size_t>(i)];
    EXPECT_EQ(img.GetStore()->ResidentTileCount(), 0) << "image " << i;
    long long wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) wrong += img.PixelRef(x, y) != pattern(x, y, i);
    EXPECT_EQ(wrong, 0) << "image " << i;
  }
  images.clear();
  EXPECT_EQ(CFImageManager::Instance().BlocksInUse(), 0u);
}

TEST(CFThreads, FiveJobsAndTheGuiThread) {
  VQ::Test::TempDir dir;
  cf_test::SwapDirScope swapDir(dir.path());
  BudgetScope budget(14 * kMiB);
  std::vector<long long> bad(6, -1);
  RunOnThreads(6, [&](int i) {
    // Each thread also copies and locks, the operations that take many blocks at once.
    bad[static_cast<std::size_t>(i)] = WriteAndVerify(900 + 40 * i, 700, i * 17, 1);
    vigra::CachedFileImage<unsigned short> a(1300, 600, static_cast<unsigned short>(i));
    for (int y = 0; y < 600; y += 3)
      for (int x = 0; x < 1300; x += 7) a.PixelRef(x, y) = static_cast<unsigned short>(x + y + i);
    const vigra::CachedFileImage<unsigned short> b(a);
    vigra::CFRegionLock lock = a.LockScoped(vigra::Rect2D(0, 0, 600, 300));
    long long wrong = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 1300; ++x) {
        const unsigned short expect = (y % 3 == 0 && x % 7 == 0) ? x + y + i : i;
        wrong += b.PixelRef(x, y) != expect;
        wrong += a.PixelRef(x, y) != expect;
      }
    bad[static_cast<std::size_t>(i)] += wrong;
  });
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bad[static_cast<std::size_t>(i)], 0) << "thread " << i;
}

// Threads that each keep the one tile of their own image in use with hits, until told to
// stop; with a budget of exactly their tiles every other request finds only tiles in use.
class TileHolders {
 public:
  explicit TileHolders(int n) : hits_(static_cast<std::size_t>(n)), release_(static_cast<std::size_t>(n)) {
    for (int i = 0; i < n; ++i)
      threads_.emplace_back([this, i] {
        vigra::CachedFileImage<unsigned char> mine(1, 1, 0);
        mine.PixelRef(0, 0) = 1;
        ++ready_;
        while (!release_[static_cast<std::size_t>(i)]) {
          volatile unsigned char& p = mine.PixelRef(0, 0);
          p = static_cast<unsigned char>(p + 1);
          ++hits_[static_cast<std::size_t>(i)];
        }
      });
    EXPECT_TRUE(VQ::Test::WaitFor([&] { return ready_ == n; }));
  }
  ~TileHolders() {
    for (auto& r : release_) r = true;
    for (auto& t : threads_)
      if (t.joinable()) t.join();
  }
  long long Hits(int i) const { return hits_[static_cast<std::size_t>(i)]; }
  // Holder i stops and drops its image (its block goes back to the pool).
  void Release(int i) {
    release_[static_cast<std::size_t>(i)] = true;
    threads_[static_cast<std::size_t>(i)].join();
  }

 private:
  std::vector<std::atomic<long long>> hits_;
  std::vector<std::atomic<bool>> release_;
  std::atomic<int> ready_{0};
  std::vector<std::thread> threads_;
};

// A budget of exactly `n` blocks, each holding the tile of one TileHolders thread.
struct HeldBudget {
  explicit HeldBudget(int n) : swapDir(dir.path()), budget(n * kMiB), holders(n) {}
  VQ::Test::TempDir dir;
  cf_test::SwapDirScope swapDir;
  BudgetScope budget;
  TileHolders holders;
};

// Joins the threads when the test leaves, also after a failed assertion.
struct JoinAll {
  std::vector<std::thread>& threads;
  ~JoinAll() {
    for (auto& t : threads)
      if (t.joinable()) t.join();
  }
};

// A miss on a fresh one-tile image; the text of its failure, empty when it got its block.
std::string MissOnNewImage() {
  try {
    vigra::CachedFileImage<unsigned char> img(1, 1, 7);
    const unsigned char v = img.PixelRef(0, 0);
    return v == 7 ? "" : "wrong fill";
  } catch (const std::runtime_error& e) {
    return e.what();
  }
}

// Several threads miss at once while every tile is in use: they wait without the manager's
// lock, so the holders' hits and other threads' store operations go on, and each wait ends
// with the manager's error when its time is up.
TEST(CFThreads, MissesWaitWithoutTheLockWhileEveryTileIsInUse) {
  HeldBudget held(3);
  TileHolders& holders = held.holders;
  CFImageManager& manager = CFImageManager::Instance();
  ASSERT_EQ(manager.BlocksInUse(), 3u);

  std::atomic<bool> othersWentOn{false};
  std::vector<std::string> errors(3);
  std::vector<int> othersFirst(3, 0);
  std::vector<std::thread> waiters;
  JoinAll joinWaiters{waiters};
  for (int i = 0; i < 3; ++i)
    waiters.emplace_back([&, i] {
      errors[static_cast<std::size_t>(i)] = MissOnNewImage();
      othersFirst[static_cast<std::size_t>(i)] = othersWentOn ? 1 : 0;
    });
  ASSERT_TRUE(VQ::Test::WaitFor([&] { return manager.BlockWaiters() == 3; }));
  // While they wait: the holders' hits, and this thread's store and manager operations.
  const long long before[3] = {holders.Hits(0), holders.Hits(1), holders.Hits(2)};
  {
    vigra::CachedFileImage<unsigned short> other(700, 500, 3);
    EXPECT_EQ(other.width(), 700);
    EXPECT_EQ(manager.BlocksInUse(), 3u);
  }
  EXPECT_TRUE(VQ::Test::WaitFor([&] {
    return holders.Hits(0) > before[0] && holders.Hits(1) > before[1] &&
           holders.Hits(2) > before[2];
  }));
  othersWentOn = true;
  for (auto& t : waiters) t.join();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(errors[static_cast<std::size_t>(i)], "cached image: no memory block available") << i;
    EXPECT_EQ(othersFirst[static_cast<std::size_t>(i)], 1) << "waiter " << i << " gave up first";
  }
  EXPECT_EQ(manager.BlockWaiters(), 0);
}

// A block that comes free while a miss waits (a holder drops its image, which needs the lock
// the waiter does not hold) ends the wait with that block.
TEST(CFThreads, AWaitingMissTakesTheBlockAnotherThreadGivesBack) {
  HeldBudget held(2);
  TileHolders& holders = held.holders;
  CFImageManager& manager = CFImageManager::Instance();
  std::string error = "not run";
  std::vector<std::thread> waiter;
  JoinAll joinWaiter{waiter};
  waiter.emplace_back([&] { error = MissOnNewImage(); });
  ASSERT_TRUE(VQ::Test::WaitFor([&] { return manager.BlockWaiters() == 1; }));
  holders.Release(0);
  waiter[0].join();
  EXPECT_EQ(error, "");
  EXPECT_GT(holders.Hits(1), 0);
}

TEST(CFThreads, TileInUseIsNotTakenByAnotherThread) {
  VQ::Test::TempDir dir;
  cf_test::SwapDirScope swapDir(dir.path());
  BudgetScope budget(2 * kMiB);
  std::atomic<bool> stop{false};
  std::atomic<long long> lostWrites{0}, foreignPixels{0};
  RunOnThreads(2, [&](int i) {
    if (i == 0) {
      // One tile, always the one in use: the other thread's misses keep choosing it.
      vigra::CachedFileImage<unsigned char> mine(1, 1, 0);
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
      unsigned char last = 0;
      while (std::chrono::steady_clock::now() < until) {
        for (int k = 0; k < 1000; ++k) {
          // Volatile: each value must really go to the tile and come back from it. A write
          // through an address whose block was taken away would be missing next time.
          volatile unsigned char& p = mine.PixelRef(0, 0);
          if (p != last) ++lostWrites;
          p = ++last;
          for (int spin = 0; spin < 50; ++spin) std::atomic_signal_fence(std::memory_order_seq_cst);
        }
      }
      stop = true;
      if (mine.GetStore()->HasSwapFile()) ++lostWrites;  // its tile was taken at least once
    } else {
      // Three one-tile images take turns in one block. They hold far more pixels per tile
      // than the other thread's image, so the victim rule keeps pointing at that one.
      std::vector<vigra::CachedFileImage<unsigned char>> others;
      for (int k = 0; k < 3; ++k)
        others.emplace_back(1024, 1024, static_cast<unsigned char>(200 + k));
      while (!stop) {
        for (int k = 0; k < 3; ++k) {
          volatile unsigned char& p = others[static_cast<std::size_t>(k)].PixelRef(0, 0);
          if (p != 200 + k) ++foreignPixels;
          p = static_cast<unsigned char>(200 + k);
        }
      }
    }
  });
  EXPECT_EQ(lostWrites.load(), 0);
  EXPECT_EQ(foreignPixels.load(), 0);
}

// A tile is filled with the manager's lock set aside, however deep its thread holds it: other
// threads lock meanwhile, and the whole hold comes back afterwards.
TEST(CFThreads, SetAsideLetsOtherThreadsLockAndRestoresTheWholeHold) {
  vigra::CFManagerMutex& mutex = CFImageManager::Instance().Mutex();
  auto otherThreadLocks = [&mutex] {
    bool locked = false;
    std::thread other([&] {
      locked = mutex.try_lock();
      if (locked) mutex.unlock();
    });
    other.join();
    return locked;
  };
  mutex.lock();
  mutex.lock();
  {
    vigra::CFManagerMutex::SetAside aside(mutex);
    EXPECT_TRUE(otherThreadLocks());
  }
  EXPECT_FALSE(otherThreadLocks());
  mutex.unlock();
  EXPECT_FALSE(otherThreadLocks()) << "one level of the hold was lost";
  mutex.unlock();
  EXPECT_TRUE(otherThreadLocks());
}

}  // namespace
