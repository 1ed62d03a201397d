// The multi-band video engine on synthetic rigs: it renders the world the cameras saw, exactly
// like the GPU whole-image multi-band executor and close to the CPU one, gives the same bytes in
// both modes, passes a single camera straight through, cuts circular-fisheye frames like
// pre-cut squares, rebuilds a damaged kernel cache once, and leaves no event behind, failed and
// cancelled frames included.
#include "render/video/multiband_video_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "oclgpubaseitem/kernels/kernel_programs.h"
#include "oclgpubaseitem/ocl_program_source.h"
#include "support/temp_dir.h"
#include "tests/render/support/director_test_support.h"
#include "tests/render/video/video_engine_fixture.h"

namespace {

using zedadudazev::PanoRender::GPUVideoPanorama_8bit_EngineImpls;
using zedadudazev::PanoRender::SphereCropRecord;
using namespace VQ::Test::Video;

class MultiBandVideo : public VideoEngineTest {};

struct CropCase {
  const char* name;
  RigSpec spec;
  int width, height;
  bool handsOver;  // the rig has covered pixels no resized seam mask claims
};
// 541 x 301 is not a multiple of 4: the mask clears take the scalar fill. Six cameras leave a
// few covered pixels to no seam mask.
const CropCase kCrops[] = {
    {"WholeSphere", {}, 1024, 512, false},
    {"CroppedOddSize", {1024, 4, 400, 300, 110, 0, 0, 100, 40, 641, 341}, 541, 301, false},
    {"SixCameras", {1024, 6}, 1024, 512, true},
};

TEST_F(MultiBandVideo, RendersTheWorldLikeTheWholeImageExecutors) {
  for (const CropCase& c : kCrops) {
    SCOPED_TRACE(c.name);
    auto rig = MakeRig(c.spec);
    const Panorama cpu = CpuRender(*rig);
    const Panorama still = GpuWholeRender(*rig, &device_);
    ASSERT_FALSE(cpu.rgba.empty());
    ASSERT_FALSE(still.rgba.empty());

    VQ::Test::RecordingListener listener;
    auto options = Options();
    options.listener = &listener;
    GPUVideoPanorama_8bit_EngineImpls engine(rig->Inputs(), options);
    std::string console;
    ASSERT_TRUE(Init(engine, &console)) << console;
    EXPECT_EQ(listener.reports.back(), 100);
    for (int p : {20, 40, 60})
      EXPECT_NE(std::find(listener.reports.begin(), listener.reports.end(), p),
                listener.reports.end())
          << p;
    ASSERT_EQ(engine.outputWidth(), c.width);
    ASSERT_EQ(engine.outputHeight(), c.height);
    listener.reports.clear();
    const Panorama got = Render(engine, *rig, c.width, c.height);
    EXPECT_EQ(engine.progressStep(), 60 / c.spec.cameras) << "60 / cameras";
    EXPECT_EQ(listener.reports.front(), 0);
    EXPECT_EQ(listener.reports.back(), 100);
    EXPECT_TRUE(std::is_sorted(listener.reports.begin(), listener.reports.end()));
    EXPECT_EQ(engine.handedOverPixels() > 0, c.handsOver) << engine.handedOverPixels();

    long covered = 0;
    EXPECT_GE(WorldPsnr(got, covered, 1024, c.spec.cropLeft, c.spec.cropTop), 30.0);
    EXPECT_GT(covered, long(c.width) * c.height / 3);
    // The same kernels over the same masks: the whole-image executor's coverage, exactly, and
    // its bytes. A handed-over pixel joins its camera's blend mask in the camera's one pass,
    // where the executor blends it in a pass of its own: the truncated mask levels of one sum
    // differ from those of two, which moves colours nearby a little (measured: 1.4 % of the
    // pixels, by up to 3).
    const Difference s = Compare(got, still, 0);
    EXPECT_EQ(s.coverageDiffers, 0);
    if (c.handsOver) {
      EXPECT_LE(s.worst, 4);
      EXPECT_LE(s.compared - s.within, s.compared / 40);
    } else {
      EXPECT_TRUE(got.rgba == still.rgba);
    }
    // A second frame renders the same.
    EXPECT_TRUE(Render(engine, *rig, c.width, c.height).rgba == got.rgba);
    // Those kernels truncate and round per level where the host rounds otherwise; on this
    // noisy world 59 % of the pixels lie within 1 of the CPU render, the mean is 1.4, the worst 8.
    const Difference d = Compare(got, cpu, 1);
    ASSERT_GT(d.compared, covered * 9 / 10);
    EXPECT_LE(d.coverageDiffers, d.compared / 200) << "coverage differs at the rim only";
    EXPECT_GE(d.withinShare(), 0.5) << "worst " << d.worst << " mean " << d.mean;
    EXPECT_LE(d.mean, 2.0);
    EXPECT_LE(d.worst, 10);
  }
}

TEST_F(MultiBandVideo, AsynchronousFramesGiveTheSynchronousBytes) {
  auto rig = MakeRig({});
  GPUVideoPanorama_8bit_EngineImpls sync(rig->Inputs(), Options(false));
  GPUVideoPanorama_8bit_EngineImpls async(rig->Inputs(), Options(true));
  ASSERT_TRUE(Init(sync));
  ASSERT_TRUE(Init(async));
  EXPECT_FALSE(sync.asyncMode());
  EXPECT_TRUE(async.asyncMode());
  const Panorama want = Render(sync, *rig, 1024, 512);
  for (int frame = 0; frame < 2; ++frame) {
    const Panorama got = Render(async, *rig, 1024, 512);
    EXPECT_TRUE(got.rgba == want.rgba) << "frame " << frame;
  }
  EXPECT_EQ(async.frameCount(), 2);
  EXPECT_EQ(async.heldEvents(), 0);
}

// One camera: its projection is the output, no pyramid, no masks, no second queue; four: the
// buffers of the plan. Either way the device memory is the sum of the listed buffers.
TEST_F(MultiBandVideo, OneCameraIsThePlainProjectionAndBuffersFollowTheirFormula) {
  for (int cameras : {1, 4}) {
    SCOPED_TRACE(cameras);
    RigSpec spec;
    spec.cameras = cameras;
    auto rig = MakeRig(spec);
    GPUVideoPanorama_8bit_EngineImpls engine(rig->Inputs(), Options(true));
    ASSERT_TRUE(Init(engine));
    const std::uint64_t W = 1024, H = 512, Wh = (W + 1) / 2, Hh = (H + 1) / 2;
    std::uint64_t want = 400u * 300 * 4 + 104 + W * H * 4 + W * H;
    if (cameras == 1) {
      EXPECT_FALSE(engine.asyncMode()) << "one camera renders synchronously";
      const Panorama got = Render(engine, *rig, 1024, 512);
      const Difference d = Compare(got, CpuRender(*rig), 1);
      EXPECT_GT(d.compared, 50000);
      EXPECT_EQ(d.coverageDiffers, 0);
      EXPECT_EQ(d.worst, 1) << "the projections differ by their last bit only";
    } else {
      const PanoDirector<vigra::UInt8>& d = engine.director();
      want += 800u * 400 + Wh * Hh * 4 + W * H + Wh * Hh + W * H;
      for (int l = 0; l < d.pyramidLevels; ++l)
        want += std::uint64_t(d.levelWidths[l]) * d.levelHeights[l] * 8;
    }
    EXPECT_EQ(engine.deviceBytes(), want);
  }
}

struct SphereCase {
  const char* name;
  float radius;
  bool ok;
};

// Circular-fisheye cameras given as raw 640 x 480 frames with their circle at (320, 240): the
// engine cuts each into its 480 x 480 square and renders what pre-cut squares render. A record
// whose square is not the first camera's size is refused.
TEST_F(MultiBandVideo, SphereModeCutsRawFramesLikePreCutSquares) {
  auto rig = std::make_unique<Rig>();
  for (double yaw : {-90.0, 90.0}) {
    VQ::Test::SceneCamera cam;
    cam.lens = 0;
    cam.width = cam.height = 480;
    cam.hfov = 190;
    cam.yaw = yaw;
    rig->Add(cam);
  }
  rig->output = MakeRig({})->output;
  rig->output.workFolder = rig->folder.path() + "/";
  std::vector<Rgba> raw;
  for (const Rgba& square : rig->frames) {
    Rgba r(640u * 480 * 4, 0);
    for (int y = 0; y < 480; ++y)
      std::copy_n(square.data() + std::size_t(y) * 480 * 4, 480 * 4,
                  r.data() + (std::size_t(y) * 640 + 80) * 4);
    raw.push_back(std::move(r));
  }
  GPUVideoPanorama_8bit_EngineImpls plain(rig->Inputs(), Options());
  ASSERT_TRUE(Init(plain));
  EXPECT_FALSE(plain.sphereMode());
  const Panorama want = Render(plain, *rig, 1024, 512);

  const SphereCase cases[] = {{"Matching", 240, true}, {"OtherSize", 250, false}};
  for (const SphereCase& c : cases) {
    SCOPED_TRACE(c.name);
    SphereCropRecord s;
    s.srcWidth = 640;
    s.srcHeight = 480;
    s.centerX = 320;
    s.centerY = 240;
    s.radius = c.radius;
    GPUVideoPanorama_8bit_EngineImpls engine(rig->Inputs(), Options(true), &s);
    std::string console;
    ASSERT_EQ(Init(engine, &console), c.ok) << console;
    EXPECT_TRUE(engine.sphereMode());
    if (!c.ok) {
      EXPECT_NE(console.find("the sphere record cuts 500 x 500"), std::string::npos) << console;
      continue;
    }
    EXPECT_EQ(engine.sphereRecord()->offsetX, 80);
    Rig rawRig;
    rawRig.frames = raw;
    const Panorama got = Render(engine, rawRig, 1024, 512);
    EXPECT_TRUE(got.rgba == want.rgba);
  }
}

TEST_F(MultiBandVideo, DamagedCachedBinaryRebuildsEveryProgramOnce) {
  auto rig = MakeRig({});
  VQ::Test::TempDir cache;
  auto options = Options();
  options.kernelCacheFolder = cache.path() + "/";
  Panorama want;
  {
    GPUVideoPanorama_8bit_EngineImpls first(rig->Inputs(), options);
    ASSERT_TRUE(Init(first));
    want = Render(first, *rig, 1024, 512);
  }
  const std::string probe =
      VQ::Ocl::CacheFilePath(options.kernelCacheFolder, *env_, VQ::Ocl::kFillZeroCacheName);
  ASSERT_FALSE(probe.empty());
  { std::ofstream(probe, std::ios::binary | std::ios::trunc) << "not a device binary"; }

  const std::uint64_t builds = OCLProgramSource::BuildCount();
  GPUVideoPanorama_8bit_EngineImpls second(rig->Inputs(), options);
  std::string console;
  ASSERT_TRUE(Init(second, &console)) << console;
  EXPECT_EQ(OCLProgramSource::BuildCount() - builds, 12u) << "every program record, once";
  EXPECT_NE(console.find("Release KBOs of GPUVideoPanorama_8bit_EngineImpls in success!"),
            std::string::npos);
  EXPECT_TRUE(Render(second, *rig, 1024, 512).rgba == want.rgba);

  const std::uint64_t again = OCLProgramSource::BuildCount();
  GPUVideoPanorama_8bit_EngineImpls third(rig->Inputs(), options);
  ASSERT_TRUE(Init(third));
  EXPECT_EQ(OCLProgramSource::BuildCount(), again) << "the rebuilt cache serves";
}

// A kernel run that fails in the middle of an asynchronous frame, and a cancellation: the frame
// ends (false, or the exception), both queues are idle and every event reference is given
// back; the next frame renders as before.
TEST_F(MultiBandVideo, FailedAndCancelledFramesLeaveNoEventBehind) {
  auto rig = MakeRig({});
  GPUVideoPanorama_8bit_EngineImpls engine(rig->Inputs(), Options(true));
  ASSERT_TRUE(Init(engine));
  const Panorama want = Render(engine, *rig, 1024, 512);
  {
    EventLedger ledger;
    Render(engine, *rig, 1024, 512);
    EXPECT_EQ(ledger.created(), 4 * 4 + 2) << "4 a camera, the collapse and the read";
    EXPECT_EQ(ledger.Outstanding(), 0);
  }
  for (int failAt : {3, 40}) {
    EventLedger ledger;
    ledger.FailKernelAfter(failAt);
    bool ok = true;
    Render(engine, *rig, 1024, 512, &ok);
    EXPECT_FALSE(ok) << failAt;
    EXPECT_EQ(ledger.Outstanding(), 0) << failAt;
    EXPECT_EQ(engine.heldEvents(), 0);
  }
  {
    // The report 30 comes with the third camera of the frame; Initialize never reports it.
    VQ::Test::RecordingListener cancel(30);
    auto options = Options(true);
    options.listener = &cancel;
    GPUVideoPanorama_8bit_EngineImpls listened(rig->Inputs(), options);
    ASSERT_TRUE(Init(listened));
    EventLedger ledger;
    std::vector<unsigned char> out(1024u * 512 * 4);
    EXPECT_THROW(VQ::Test::CaptureStdout(
                     [&] { listened.RenderFrame(rig->FramePointers(), out.data()); }),
                 std::runtime_error);
    EXPECT_EQ(ledger.Outstanding(), 0);
    EXPECT_EQ(listened.heldEvents(), 0);
  }
  EXPECT_TRUE(Render(engine, *rig, 1024, 512).rgba == want.rgba);
}

TEST_F(MultiBandVideo, RefusesWhatItCannotRender) {
  auto rig = MakeRig({});
  GPUVideoPanorama_8bit_EngineImpls engine(rig->Inputs(), Options());
  std::vector<unsigned char> out(1024u * 512 * 4);
  std::string console = VQ::Test::CaptureStdout(
      [&] { EXPECT_FALSE(engine.RenderFrame(rig->FramePointers(), out.data())); });
  EXPECT_NE(console.find("not initialised"), std::string::npos);
  ASSERT_TRUE(Init(engine));
  std::vector<const unsigned char*> three = rig->FramePointers();
  three.pop_back();
  console = VQ::Test::CaptureStdout([&] { EXPECT_FALSE(engine.RenderFrame(three, out.data())); });
  EXPECT_NE(console.find("a frame set needs 4 frames"), std::string::npos);
  EXPECT_FALSE(Init(engine, &console)) << "one initialisation per engine";

  // A rig whose cameras differ in size cannot share one frame buffer.
  auto mixed = MakeRig({});
  VQ::Test::SceneCamera small = mixed->cameras[0];
  small.width = 200;
  small.height = 150;
  small.yaw = 10;
  mixed->Add(small);
  GPUVideoPanorama_8bit_EngineImpls refused(mixed->Inputs(), Options());
  EXPECT_FALSE(Init(refused, &console));
  EXPECT_NE(console.find("camera 4 is 200 x 150, not 400 x 300"), std::string::npos) << console;
  EXPECT_TRUE(engine.Release());
  console = VQ::Test::CaptureStdout(
      [&] { EXPECT_FALSE(engine.RenderFrame(rig->FramePointers(), out.data())); });
  EXPECT_NE(console.find("not initialised"), std::string::npos) << "released";
}

}  // namespace
