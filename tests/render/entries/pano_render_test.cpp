/*
 * Runs the 8-bit render entry from start to finish and judges it by its return value, its
 * exceptions, its console text and its pixels. The console lines tell which modes were tried,
 * skipped or completed, and whether the engine and the director were released. Simulated memory
 * figures steer the choice between the whole-image and the strip-wise mode. Cancellation must
 * reach the caller as an exception, while other failures come back as false.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/entries/pano_creation.h"
#include "render/entries/pano_render.h"
#include "tests/render/support/exec_test_support.h"
#include "tests/render/support/render_fixtures.h"

namespace {

using VQ::Test::MemoryFigures;
using VQ::Test::RecordingListener;
using VQ::Test::Exec::CaptureOutput;
using VQ::Test::Exec::SceneJob;
using VQ::Test::Exec::ScenePsnr;
using T8 = vigra::UInt8;

constexpr uint64_t kPlentyOfMemory = 16ull << 30;
const char kReleaseEngine[] = "Release PanoRender Engine in success!\n";
const char kReleaseDirector[] = "Release PanoDirector in success!\n";

// Gives the index of the photo that owns a longitude. It relies on AddPair adding the western
// photo first.
int WestEast(double lon, double) { return lon < 0 ? 0 : 1; }

void AddPair(SceneJob<T8>& job) {
  job.AddPhoto(-40, 0, 100, 200, 150);
  job.AddPhoto(40, 0, 100, 200, 150);
  job.SplitMasks(WestEast);
}

// Calls the entry with the job's own parts. A null listener means a render without progress
// reports or cancellation.
bool Render(SceneJob<T8>& job, zedadudazev::PanoRender::PanoRenderProgressListener* l,
            uint32_t forced) {
  return PanoRender_8bit(job.images, job.params, job.pano, job.output, l, nullptr, forced,
                         &job.masks, nullptr);
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Any forced mode outside 0..3 is automatic: the plan is tried from its first mode, nothing is
// skipped.
struct ForcedCase {
  const char* name;
  uint32_t forced;
  bool skipsWhole;
};
// The negative choices wrap when cast to unsigned: -1 becomes 4294967295 and -5 becomes
// 4294967291, both outside 0..3. Forcing mode 2 is a valid choice, so the whole-image mode is
// skipped, and with no GPU mode able to take the job the render fails.
const ForcedCase kForced[] = {{"Automatic", static_cast<uint32_t>(-1), false},
                              {"Seven", 7, false},
                              {"MinusFive", static_cast<uint32_t>(-5), false},
                              {"ForcedWhole", 0, false},
                              {"ForcedGpu", 2, true}};

class PanoRenderForced : public ::testing::TestWithParam<ForcedCase> {};
TEST_P(PanoRenderForced, ChoosesModes) {
  const ForcedCase& c = GetParam();
  MemoryFigures memory(kPlentyOfMemory);
  SceneJob<T8> job(400, 200);
  AddPair(job);
  bool ok = !c.skipsWhole;
  const std::string out = CaptureOutput([&] { ok = Render(job, nullptr, c.forced); });
  EXPECT_EQ(ok, !c.skipsWhole) << out;
  EXPECT_EQ(Contains(out, "[SKIP CPU-NON-BLOCK-WISE OMP DUE TO USER'S CHOICE!]"), c.skipsWhole);
  EXPECT_EQ(Contains(out, "[CPU-NON-BLOCK-WISE OMP IN SUCCESS]"), !c.skipsWhole);
  EXPECT_EQ(Contains(out, "[error] Fail to render the images!\n"), c.skipsWhole);
  EXPECT_EQ(Contains(out, "[timing] --- proj and blend cost "), !c.skipsWhole);
  // The initialization time and both release lines are expected whether the render succeeds or
  // fails, so the cleanup does not depend on the result.
  EXPECT_TRUE(Contains(out, "[timing] --- initialization cost "));
  EXPECT_TRUE(Contains(out, kReleaseEngine));
  EXPECT_TRUE(Contains(out, kReleaseDirector));
}
INSTANTIATE_TEST_SUITE_P(All, PanoRenderForced, ::testing::ValuesIn(kForced),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PanoRenderEntry, AlreadyCancelledThrowsBeforeTheDirector) {
  SceneJob<T8> job(400, 200);
  AddPair(job);
  // With -1 the listener counts as cancelled before any progress is reported. The missing release
  // lines below show that the exception came before there was an engine or a director to release.
  RecordingListener cancelled(-1);
  std::string message;
  const std::string out = CaptureOutput([&] {
    try {
      Render(job, &cancelled, static_cast<uint32_t>(-1));
    } catch (const std::runtime_error& e) {
      message = e.what();
    }
  });
  EXPECT_EQ(message, "PanoRender cancelled!");
  EXPECT_FALSE(Contains(out, kReleaseEngine));
  EXPECT_FALSE(Contains(out, kReleaseDirector));
}

TEST(PanoRenderEntry, InitializeFailurePrintsAndReleases) {
  SceneJob<T8> job(400, 300);  // a sphere must be twice as wide as high
  AddPair(job);
  bool ok = true;
  const std::string out = CaptureOutput([&] { ok = Render(job, nullptr, static_cast<uint32_t>(-1)); });
  EXPECT_FALSE(ok);
  const std::size_t error = out.find("[error] Fail to initialize the proj and blend engine!\n");
  ASSERT_NE(error, std::string::npos) << out;
  const std::size_t engine = out.find(kReleaseEngine);
  ASSERT_NE(engine, std::string::npos);
  // The error has to be printed before the engine is released.
  EXPECT_LT(error, engine);
  EXPECT_LT(engine, out.find(kReleaseDirector));
}

// A cancellation while the executor runs (which answers it with false) still reaches the caller
// as the exception, after the director is released.
TEST(PanoRenderEntry, CancelDuringTheRenderThrows) {
  MemoryFigures memory(kPlentyOfMemory);
  SceneJob<T8> job(400, 200);
  AddPair(job);
  // The listener starts to cancel at 25 percent, which is reached after the setup has succeeded.
  RecordingListener listener(25);
  std::string message;
  const std::string out = CaptureOutput([&] {
    try {
      Render(job, &listener, static_cast<uint32_t>(-1));
    } catch (const std::runtime_error& e) {
      message = e.what();
    }
  });
  EXPECT_EQ(message, "PanoRender cancelled!");
  EXPECT_FALSE(Contains(out, "[error]"));
  // A cancelled mode must not be taken for a failed one, or the loop would go on to the strip-wise
  // mode.
  EXPECT_FALSE(Contains(out, "[TRY TO USE CPU-BLOCK-WISE OMP]"));
  EXPECT_TRUE(Contains(out, kReleaseEngine));
  EXPECT_TRUE(Contains(out, kReleaseDirector));
}

// With the whole-image mode out of the plan only the strip-wise mode is left: it renders the
// panorama, with the pixels the whole-image mode gives when it fits.
TEST(PanoRenderEntry, StripWiseRendersWhatTheWholeImageModeCannotHold) {
  // Two equal jobs, since a render writes into its job's panorama and both results are needed for
  // the comparison.
  SceneJob<T8> fits(400, 200), tooLarge(400, 200);
  AddPair(fits);
  AddPair(tooLarge);
  bool ok = false;
  std::string out;
  {
    // The figures hold for this block only. The next block sets its own, so the two renders see
    // different amounts of memory.
    MemoryFigures memory(kPlentyOfMemory);
    out = CaptureOutput([&] { ok = Render(fits, nullptr, static_cast<uint32_t>(-1)); });
  }
  ASSERT_TRUE(ok) << out;
  EXPECT_TRUE(Contains(out, "[CPU-NON-BLOCK-WISE OMP IN SUCCESS]"));
  {
    MemoryFigures memory(1ull << 20);  // far below what the whole-image mode needs
    out = CaptureOutput([&] { ok = Render(tooLarge, nullptr, static_cast<uint32_t>(-1)); });
  }
  ASSERT_TRUE(ok) << out;
  // The mode is dropped while planning, so not even an attempt is printed. That differs from a
  // mode that is tried and fails.
  EXPECT_FALSE(Contains(out, "[TRY TO USE CPU-NON-BLOCK-WISE OMP]")) << out;
  EXPECT_TRUE(Contains(out, "[CPU-BLOCK-WISE OMP IN SUCCESS]"));
  EXPECT_FALSE(Contains(out, "[error]"));
  using VQ::Test::RenderCpu::SameImage;
  using VQ::Test::RenderCpu::ToMemory;
  // Both panoramas are read into plain images and compared exactly, with no tolerance: cutting the
  // work into strips may not change a pixel.
  EXPECT_TRUE(SameImage(ToMemory(tooLarge.pano.image), ToMemory(fits.pano.image)));
  EXPECT_TRUE(SameImage(ToMemory(tooLarge.pano.alpha), ToMemory(fits.pano.alpha)));
}

}  // namespace
