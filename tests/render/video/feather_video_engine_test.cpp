// The feather video engine on synthetic rigs: it renders like the whole-image feather
// executors, its YUV mode is its RGBA mode converted by the same arithmetic, a camera outside
// the crop is never read, and what it cannot render (odd YUV sizes, a rig without feather
// masks) is refused.
#include "render/video/feather_video_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/executors/cpu/executor_steps.h"
#include "render/video/yuv_frames.h"
#include "tests/render/support/director_test_support.h"
#include "tests/render/video/video_engine_fixture.h"

namespace {

using zedadudazev::PanoRender::GPUVideoPanorama_8bit_FB_EngineImpls;
using namespace VQ::Test::Video;

constexpr int kYuv = GPUVideoPanorama_8bit_FB_EngineImpls::kYuvFrames;

RigSpec Feather() {
  RigSpec s;
  s.blendMode = 1;
  return s;
}

class FeatherVideo : public VideoEngineTest {
 protected:
  // The frames of `rig` through I420 and back, as RGBA, and as I420.
  static std::vector<Rgba> Yuv(const Rig& rig) {
    std::vector<Rgba> out;
    for (std::size_t i = 0; i < rig.frames.size(); ++i) {
      const VQ::Test::SceneCamera& c = rig.cameras[i];
      Rgba yuv(VQ::Video::I420Bytes(c.width, c.height));
      VQ::Video::RgbaToI420(rig.frames[i].data(), c.width, c.height, yuv.data());
      out.push_back(std::move(yuv));
    }
    return out;
  }
  // An I420 output of `engine` for the frames `frames`.
  Rgba RenderYuv(GPUVideoPanorama_8bit_FB_EngineImpls& engine, const std::vector<Rgba>& frames,
                 int w, int h) {
    Rgba out(VQ::Video::I420Bytes(w, h), 0);
    std::vector<const unsigned char*> p;
    for (const Rgba& f : frames) p.push_back(f.data());
    bool ok = false;
    const std::string console =
        VQ::Test::CaptureStdout([&] { ok = engine.RenderFrame(p, out.data()); });
    EXPECT_TRUE(ok) << console;
    return out;
  }
};

TEST_F(FeatherVideo, RendersLikeTheWholeImageFeatherExecutors) {
  auto rig = MakeRig(Feather());
  const Panorama cpu = CpuRender(*rig);
  const Panorama still = GpuWholeRender(*rig, &device_);
  GPUVideoPanorama_8bit_FB_EngineImpls engine(rig->Inputs(), Options());
  std::string console;
  ASSERT_TRUE(Init(engine, &console)) << console;
  const Panorama got = Render(engine, *rig, 1024, 512);
  long covered = 0;
  EXPECT_GE(WorldPsnr(got, covered), 30.0);
  EXPECT_GT(covered, 1024L * 512 / 3);
  EXPECT_TRUE(got.rgba == still.rgba) << "the whole-image feather executor's bytes";
  const Difference d = Compare(got, cpu, 1);
  EXPECT_LE(d.coverageDiffers, d.compared / 200);
  EXPECT_GE(d.withinShare(), 0.99) << "worst " << d.worst << " mean " << d.mean;
  EXPECT_LE(d.worst, 3);
  // Release reports the stage times of the synchronous frames, then frees.
  const std::string released = VQ::Test::CaptureStdout([&] { EXPECT_TRUE(engine.Release()); });
  EXPECT_NE(released.find("[console vq]FB proj cost"), std::string::npos) << released;
  EXPECT_EQ(released.find("yuv2rgba"), std::string::npos) << "RGBA frames";
  EXPECT_NE(released.find("Release OCL Mems of GPUNBFB in success!"), std::string::npos);
}

// YUV frames and output: the RGBA render of the frames as decoded, encoded again, in both modes.
TEST_F(FeatherVideo, YuvModeIsTheRgbaModeConvertedBySameArithmetic) {
  auto rig = MakeRig(Feather());
  const std::vector<Rgba> yuv = Yuv(*rig);
  Rig decoded;
  for (std::size_t i = 0; i < yuv.size(); ++i) {
    const VQ::Test::SceneCamera& c = rig->cameras[i];
    Rgba rgba(std::size_t(c.width) * c.height * 4);
    VQ::Video::I420ToRgba(yuv[i].data(), c.width, c.height, rgba.data());
    decoded.frames.push_back(std::move(rgba));
  }
  GPUVideoPanorama_8bit_FB_EngineImpls rgbaEngine(rig->Inputs(), Options());
  ASSERT_TRUE(Init(rgbaEngine));
  const Panorama rgba = Render(rgbaEngine, decoded, 1024, 512);
  Rgba want(VQ::Video::I420Bytes(1024, 512));
  VQ::Video::RgbaToI420(rgba.rgba.data(), 1024, 512, want.data());

  for (bool async : {false, true}) {
    SCOPED_TRACE(async ? "async" : "sync");
    GPUVideoPanorama_8bit_FB_EngineImpls engine(rig->Inputs(), Options(async), kYuv);
    std::string console;
    ASSERT_TRUE(Init(engine, &console)) << console;
    EXPECT_TRUE(engine.yuvMode());
    EXPECT_EQ(engine.asyncMode(), async);
    EXPECT_TRUE(RenderYuv(engine, yuv, 1024, 512) == want);
    EXPECT_EQ(engine.heldEvents(), 0);
    const std::string released = VQ::Test::CaptureStdout([&] { engine.Release(); });
    EXPECT_EQ(released.find("[console vq]FB yuv2rgba cost") != std::string::npos, !async)
        << released;
  }
}

// A crop window of the equator band that the camera looking up does not reach: its frame is
// never read, its step still counts.
TEST_F(FeatherVideo, CameraOutsideTheCropIsSkipped) {
  RigSpec spec = Feather();
  spec.cropLeft = 0;
  spec.cropTop = 180;
  spec.cropRight = 1024;
  spec.cropBottom = 332;
  auto rig = MakeRig(spec);
  VQ::Test::SceneCamera up = rig->cameras[0];
  up.yaw = 0;
  up.pitch = 80;
  up.hfov = 60;
  rig->Add(up);
  GPUVideoPanorama_8bit_FB_EngineImpls engine(rig->Inputs(), Options());
  ASSERT_TRUE(Init(engine));
  IntRect box;
  ASSERT_FALSE(VigraPanoRender::PhotoBoxInWindow(engine.director(), 4, box));
  const Panorama want = Render(engine, *rig, 1024, 152);
  EXPECT_EQ(engine.progressStep(), 12);
  EXPECT_EQ(engine.progressValue(), 60) << "every camera's step, the skipped one's too";
  std::fill(rig->frames[4].begin(), rig->frames[4].end(), 255);
  EXPECT_TRUE(Render(engine, *rig, 1024, 152).rgba == want.rgba);
  long covered = 0;
  EXPECT_GE(WorldPsnr(want, covered, 1024, 0, 180), 30.0);
  EXPECT_GT(covered, 1024L * 152 / 2);
}

struct RefusalCase {
  const char* name;
  RigSpec spec;
  int format;
  const char* line;
};
const RefusalCase kRefusals[] = {
    {"OddYuvOutput", {1024, 4, 400, 300, 110, 0, 1, 100, 40, 641, 341}, kYuv,
     "need even sizes (frames 400 x 300, output 541 x 301)"},
    {"OddYuvFrames", {1024, 4, 401, 300, 110, 0, 1}, kYuv, "frames 401 x 300"},
    {"NoFeatherMasks", {1024, 4, 400, 300, 110, 0, 0}, 0, "no feather mask of camera 0"},
};

TEST_F(FeatherVideo, RefusesWhatItCannotRender) {
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.name);
    auto rig = MakeRig(c.spec);
    GPUVideoPanorama_8bit_FB_EngineImpls engine(rig->Inputs(), Options(), c.format);
    std::string console;
    EXPECT_FALSE(Init(engine, &console));
    EXPECT_NE(console.find(c.line), std::string::npos) << console;
  }
}

}  // namespace
