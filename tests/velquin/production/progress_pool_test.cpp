// The listener adapters over a progress control, the cached-image pool set-up of a production
// run and the PSD writer's log hook.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cached_file_image/cfimage_manager.h"
#include "platform/memory.h"
#include "production_fixtures.h"
#include "support/log_capture.h"
#include "support/stdout_capture.h"
#include "velquin/production/run/cache_file_init.h"
#include "velquin/production/run/progress_adapters.h"
#include "velquin/production/run/psd_log.h"

namespace {

using ProductionTest::RecordingControl;

// Every adapter hands the percent on unchanged and asks the control about cancelling; over no
// control it reports nothing and never cancels.
TEST(ProgressAdapters, ForwardUnchanged) {
  RecordingControl control(23, 46);
  velquin::PanoRenderProgressListenerImp render(&control);
  velquin::SDProgressListenerImp deform(&control);
  velquin::CreatePanoProgressListenerImp create(&control);
  velquin::IProgressListenerImp convert(&control);
  render.OnProgress(10);
  static_cast<zedadudazev::PanoStructDeform::SD_Deform_ProgressListener&>(deform).OnProgress(20u);
  static_cast<zedadudazev::PanoStructDeform::SD_Resample_ProgressListener&>(deform).OnProgress(30u);
  static_cast<zedadudazev::PanoRender::LayersPanoRenderProgressListener&>(deform).OnProgress(40);
  create.OnProgress(50);
  convert.OnProgress(60);
  EXPECT_EQ(control.percents, (std::vector<int>{10, 20, 30, 40, 50, 60}));
  EXPECT_TRUE(control.ranges.empty()) << "no adapter touches the window";
  EXPECT_FALSE(render.IsCancelled());
  control.cancel = true;
  EXPECT_TRUE(render.IsCancelled());
  EXPECT_TRUE(static_cast<zedadudazev::PanoStructDeform::SD_Resample_ProgressListener&>(deform)
                  .IsCancelled());
  EXPECT_TRUE(create.IsCancelled());
  EXPECT_TRUE(convert.IsCancelled());

  velquin::PanoRenderProgressListenerImp none(nullptr);
  velquin::CreatePanoProgressListenerImp noneCreate(nullptr);
  none.OnProgress(5);
  noneCreate.OnProgress(5);
  EXPECT_FALSE(none.IsCancelled());
  EXPECT_FALSE(noneCreate.IsCancelled());
}

// The budget of a run on an idle machine: three quarters of the physical memory (8 GiB: 6 GiB
// in 6144 blocks of 1 MiB, growth 64), 2 GiB when the memory is unknown; a pinned budget stays;
// a live cached image keeps everything as it is, with the lines logged and printed all the same.
class CachePool : public ::testing::Test {
 protected:
  void TearDown() override { velquin::CacheFileInit::UnpinBudget(); }
  VQ::Test::BudgetScope budget_{CFImageManager::kDefaultBudget};
};

TEST_F(CachePool, BudgetFromThePhysicalMemory) {
  struct Case {
    std::uint64_t physical, budget, blocks;
  };
  for (const Case c : {Case{8ull << 30, 6ull << 30, 6144}, Case{0, 2ull << 30, 2048},
                       Case{2ull << 30, 1536ull << 20, 1536}}) {
    EXPECT_EQ(velquin::CacheFileInit::BudgetFor(c.physical), c.budget);
    const VQ::Test::MemoryFigures memory(c.physical, c.physical);
    VQ::Test::LogCapture log;
    const std::string printed = VQ::Test::CaptureStdout([&] {
      const velquin::CacheFileInit pool;
      CFImageManager& m = CFImageManager::Instance();
      EXPECT_EQ(m.MemoryBudget(), static_cast<std::int64_t>(c.budget));
      EXPECT_EQ(m.BlockSize(), 1048576);
      EXPECT_EQ(m.PoolGrowth(), 64);
    });
    EXPECT_EQ(CFImageManager::Instance().BlockLimit(), c.blocks);
    EXPECT_EQ(printed, "cachedfile init\n");
    EXPECT_TRUE(log.Contains("physical Memory size: " + std::to_string(c.physical)));
    EXPECT_TRUE(log.Contains("cache size: " + std::to_string(c.budget) + ", block: 1048576"));
  }
}

TEST_F(CachePool, PinnedBudgetAndLiveImagesStay) {
  const VQ::Test::MemoryFigures memory(8ull << 30, 8ull << 30);
  ASSERT_TRUE(velquin::CacheFileInit::PinBudget(512ll << 20));
  EXPECT_TRUE(velquin::CacheFileInit::BudgetPinned());
  {
    const velquin::CacheFileInit pool;
    EXPECT_EQ(CFImageManager::Instance().MemoryBudget(), 512ll << 20);
    EXPECT_EQ(CFImageManager::Instance().BlockLimit(), 512u);
  }
  velquin::CacheFileInit::UnpinBudget();
  {
    const vigra::CachedFileImage<unsigned char> alive(10, 10);
    EXPECT_FALSE(velquin::CacheFileInit::PinBudget(1ll << 30)) << "refused while an image lives";
    VQ::Test::LogCapture log;
    const std::string printed = VQ::Test::CaptureStdout([] { const velquin::CacheFileInit pool; });
    EXPECT_EQ(CFImageManager::Instance().MemoryBudget(), 512ll << 20);
    EXPECT_EQ(printed, "cachedfile init\n");
    EXPECT_TRUE(log.Contains("physical Memory size: " + std::to_string(8ull << 30)));
  }
  {
    const velquin::CacheFileInit pool;
    EXPECT_EQ(CFImageManager::Instance().MemoryBudget(), 6ll << 30);
  }
}

// A busy machine: the budget never exceeds the memory available at the run's start less the
// margin (16 GiB with 3 GiB free: 2 GiB, not 12), the three-quarter rule stays the ceiling, and
// while the run lives what the cached images may still take is not available to the planners.
// Too little memory even for a small budget stops the run with a message and changes nothing.
TEST_F(CachePool, TheBudgetStaysWithinTheAvailableMemory) {
  constexpr std::uint64_t kGiB = 1ull << 30;
  struct Case {
    std::uint64_t physical, available, budget;
  };
  for (const Case c : {Case{16 * kGiB, 3 * kGiB, 2 * kGiB}, Case{16 * kGiB, 16 * kGiB, 12 * kGiB},
                       Case{8 * kGiB, 1 * kGiB, kGiB / 2}, Case{0, 0, 2 * kGiB}}) {
    EXPECT_EQ(velquin::CacheFileInit::BudgetFor(c.physical, c.available), c.budget);
    const VQ::Test::MemoryFigures memory(c.available, c.physical);
    {
      const velquin::CacheFileInit pool;
      EXPECT_EQ(CFImageManager::Instance().MemoryBudget(), static_cast<std::int64_t>(c.budget));
      if (c.physical != 0) {
        EXPECT_EQ(VQ::Platform::QueryMemoryStatus().availVirtual, c.available - c.budget)
            << "the budget is promised to the cached images";
        vigra::CachedFileImage<unsigned char> held(1024, 3 * 1024);  // 3 MiB of tiles
        for (int y = 0; y < held.height(); y += 64)
          for (int x = 0; x < held.width(); x += 64) held.PixelRef(x, y) = 1;
        EXPECT_GT(VQ::Platform::QueryMemoryStatus().availVirtual, c.available - c.budget)
            << "what the cached images hold is no longer promised";
      }
    }
    EXPECT_EQ(VQ::Platform::QueryMemoryStatus().availVirtual, c.available) << "no run, no promise";
  }
  const VQ::Test::MemoryFigures scarce(700ull << 20, 16 * kGiB);
  const std::int64_t before = CFImageManager::Instance().MemoryBudget();
  try {
    const velquin::CacheFileInit pool;
    ADD_FAILURE() << "a run without memory went ahead";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), velquin::CacheFileInit::kNotEnoughMemory);
  }
  EXPECT_EQ(CFImageManager::Instance().MemoryBudget(), before);
  EXPECT_EQ(VQ::Platform::QueryMemoryStatus().availVirtual, 700ull << 20);
}

// "warning: " for level 0, "error: " for 1, "..." for any other, at the message level.
TEST(PsdLog, PrefixesByLevel) {
  VQ::Test::LogCapture log;
  psd_log_func(0, "layer too wide");
  psd_log_func(1, "cannot seek");
  psd_log_func(2, "layer 3 written");
  const auto records = log.records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].text, "warning: layer too wide");
  EXPECT_EQ(records[1].text, "error: cannot seek");
  EXPECT_EQ(records[2].text, "...layer 3 written");
  for (const auto& r : records) {
    EXPECT_EQ(r.level, wxLOG_Message);
    EXPECT_EQ(r.func, "psd_log_func");
  }
}

}  // namespace
