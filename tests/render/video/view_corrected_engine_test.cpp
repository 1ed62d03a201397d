// The view-corrected video engine: a live view rendered from the panorama itself (plus a marker
// the panorama lacks) goes into the band; the band's rows away from the view stay the band's,
// the view's own rows show the view as the CPU mapping samples it, rows neither reaches stay
// empty, both modes give the same bytes, and the diagnostic files appear only when asked for.
#include "render/video/view_corrected_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/render/video/video_engine_fixture.h"
#include "tests/render/video/view_rig_fixture.h"

namespace {

using zedadudazev::PanoRender::GPUVideoPanoImageVC_8bit_EngineImpls;
using zedadudazev::PanoRender::ViewCorrectedSetup;
using namespace VQ::Test::Video;

class ViewCorrectedVideo : public VideoEngineTest {
 protected:
  ViewCorrectedSetup Setup(const ViewRig& rig, const std::string& folder = "",
                           bool diagnostics = false) {
    ViewCorrectedSetup s;
    s.record = &rig.record;
    s.panoramaImage = &rig.panoramaImage;
    s.viewImage = &rig.viewImage;
    s.workFolder = folder;
    s.writeDiagnostics = diagnostics;
    return s;
  }
  Panorama RenderView(GPUVideoPanoImageVC_8bit_EngineImpls& engine, const ViewRig& rig) {
    Panorama p;
    p.width = rig.record.panoWidth;
    p.height = rig.record.panoHeight;
    p.rgba.assign(std::size_t(p.width) * p.height * 4, 0);
    bool ok = false;
    const std::string out = VQ::Test::CaptureStdout(
        [&] { ok = engine.RenderFrame(rig.panorama.data(), rig.frame.data(), p.rgba.data()); });
    EXPECT_TRUE(ok) << out;
    return p;
  }
};

TEST_F(ViewCorrectedVideo, PutsTheViewIntoTheBand) {
  const ViewRig rig = MakeViewRig();
  const auto& r = rig.record;
  ASSERT_GT(r.VC_proj_min_J, 150);
  ASSERT_GT(r.VC_proj_max_J, r.sliceRowMax + 100) << "the view reaches below the band";
  GPUVideoPanoImageVC_8bit_EngineImpls engine(Setup(rig), Options());
  std::string console;
  ASSERT_TRUE(Init(engine, &console)) << console;
  EXPECT_EQ(engine.levelCount(), 8);
  const Panorama got = RenderView(engine, rig);
  const Panorama view = ViewReference(rig);
  const int W = r.panoWidth, H = r.panoHeight;

  // The band's rows above the view: the band's bytes but for the coarsest levels, where the
  // view, the same scene resampled, joins the blend (and its marker, darker): within 3 levels
  // up to the view, mostly exact far from it.
  long farPixels = 0, farExact = 0;
  int bandWorst = 0;
  for (int y = 0; y < r.VC_proj_min_J; ++y)
    for (int x = 0; x < W; ++x) {
      ASSERT_EQ(got.at(x, y, 3), 255) << x << "," << y;
      int d = 0;
      for (int c = 0; c < 3; ++c)
        d = std::max(d, std::abs(int(got.at(x, y, c)) - int(rig.panorama[(y * W + x) * 4 + c])));
      bandWorst = std::max(bandWorst, d);
      if (y < 40) {
        farExact += d == 0;
        ++farPixels;
      }
    }
  EXPECT_LE(bandWorst, 3);
  EXPECT_GE(double(farExact) / farPixels, 0.7);

  // Rows neither reaches stay empty.
  for (int y = r.VC_proj_max_J + 1; y < H; ++y)
    for (int x = 0; x < W; x += 7) ASSERT_EQ(got.at(x, y, 3), 0) << x << "," << y;

  // Below the band the view alone: the CPU mapping's samples (the kernel gives them within 2;
  // the pyramid's weighted levels blur that at the edges of the view), the marker included.
  long viewPixels = 0, marker = 0;
  double squares = 0;
  for (int y = r.sliceRowMax + 8; y <= r.VC_proj_max_J; ++y)
    for (int x = 0; x < W; ++x) {
      if (view.at(x, y, 3) == 0) continue;
      ASSERT_NE(got.at(x, y, 3), 0) << x << "," << y;
      for (int c = 0; c < 3; ++c) {
        const double d = int(got.at(x, y, c)) - view.at(x, y, c);
        squares += d * d;
      }
      ++viewPixels;
      marker += view.at(x, y, 0) == 0 && view.at(x, y, 1) == 0 && got.at(x, y, 0) <= 8;
    }
  ASSERT_GT(viewPixels, 10000);
  EXPECT_GE(10 * std::log10(255.0 * 255.0 * 3 * viewPixels / squares), 33.0);
  EXPECT_GT(marker, 100) << "the marker, which only the view has";

  // Both working masks are the dilated seam: together they cover the band and the view.
  const int ww = 800, wh = 400;
  for (int y = 0; y < wh; y += 3)
    for (int x = 0; x < ww; x += 3) {
      const int band = engine.workingMask(0)[y * ww + x], v = engine.workingMask(1)[y * ww + x];
      if (y < 180) {
        EXPECT_EQ(band, 255) << x << "," << y;
      }
      if (y > r.VC_proj_max_J * 400 / 512 + 2) {
        EXPECT_EQ(band | v, 0) << x << "," << y;
      }
    }
}

TEST_F(ViewCorrectedVideo, AsynchronousFramesGiveTheSynchronousBytes) {
  const ViewRig rig = MakeViewRig(-120, 0);
  GPUVideoPanoImageVC_8bit_EngineImpls sync(Setup(rig), Options(false));
  GPUVideoPanoImageVC_8bit_EngineImpls async(Setup(rig), Options(true));
  ASSERT_TRUE(Init(sync));
  ASSERT_TRUE(Init(async));
  EXPECT_TRUE(async.asyncMode());
  const Panorama want = RenderView(sync, rig);
  EventLedger ledger;
  EXPECT_TRUE(RenderView(async, rig).rgba == want.rgba);
  EXPECT_EQ(ledger.Outstanding(), 0);
  EXPECT_EQ(async.heldEvents(), 0);
  // Everything the engine allocates: frame, image, masks, working mask, half pair, levels.
  const float W = 1024, H = 512;
  float levels = 0;
  std::vector<int> w, h;
  VQ::Video::ViewLevelSizes(1024, 512, 8, w, h);
  for (int l = 0; l < 8; ++l) levels += float(w[l]) * h[l] * 8;
  EXPECT_FLOAT_EQ(async.gpuMemoryBytes(), 320 * 240 * 4 + W * H * 4 + W * H + 800 * 400 +
                                              512 * 256 * 4 + W * H + 512 * 256 + W * H + levels);
}

TEST_F(ViewCorrectedVideo, DiagnosticFilesOnlyWhenAskedFor) {
  const ViewRig rig = MakeViewRig();
  const char* names[] = {"zoomed_slice_pano.tiff", "zoomed_vc_trans_pano.tiff",
                         "zoomed_panos_blend_mask_0.tiff", "zoomed_panos_blend_mask_1.tiff"};
  for (bool asked : {false, true}) {
    SCOPED_TRACE(asked);
    VQ::Test::TempDir folder;
    GPUVideoPanoImageVC_8bit_EngineImpls engine(Setup(rig, folder.path() + "/", asked), Options());
    ASSERT_TRUE(Init(engine));
    for (const char* n : names) EXPECT_EQ(std::ifstream(folder.file(n)).good(), asked) << n;
  }
  ViewRig bad = MakeViewRig();
  bad.record.sliceRowMax = bad.record.panoHeight;
  GPUVideoPanoImageVC_8bit_EngineImpls refused(Setup(bad), Options());
  std::string console;
  EXPECT_FALSE(Init(refused, &console));
  EXPECT_NE(console.find("does not fit"), std::string::npos) << console;
}

}  // namespace
